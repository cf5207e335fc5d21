#pragma once

#include <cstdint>
#include <memory>

#include "converter/byte_source.h"
#include "converter/image.h"
#include "converter/timeline.h"

namespace converter {

/// Reads the frames of a GIF (87a or 89a) one at a time, each composed on the logical screen the
/// way browsers play it: the screen starts transparent; a frame's transparent pixels leave the
/// screen as it was; before the next frame is drawn, the frame's disposal keeps it (methods 0, 1
/// and 5 to 7), clears its rectangle to transparent (2) or puts back what its rectangle held
/// before it was drawn (3, and 4 as browsers read it). Only the screen and, for disposal 3, a copy
/// of one frame's rectangle are held, so memory does not grow with the number of frames; the data
/// are read from the source as the frames are reached.
class GifFrameReader {
  public:
    /// Reads the GIF's header from `source`, which must outlive the reader. Throws ConvertError
    /// when the data do not start as a GIF.
    explicit GifFrameReader(ByteSource& source,
                            std::uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);
    ~GifFrameReader();
    GifFrameReader(const GifFrameReader&) = delete;
    GifFrameReader& operator=(const GifFrameReader&) = delete;

    /// Draws the next frame onto the screen; returns false once the last frame has been read. The
    /// GIF ends at its trailer or, after a complete frame, at the end of the data or at a byte that
    /// starts no block (browsers play such files too). Throws ConvertError when the GIF holds no
    /// frame, for data that are not a complete frame, and when the screen's decoded size would
    /// exceed maxDecodedBytes (a screen of zero width or height is as large as the first frame
    /// reaches).
    bool Next();

    /// Reads the next frame's header and timing as Next() does, but skips its compressed pixels
    /// instead of decoding them, so that a file's frames are counted and timed quickly: the
    /// screen is neither allocated nor drawn. Gives the same frames, delays and plays as Next(),
    /// and the same errors, except for damage inside a frame's compressed pixels, which only
    /// decoding finds. A reader is advanced either by Next() or by SkipNext(), never by both.
    bool SkipNext();
    /// The logical screen's width and height as decoding gives them (a zero side taken from the
    /// first frame), once the first frame has been read; 0 before.
    std::uint32_t ScreenWidth() const { return screenWidth_; }
    std::uint32_t ScreenHeight() const { return screenHeight_; }

    /// The screen after the latest frame: logical-screen-sized RGBA pixels, transparent where no
    /// frame has drawn or where a disposal cleared them.
    const Image& Screen() const { return screen_; }
    /// Moves the screen out, for a caller that wants only the frames read so far; the reader
    /// reads no further frame afterwards.
    Image TakeScreen();
    /// How long the latest frame shows, in hundredths of a second, as browsers play it
    /// (PlayedDelay).
    int Delay() const { return delay_; }
    /// How many times the animation plays (0: for ever), from the NETSCAPE2.0 or ANIMEXTS1.0
    /// extension read so far, whose loop count n means n + 1 plays as browsers read it; 1 without
    /// the extension.
    int Plays() const { return plays_; }
    /// Frames read so far.
    int FrameCount() const { return frames_; }

  private:
    struct Gif;
    bool Advance(bool draw);
    void ReadExtension();
    void ApplyDisposal();
    // Checks the frame just read against the screen (sizing the screen at the first frame) and
    // clips its rectangle; `draw` also applies the previous frame's disposal and keeps what
    // disposal 3 needs.
    void PlaceFrame(bool draw);
    void DrawFrame();

    std::unique_ptr<Gif> gif_;
    std::uint64_t maxDecodedBytes_;
    Image screen_;
    std::uint32_t screenWidth_ = 0;
    std::uint32_t screenHeight_ = 0;
    bool skipping_ = false;  // advanced by SkipNext()
    int frames_ = 0;
    int delay_ = kShortDelayShownFor;
    int plays_ = 1;
    bool ended_ = false;
    // Settings of the graphic control extension that applies to the next frame.
    int nextTransparent_ = -1;
    int nextDelay_ = 0;
    int nextDisposal_ = 0;
    // The latest frame's rectangle on the screen (clipped) and its disposal.
    std::uint32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int disposal_ = 0;
    Image saved_;  // what the latest frame's rectangle held, for disposal 3
};

}  // namespace converter
