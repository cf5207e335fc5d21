#pragma once
// About how many bytes a joined file will take, before it is made. A model fitted on generated
// and sample pictures joined by the real job (bench/plan/fit_estimate.py makes the fit and reports
// its error): per colour count and dithering, each picture's log bytes per pixel is a quadratic in
// its input's log bytes per pixel (other kinds than GIF scaled to a GIF's), plus a term in the
// reduction; the uncovered background costs next to nothing.

#include <QSize>
#include <vector>

#include "join/converter_session.h"
#include "join/join_options.h"

namespace join {

// A picture of one output as the estimate sees it: its headers and its size in the output.
struct EstimatedPicture {
    PictureHeader header;
    QSize placed;
};

// The modelled bytes of one still picture's pixels in an output with the colour count and dithering
// of `options`, without the file's own overhead.
double ModelledPictureBytes(const EstimatedPicture& picture, const JoinOptions& options);

// The estimated size in bytes of one output file of `canvas` pixels holding `pictures`, written
// with `frames` frames (1 for a still) and the colour count and dithering of `options`.
qint64 EstimateOutputBytes(const std::vector<EstimatedPicture>& pictures, QSize canvas, int frames,
                           const JoinOptions& options);

}  // namespace join
