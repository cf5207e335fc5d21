#pragma once
// The preview in the colours the result will have: a GIF holds at most the chosen colour count, so
// the preview's frames are reduced to it by the converter's own palette choice and mapping
// (dithered when asked), one palette over all frames as the animated writer chooses it.

#include <QImage>
#include <QList>

#include "join/join_options.h"

namespace app {

// Reduces `frames` (at least one) to the colours a GIF written with `options` would show; PNG
// keeps every colour and leaves them as they are. Transparent pixels stay transparent, partly
// transparent ones go to the nearer of transparent and opaque, as in the GIF.
void ShowInOutputColours(QList<QImage>& frames, const join::JoinOptions& options);

}  // namespace app
