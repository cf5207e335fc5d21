#pragma once
// The size of an output measured on a sample of it rather than guessed from headers: how well
// pictures pack shows only once their pixels are quantized and compressed. The pictures are
// decoded and reduced as the job does; a few bands of whole output rows spread over the canvas
// are composed as the job composes them and written by the converter with the job's colour count,
// dithering, interlacing and format (its own mapping and encoder), with the palette it chooses
// for many thin bands spread over the whole canvas; the bytes of the pixel data are then scaled by
// the pixels left out. Thin bands alone would lose what LZW gains from neighbouring rows (its
// dictionary spans several), thick bands alone would spend the palette on a few colours. With many
// pictures in one output only every k-th is decoded: they are laid out alone, as the job would lay
// them out, and that smaller canvas is sampled instead.

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <vector>

#include "join/join_options.h"
#include "join/layout.h"
#include "join/picture.h"

namespace join {

// An animated picture's frames as the job takes it apart: each composed on the picture's screen
// as it plays.
class PictureFrames {
  public:
    virtual ~PictureFrames() = default;
    virtual int Count() const = 0;
    // Frame `index` (from 0) at full size. Throws platform::RuntimeError naming the picture when
    // it cannot be read.
    virtual Picture Frame(int index) = 0;
};

// Decodes pictures and writes samples as the job does.
class SampleWriter {
  public:
    virtual ~SampleWriter() = default;
    // The picture listed as `path` at full size, as the job loads it (a GIF's first frame).
    // Throws platform::RuntimeError naming `path` when it cannot be decoded.
    virtual Picture Decode(const QString& path) = 0;
    // The file a job with `options` writes for the composite `image` (GIF or PNG), a GIF's palette
    // chosen from the colours of `paletteFrom` instead when that is not null. Throws
    // platform::RuntimeError when it cannot be written.
    virtual QByteArray Encode(const Picture& image, const JoinOptions& options,
                              const Picture& paletteFrom) = 0;
    // The frames of the animated GIF listed as `path`, taken apart as the job takes them apart;
    // they can be read while the returned object lives. Throws platform::RuntimeError naming
    // `path` when that fails.
    virtual std::unique_ptr<PictureFrames> Frames(const QString& path) = 0;
    // The bytes of compressed pixel data of each frame of the GIF listed as `path` (empty for
    // other kinds). Throws platform::RuntimeError naming `path` when it cannot be read.
    virtual std::vector<qint64> FrameBytes(const QString& path) = 0;
};

// The most pixels composed for one output; the most pictures decoded for one output, and for all
// outputs of a plan together (but never fewer than kFewestSampledPictures an output).
inline constexpr qint64 kSamplePixels = 600000;
inline constexpr int kSampledPictures = 32;
inline constexpr int kPlanSampledPictures = 96;
inline constexpr int kFewestSampledPictures = 4;
// The most pixels decoded for one output, at the pictures' full size: the decoded pictures of a
// sample are held until it is composed, and large photographs must not take the memory a job
// would not take (a job holds one picture at a time).
inline constexpr qint64 kSampledPixels = 48'000'000;

// The estimated size in bytes of the still output `part` (its first frame when animated), whose
// entry n shows the picture `paths[n - 1]`, decoding at most `decoded` of its pictures. When only
// some are decoded, the bytes of those stand for all in proportion to `weights[n - 1]` (what the
// header model expects of each; the pictures' areas when there are none). Throws
// platform::RuntimeError when a picture cannot be decoded, has another size than planned, or the
// sample cannot be written.
// The palette is chosen as the job's would be for that still, or, when `moreColours` is not
// null, from those colours too (an animation's palette serves all its frames). When `details`
// is given, it receives what else the sample shows (SampleDetails).
struct SampleDetails {
    qint64 container = 0;       // the estimate's bytes that are not pixel data
    std::vector<Argb> colours;  // the GIF sample's colour table; none for a PNG
};
qint64 SampledOutputBytes(const LayoutPart& part, const QStringList& paths,
                          const JoinOptions& options, SampleWriter& writer,
                          int decoded = kSampledPictures, const std::vector<double>& weights = {},
                          const Picture& moreColours = Picture(), SampleDetails* details = nullptr);

// The global colour table of a GIF; none when `file` is no GIF or has none.
std::vector<Argb> GifColourTable(const QByteArray& file);

// The bytes of a GIF or PNG file that are not compressed pixel data (header, palette,
// extensions, chunk framing); -1 when `file` is neither or is cut short.
qint64 ContainerBytes(const QByteArray& file);

// The bytes of compressed pixel data of each image of a GIF, in order; none when `file` is no GIF
// or is cut short.
std::vector<qint64> GifImageBytes(const QByteArray& file);

}  // namespace join
