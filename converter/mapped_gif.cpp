#include "converter/mapped_gif.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "converter/gif_writer.h"
#include "converter/helper_thread.h"
#include "converter/lzw_encoder.h"
#include "converter/parallel_parts.h"
#include "converter/row_handoff.h"

namespace converter {
namespace {

// A picture is shared out only when each thread gets at least this many pixels: starting a
// thread costs about what compressing a few ten thousand pixels does.
constexpr std::size_t kLeastPixelsEach = std::size_t{1} << 15;
// The compressed rows are kept in pieces of about this many bytes.
constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

}  // namespace

void WriteMappedGif(Image image, const Palette& palette, const MappingOptions& options,
                    bool moveToMeans, bool interlace, ByteSink& out, int threads) {
    const std::uint32_t width = image.Width(), height = image.Height();
    IndexedImage indexed;
    if (PartsFor(image.PixelCount(), threads, kLeastPixelsEach) > 1 && width > 0) {
        RowHandOff mapped(width);
        CodePieces codes;
        std::exception_ptr compressFailure;
        std::unique_ptr<HelperThread> compressor;
        std::atomic<bool> awake{false};
        try {
            compressor = std::make_unique<HelperThread>([&] {
                try {
                    LzwEncoder lzw(GifCodeSize(palette.colours.size()));
                    // The codes made so far go into a piece of their own every so often.
                    auto takePiece = [&](std::size_t bytes) {
                        codes.emplace_back(lzw.Data(), lzw.Data() + bytes);
                        lzw.Consume(bytes);
                    };
                    bool stopped = false;
                    ForEachRow(height, interlace, [&](std::uint32_t y) {
                        const std::uint8_t* indices =
                            stopped ? nullptr
                                    : mapped.WaitFor(y, awake.load(std::memory_order_relaxed));
                        stopped = indices == nullptr;
                        if (!stopped) {
                            lzw.Add(indices + std::size_t{y} * width, width);
                            if (lzw.Size() >= kPieceBytes) {
                                takePiece(lzw.Size() - lzw.Size() % 255);
                            }
                        }
                    });
                    lzw.Finish();
                    takePiece(lzw.Size());
                } catch (...) {
                    compressFailure = std::current_exception();
                }
            });
            awake.store(compressor->Apart(), std::memory_order_relaxed);
        } catch (const std::system_error&) {
            // No thread to be had: mapped and compressed in turn, below.
        }
        if (compressor) {
            try {
                indexed = MapToPalette(image, palette, options,
                                       [&](const std::uint8_t* indices, std::uint32_t rows) {
                                           mapped.Done(indices, rows, height);
                                       });
                if (moveToMeans) {
                    MoveEntriesToMeans(image, indexed);
                }
            } catch (...) {
                mapped.Stop();
                compressor->Join();
                throw;
            }
            image = Image();  // the full-colour copy is not needed any more
            compressor->Join();
            if (compressFailure) {
                std::rethrow_exception(compressFailure);
            }
            WriteGif(indexed, interlace, codes, out);
            return;
        }
    }
    indexed = MapToPalette(image, palette, options);
    if (moveToMeans) {
        MoveEntriesToMeans(image, indexed);
    }
    image = Image();
    WriteGif(indexed, interlace, out);
}

}  // namespace converter
