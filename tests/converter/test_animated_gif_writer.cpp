// Animated GIF encoding, decoded by Qt's own reader: frame count, delays, loop count, the colour
// options on every frame, one palette without flicker, small changed rectangles, transparency.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>

#include <cstring>
#include <string>

#include "converter/animated_gif_writer.h"
#include "converter/byte_sink.h"
#include "converter/convert_error.h"
#include "tests/converter/converter_test_support.h"
#include "tests/converter/gif_fixture.h"

using namespace converter_test;

namespace {

converter::Image ToImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    converter::Image out(static_cast<std::uint32_t>(image.width()),
                         static_cast<std::uint32_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x];
            out.Row(static_cast<std::uint32_t>(y))[x] = converter::Rgba{
                static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                static_cast<std::uint8_t>(qBlue(c)),
                static_cast<std::uint8_t>(qAlpha(c) == 0 ? 0 : 255)};
        }
    }
    return out;
}

// Frames kept in memory, handed out as often as asked.
class MemoryFrames : public converter::FrameSource {
  public:
    MemoryFrames(std::vector<QImage> frames, std::vector<int> delays)
        : frames_(std::move(frames)), delays_(std::move(delays)) {}
    std::size_t FrameCount() const override { return frames_.size(); }
    converter::Image Frame(std::size_t index) override {
        ++produced;
        return ToImage(frames_[index]);
    }
    int Delay(std::size_t index) const override { return delays_[index]; }
    int produced = 0;

  private:
    std::vector<QImage> frames_;
    std::vector<int> delays_;
};

// A photo-like background with a square that moves and a bar that changes colour; with holes,
// a rectangle turns transparent in the middle frames and opaque again after.
std::vector<QImage> Scene(int count, bool holes) {
    const QImage background = PhotoLike(96, 64);
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage frame = background.convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&frame);
        painter.fillRect(8 + 7 * i, 20, 14, 14, QColor(250, 240, 40));
        painter.fillRect(70, 4, 20, 6, QColor::fromHsv((i * 50) % 360, 200, 220));
        painter.end();
        if (holes && i >= count / 3 && i < 2 * count / 3) {
            for (int y = 40; y < 56; ++y) {
                for (int x = 30 + i; x < 60; ++x) {
                    frame.setPixel(x, y, qRgba(0, 0, 0, 0));
                }
            }
        }
        frames.push_back(frame);
    }
    return frames;
}

// The smallest rectangle holding every pixel that differs.
QRect ChangedRect(const QImage& a, const QImage& b) {
    QRect changed;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

bool TurnsTransparent(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(a.pixel(x, y)) != 0 && qAlpha(b.pixel(x, y)) == 0) {
                return true;
            }
        }
    }
    return false;
}

QByteArray Encode(MemoryFrames& frames, const converter::AnimationOptions& options) {
    converter::MemorySink sink;
    converter::WriteAnimatedGif(frames, options, sink);
    return QByteArray(reinterpret_cast<const char*>(sink.bytes.data()),
                      static_cast<qsizetype>(sink.bytes.size()));
}

// PSNR over the opaque pixels of the source.
double OpaquePsnr(const QImage& source, const QImage& decoded) {
    QImage a = source.convertToFormat(QImage::Format_ARGB32);
    QImage b = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(a.pixel(x, y)) == 0) {
                a.setPixel(x, y, qRgb(0, 0, 0));
                b.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return Psnr(a, b);
}

// The still path on one frame: what the global palette is measured against.
double StillPsnr(const QImage& frame, const converter::AnimationOptions& options) {
    MemoryFrames one({frame}, {0});
    const QtAnimation qt = ReadWithQt(Encode(one, options));
    return qt.ok ? OpaquePsnr(frame, qt.frames[0]) : 0;
}

struct Case {
    const char* name;
    int colours;
    bool dither;
    bool interlace;
    bool holes;
    int plays;
    int qtLoopCount;
};

const Case kCases[] = {
    {"colours_256", 256, false, false, false, 0, -1},
    {"colours_8_dither", 8, true, false, false, 3, 2},
    {"colours_8_interlace", 8, false, true, false, 1, 0},
    {"colours_32_dither_interlace_holes", 32, true, true, true, 0, -1},
    {"colours_256_holes", 256, false, false, true, 2, 1},
};

