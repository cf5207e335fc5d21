#pragma once
// Animated GIF fixtures written with giflib's encoder, and Qt's reading of them: the reference
// the converter's own decoding and encoding are compared with.

#include <QByteArray>
#include <QImage>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <vector>

namespace converter_test {

/// One frame of a fixture; indices row by row in display order.
struct FixtureFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<QRgb> localPalette;  ///< empty: the global one
    int transparentIndex = -1;
    int disposal = 0;  ///< the graphic control extension's method, 0 to 7
    int delay = 10;    ///< hundredths of a second
    bool interlaced = false;
    bool control = true;  ///< writes a graphic control extension
};

/// A whole fixture.
struct Fixture {
    int width = 0, height = 0;
    std::vector<QRgb> palette;  ///< global colour table; empty: none
    std::vector<FixtureFrame> frames;
    int loopCount = -1;  ///< NETSCAPE2.0 loop count; -1 writes no extension
};

/// A frame of w x h pixels at (left, top) whose index at (x, y) is index(x, y).
FixtureFrame PatternFrame(int left, int top, int w, int h,
                          const std::function<int(int x, int y)>& index);

/// The fixture as GIF bytes, written by giflib. Fails the test when giflib refuses it.
QByteArray WriteFixture(const Fixture& fixture);

/// One frame's header as written in GIF bytes.
struct FrameHeader {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    bool localTable = false;
    int disposal = -1;  ///< -1 without a graphic control extension
    int transparentIndex = -1;
    int delay = 0;
};

/// The headers of every frame of GIF bytes, read by walking the blocks; fails the test when the
/// bytes are not a well-formed GIF.
std::vector<FrameHeader> FrameHeaders(const QByteArray& gif);

/// A decoded animation: its frames, composed on the screen, and their delays in milliseconds.
struct QtAnimation {
    std::vector<QImage> frames;  ///< ARGB32, not premultiplied
    std::vector<int> delays;
    int loopCount = 0;  ///< Qt's reading: -1 for ever, 0 once, n for n repeats
    bool ok = false;
};

/// Reads every frame of GIF bytes with Qt's own GIF reader.
QtAnimation ReadWithQt(const QByteArray& gif);

}  // namespace converter_test
