#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/byte_sink.h"
#include "converter/image.h"

namespace converter {

/// A frame's LZW code stream made ahead of writing: its rows in the order the frame's interlacing
/// asks for, by an LzwEncoder of GifCodeSize of the palette, finished. Held in pieces, each but
/// the last a whole number of 255-byte sub-blocks, so that no piece is copied as the stream grows.
using CodePieces = std::vector<std::vector<std::uint8_t>>;

/// giflib's text for an error code, or "giflib error N" for a code it has no text for.
std::string GiflibErrorText(int code);

/// Writes a palette picture as a one-frame GIF89a with a global colour table, LZW-compressed;
/// with interlace the frame is flagged interlaced and its rows go out in the four-pass order.
/// A transparent palette entry is declared in a graphic control extension. Throws ConvertError
/// when giflib or the sink fails.
void WriteGif(const IndexedImage& image, bool interlace, ByteSink& out);
/// WriteGif of a picture whose rows were compressed beforehand into `codes`; its indices are
/// not read.
void WriteGif(const IndexedImage& image, bool interlace, const CodePieces& codes, ByteSink& out);

/// Where one frame goes on the screen and how it shows.
struct GifFrameSettings {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
    int transparentIndex = -1;  ///< palette entry that leaves the screen as it was, or -1
    int delay = 0;              ///< hundredths of a second, at most 65535
    int disposal = 0;           ///< 0 unspecified, 1 keep, 2 clear to transparent, 3 restore
    bool control = true;        ///< writes the graphic control extension holding the above
};

/// Writes a GIF89a a frame at a time: the screen and one global colour table first, then each
/// frame's graphic control extension and LZW-compressed rows, interlaced or not. Nothing is kept
/// of a frame once it is written.
class GifEncoder {
  public:
    /// Starts the GIF: a screen of width x height, the palette (at most 256 entries, padded to a
    /// power of two) and, unless plays is 1, a NETSCAPE2.0 loop extension (plays 0: for ever; the
    /// loop count written is plays - 1, the repeats after the first play). Throws ConvertError for
    /// sizes a GIF cannot hold and when giflib or the sink fails.
    GifEncoder(ByteSink& out, std::uint32_t width, std::uint32_t height,
               const std::vector<Rgba>& palette, int plays, bool interlace);
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    /// Writes one frame, which must lie on the screen; its rows come from `indices`, `stride`
    /// entries apart. Throws ConvertError when giflib or the sink fails.
    void AddFrame(const GifFrameSettings& frame, const std::uint8_t* indices, std::size_t stride);
    /// Writes one frame whose rows were compressed beforehand (see CodePieces).
    void AddFrame(const GifFrameSettings& frame, const CodePieces& codes);
    /// Writes the trailer. Throws ConvertError when giflib or the sink fails.
    void Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

/// The LZW minimum code size of a GIF whose colour table holds `paletteEntries` entries.
int GifCodeSize(std::size_t paletteEntries);

/// Calls row(y) for each of a frame's rows in the order a GIF stores them: top to bottom, or
/// interlaced in four passes (every eighth row from 0, every eighth from 4, every fourth from 2,
/// every second from 1).
template <class Row>
void ForEachRow(std::uint32_t height, bool interlace, Row&& row) {
    if (!interlace) {
        for (std::uint32_t y = 0; y < height; ++y) {
            row(y);
        }
        return;
    }
    static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
    static constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = kStart[pass]; y < height; y += kStep[pass]) {
            row(y);
        }
    }
}

}  // namespace converter