class AnimatedGifWriter : public ::testing::TestWithParam<int> {};

TEST_P(AnimatedGifWriter, QtPlaysWhatWasGiven) {
    const Case& c = kCases[GetParam()];
    const std::vector<QImage> scene = Scene(9, c.holes);
    const std::vector<int> delays = {10, 20, 5, 7, 100, 3, 12, 2, 40};
    MemoryFrames frames(scene, delays);
    converter::AnimationOptions options;
    options.quantize.maxColors = c.colours;
    options.quantize.dither = c.dither;
    options.interlace = c.interlace;
    options.plays = c.plays;
    const QByteArray gif = Encode(frames, options);
    EXPECT_EQ(frames.produced, 18) << "every frame produced twice, no more";

    const QtAnimation qt = ReadWithQt(gif);
    ASSERT_TRUE(qt.ok);
    ASSERT_EQ(qt.frames.size(), scene.size());
    EXPECT_EQ(qt.loopCount, c.qtLoopCount);
    for (std::size_t i = 0; i < delays.size(); ++i) {
        EXPECT_EQ(qt.delays[i], delays[i] * 10) << "frame " << i;
    }

    // Each later frame stores at most the rectangle of what changed, and of what the frame after
    // it turns transparent, since that is cleared when it leaves; after a clearing, what the
    // cleared rectangle held is drawn again.
    const std::vector<FrameHeader> headers = FrameHeaders(gif);
    ASSERT_EQ(headers.size(), scene.size());
    std::vector<QRect> bound(scene.size(), scene[0].rect());
    for (std::size_t i = 1; i < scene.size(); ++i) {
        bound[i] = ChangedRect(scene[i - 1], scene[i]);
        if (i + 1 < scene.size() && TurnsTransparent(scene[i], scene[i + 1])) {
            bound[i] |= ChangedRect(scene[i], scene[i + 1]);
        }
        if (TurnsTransparent(scene[i - 1], scene[i])) {
            bound[i] |= bound[i - 1];
        }
    }
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const FrameHeader& h = headers[i];
        EXPECT_EQ(h.interlaced, c.interlace) << "frame " << i;
        EXPECT_FALSE(h.localTable) << "frame " << i;
        EXPECT_TRUE(bound[i].contains(QRect(h.left, h.top, h.width, h.height)))
            << "frame " << i << " stores more than what changed";
    }
    EXPECT_EQ(headers[0].width * headers[0].height, 96 * 64);

    QSet<QRgb> colours;
    for (std::size_t i = 0; i < scene.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const QImage& want = scene[i];
        const QImage& got = qt.frames[i];
        int wrongAlpha = 0;
        int flicker = 0;
        for (int y = 0; y < want.height(); ++y) {
            for (int x = 0; x < want.width(); ++x) {
                const bool clear = qAlpha(want.pixel(x, y)) == 0;
                wrongAlpha += clear != (qAlpha(got.pixel(x, y)) == 0);
                if (!clear) {
                    colours.insert(got.pixel(x, y));
                }
                // A pixel the source keeps keeps its colour: one palette, no flicker.
                if (i > 0 && want.pixel(x, y) == scene[i - 1].pixel(x, y) && !clear) {
                    flicker += got.pixel(x, y) != qt.frames[i - 1].pixel(x, y);
                }
            }
        }
        EXPECT_EQ(wrongAlpha, 0);
        EXPECT_EQ(flicker, 0);
        // One palette for all frames costs little against a palette for this frame alone.
        EXPECT_GT(OpaquePsnr(want, got), StillPsnr(want, options) - 1.0);
    }
    EXPECT_LE(colours.size(), c.colours - (c.holes ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Options, AnimatedGifWriter,
                         ::testing::Range(0, static_cast<int>(std::size(kCases))),
                         [](const auto& info) { return std::string(kCases[info.param].name); });

// Frames that show nothing new lengthen the frame before them.
TEST(AnimatedGifWriterFrames, UnchangedFramesMergeIntoTheOneBefore) {
    std::vector<QImage> scene = Scene(4, false);
    scene.insert(scene.begin() + 2, scene[1]);
    scene.insert(scene.begin() + 2, scene[1]);
    MemoryFrames frames(scene, {10, 20, 30, 40, 50, 60});
    const QtAnimation qt = ReadWithQt(Encode(frames, {}));
    ASSERT_TRUE(qt.ok);
    EXPECT_EQ(qt.delays, (std::vector<int>{100, 900, 500, 600}));
}

// Frames that have few enough colours between them keep them exactly, though no frame alone has
// them all.
TEST(AnimatedGifWriterFrames, FewColoursBetweenFramesStayExact) {
    std::vector<QImage> scene;
    for (int i = 0; i < 5; ++i) {
        QImage frame(40, 30, QImage::Format_ARGB32);
        frame.fill(qRgb(10, 20, 30));
        QPainter painter(&frame);
        painter.fillRect(5 + 3 * i, 5, 10, 10, QColor(40 * i, 250 - 30 * i, 100));
        painter.fillRect(25, 10 + i, 8, 8, QColor(200, 10 * i, 50));
        painter.end();
        scene.push_back(frame);
    }
    MemoryFrames frames(scene, std::vector<int>(scene.size(), 10));
    converter::AnimationOptions options;
    options.quantize.maxColors = 16;
    const QtAnimation qt = ReadWithQt(Encode(frames, options));
    ASSERT_EQ(qt.frames.size(), scene.size());
    for (std::size_t i = 0; i < scene.size(); ++i) {
        EXPECT_EQ(qt.frames[i], scene[i]) << "frame " << i;
    }
}

// Unchanged pixels are written transparent where that compresses smaller, as on a photo-like
// background, and as what they show where that does, as on a flat one: there the frames after the
// first need no transparent entry. A square moves at the left and a dot blinks at the right, so
// every changed rectangle holds unchanged background between them.
TEST(AnimatedGifWriterFrames, UnchangedPixelsWrittenTheSmallerWay) {
    struct Case {
        const char* name;
        bool flat;
        bool transparentAfterFirst;
    };
    for (const Case c : {Case{"photo_like", false, true}, Case{"flat", true, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<QImage> scene;
        for (int i = 0; i < 6; ++i) {
            QImage frame = PhotoLike(120, 80);
            if (c.flat) {
                frame.fill(qRgb(30, 60, 200));
            }
            QPainter painter(&frame);
            painter.fillRect(5 + 4 * i, 20, 20, 20, QColor(250, 200, 0));
            painter.fillRect(110, 60, 4, 4, i % 2 ? QColor(0, 0, 0) : QColor(255, 255, 255));
            painter.end();
            scene.push_back(frame);
        }
        MemoryFrames frames(scene, std::vector<int>(scene.size(), 10));
        const std::vector<FrameHeader> headers = FrameHeaders(Encode(frames, {}));
        ASSERT_EQ(headers.size(), scene.size());
        for (std::size_t i = 1; i < headers.size(); ++i) {
            EXPECT_EQ(headers[i].transparentIndex >= 0, c.transparentAfterFirst) << "frame " << i;
        }
    }
}

TEST(AnimatedGifWriterFrames, Refused) {
    const std::vector<QImage> scene = Scene(3, false);
    struct Error {
        const char* name;
        std::vector<QImage> frames;
        const char* message;
    };
    const Error errors[] = {
        {"no_frame", {}, "no frame to write"},
        {"sizes_differ",
         {scene[0], scene[1], scene[2].copy(0, 0, 90, 64)},
         "frame 3 is 90 x 64 pixels, not 96 x 64 as the first"},
    };
    for (const Error& e : errors) {
        SCOPED_TRACE(e.name);
        MemoryFrames frames(e.frames, std::vector<int>(e.frames.size(), 10));
        converter::MemorySink sink;
        try {
            converter::WriteAnimatedGif(frames, {}, sink);
            ADD_FAILURE() << "no error";
        } catch (const converter::ConvertError& error) {
            EXPECT_STREQ(error.what(), e.message);
        }
    }
}

}  // namespace
