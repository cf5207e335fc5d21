// Streaming GIF decoding: every frame composed on the screen as browsers play it, checked pixel by
// pixel against Qt's own GIF reader on fixtures written with giflib, plus the browser behaviours
// Qt does not share, timing, loop counts and the ways a file may end.
#include <gtest/gtest.h>

#include <string>

#include "converter/byte_source.h"
#include "converter/convert_error.h"
#include "converter/gif_frame_reader.h"
#include "tests/converter/gif_fixture.h"

using namespace converter_test;
using converter::ConvertError;
using converter::GifFrameReader;
using converter::MemorySource;
using converter::Rgba;

namespace {

const std::vector<QRgb> kPalette = {qRgb(230, 20, 20),   qRgb(20, 200, 40), qRgb(30, 40, 220),
                                    qRgb(250, 250, 250), qRgb(10, 10, 10),  qRgb(240, 220, 30),
                                    qRgb(200, 30, 200),  qRgb(30, 210, 210)};

// Our decoding of every frame.
struct Decoded {
    std::vector<QImage> frames;
    std::vector<int> delays;
    int plays = -1;
};

Decoded DecodeAll(const QByteArray& gif) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(gif.constData());
    MemorySource source({data, static_cast<std::size_t>(gif.size())});
    GifFrameReader reader(source);
    Decoded out;
    while (reader.Next()) {
        const converter::Image& screen = reader.Screen();
        QImage image(static_cast<int>(screen.Width()), static_cast<int>(screen.Height()),
                     QImage::Format_ARGB32);
        for (std::uint32_t y = 0; y < screen.Height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
            for (std::uint32_t x = 0; x < screen.Width(); ++x) {
                const Rgba c = screen.Row(y)[x];
                row[x] = qRgba(c.r, c.g, c.b, c.a);
            }
        }
        out.frames.push_back(image);
        out.delays.push_back(reader.Delay());
    }
    EXPECT_EQ(reader.FrameCount(), static_cast<int>(out.frames.size()));
    out.plays = reader.Plays();
    return out;
}

// Pixels equal, every transparent pixel counting as one colour.
void ExpectSamePixels(const QImage& want, const QImage& got, const std::string& where) {
    ASSERT_EQ(want.size(), got.size()) << where;
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = want.pixel(x, y);
            const QRgb b = got.pixel(x, y);
            const bool same = qAlpha(a) == 0 ? qAlpha(b) == 0 : a == b;
            if (!same && ++wrong <= 5) {
                ADD_FAILURE() << where << " at " << x << "," << y << ": want " << std::hex << a
                              << " got " << b;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << where;
}

// Every frame carries a transparent index: Qt clears disposed frames with the background colour
// otherwise, and keeps its first frame opaque, where browsers show transparency.
struct ComposeCase {
    const char* name;
    Fixture fixture;
};

// A frame of the compose fixtures: a pattern of the first seven colours, `seed` shifting it.
FixtureFrame Framed(int left, int top, int w, int h, int seed, int transparent, int disposal) {
    FixtureFrame f =
        PatternFrame(left, top, w, h, [seed](int x, int y) { return (x * 3 + y * 5 + seed) % 7; });
    f.transparentIndex = transparent;
    f.disposal = disposal;
    return f;
}

std::vector<ComposeCase> ComposeCases() {
    std::vector<ComposeCase> cases;
    {
        Fixture f{12, 10, kPalette, {}, 0};
        f.frames = {Framed(0, 0, 12, 10, 0, 7, 1), Framed(3, 2, 5, 4, 1, 2, 1),
                    Framed(7, 5, 5, 5, 2, 4, 0)};
        f.frames.back().delay = 25;
        cases.push_back({"keep_with_transparency_and_small_frames", f});
    }
    {
        // Some pixels of the first frame are clear; the fourth frame reaches past the screen.
        Fixture f{12, 10, kPalette, {}, 3};
        f.frames = {Framed(0, 0, 12, 10, 3, 4, 1), Framed(2, 2, 6, 5, 4, 0, 2),
                    Framed(4, 1, 4, 4, 5, 3, 2), Framed(9, 7, 6, 5, 6, 1, 2),
                    Framed(0, 0, 2, 2, 0, 5, 0)};
        cases.push_back({"restore_background_clears_to_transparent", f});
    }
    {
        Fixture f{12, 10, kPalette, {}, 1};
        f.frames = {Framed(0, 0, 12, 10, 1, 7, 1), Framed(1, 1, 5, 5, 2, 6, 3),
                    Framed(4, 3, 6, 6, 3, 5, 3),   Framed(0, 0, 3, 3, 4, 2, 1),
                    Framed(2, 2, 8, 7, 5, 0, 3),   Framed(6, 0, 6, 4, 6, 3, 0)};
        cases.push_back({"restore_previous", f});
    }
    {
        // Local colour tables, interlaced rows, all three disposals, a first frame smaller than
        // the screen.
        Fixture f{16, 13, kPalette, {}, -1};
        f.frames = {Framed(3, 2, 9, 9, 0, 1, 1), Framed(0, 4, 16, 9, 1, 3, 3),
                    Framed(5, 0, 7, 12, 2, 6, 2), Framed(1, 1, 14, 11, 3, 2, 0)};
        f.frames[0].interlaced = true;
        f.frames[1].interlaced = true;
        f.frames[1].localPalette = {qRgb(1, 2, 3),     qRgb(90, 80, 70),  qRgb(12, 140, 60),
                                    qRgb(200, 100, 0), qRgb(0, 100, 200), qRgb(77, 77, 77),
                                    qRgb(5, 250, 120), qRgb(250, 5, 120)};
        f.frames[3].localPalette = {qRgb(255, 128, 0), qRgb(0, 128, 255), qRgb(128, 0, 255),
                                    qRgb(60, 60, 160)};
        for (std::size_t i = 0; i < f.frames[3].indices.size(); ++i) {
            f.frames[3].indices[i] = static_cast<std::uint8_t>(i % 4);
        }
        cases.push_back({"local_tables_interlace_and_mixed_disposal", f});
    }
    return cases;
}

class ComposesLikeQt : public ::testing::TestWithParam<int> {};

TEST_P(ComposesLikeQt, EveryFramePixelByPixel) {
    const ComposeCase c = ComposeCases()[static_cast<std::size_t>(GetParam())];
    const QByteArray gif = WriteFixture(c.fixture);
    const QtAnimation qt = ReadWithQt(gif);
    ASSERT_TRUE(qt.ok);
    const Decoded ours = DecodeAll(gif);
    ASSERT_EQ(ours.frames.size(), c.fixture.frames.size());
    ASSERT_EQ(qt.frames.size(), ours.frames.size());
    for (std::size_t i = 0; i < ours.frames.size(); ++i) {
        ExpectSamePixels(qt.frames[i], ours.frames[i], "frame " + std::to_string(i));
        EXPECT_EQ(ours.delays[i] * 10, qt.delays[i]) << "delay of frame " << i;
    }
    EXPECT_EQ(ours.plays, qt.loopCount < 0 ? 0 : qt.loopCount + 1) << "plays";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ComposesLikeQt,
                         ::testing::Range(0, static_cast<int>(ComposeCases().size())),
                         [](const auto& info) {
                             return std::string(
                                 ComposeCases()[static_cast<std::size_t>(info.param)].name);
                         });

// A 4 x 1 screen: red, then green over pixels 1 and 2 with the disposal under test, then blue
// over pixel 3. Which colour pixel 1 shows in the last frame tells what the disposal did; no
// frame has a transparent colour, where Qt would paint the background colour instead.
TEST(DisposalAsBrowsersPlay, MethodsQtReadsOtherwise) {
    struct Case {
        int disposal;
        QRgb pixel1;  // 0: transparent
    };
    const Case cases[] = {{0, kPalette[1]}, {1, kPalette[1]}, {2, 0},          {3, kPalette[0]},
                          {4, kPalette[0]}, {5, kPalette[1]}, {7, kPalette[1]}};
    for (const Case& c : cases) {
        SCOPED_TRACE("disposal " + std::to_string(c.disposal));
        Fixture f{4, 1, kPalette, {}, -1};
        f.frames.push_back(PatternFrame(0, 0, 4, 1, [](int, int) { return 0; }));
        f.frames.push_back(PatternFrame(1, 0, 2, 1, [](int, int) { return 1; }));
        f.frames.back().disposal = c.disposal;
        f.frames.push_back(PatternFrame(3, 0, 1, 1, [](int, int) { return 2; }));
        const Decoded ours = DecodeAll(WriteFixture(f));
        ASSERT_EQ(ours.frames.size(), 3u);
        const QImage& last = ours.frames[2];
        if (c.pixel1 == 0) {
            EXPECT_EQ(qAlpha(last.pixel(1, 0)), 0);
            EXPECT_EQ(qAlpha(last.pixel(2, 0)), 0);
        } else {
            EXPECT_EQ(last.pixel(1, 0), c.pixel1 | 0xFF000000u);
        }
        EXPECT_EQ(last.pixel(0, 0), kPalette[0] | 0xFF000000u);
        EXPECT_EQ(last.pixel(3, 0), kPalette[2] | 0xFF000000u);
    }
}

TEST(FrameTiming, ShortDelaysPlayAsTenAndLoopCountsAsRepeats) {
    Fixture f{2, 2, kPalette, {}, -1};
    for (const int delay : {0, 1, 2, 7, 500}) {
        f.frames.push_back(
            PatternFrame(0, 0, 2, 2, [delay](int x, int) { return (x + delay) % 8; }));
        f.frames.back().delay = delay;
    }
    f.frames.push_back(PatternFrame(0, 0, 1, 1, [](int, int) { return 3; }));
    f.frames.back().control = false;
    EXPECT_EQ(DecodeAll(WriteFixture(f)).delays, (std::vector<int>{10, 10, 2, 7, 500, 10}));

    struct Loop {
        int loopCount;  // -1: no extension
        int plays;
    };
    for (const Loop loop : {Loop{-1, 1}, Loop{0, 0}, Loop{1, 2}, Loop{3, 4}, Loop{65535, 65536}}) {
        f.loopCount = loop.loopCount;
        const QByteArray gif = WriteFixture(f);
        EXPECT_EQ(DecodeAll(gif).plays, loop.plays) << "loop count " << loop.loopCount;
        const int qtLoops = ReadWithQt(gif).loopCount;
        EXPECT_EQ(loop.plays, qtLoops < 0 ? 0 : qtLoops + 1) << "Qt, loop count " << loop.loopCount;
    }
}

// How a file ends: browsers play what came before a missing trailer, stray bytes between blocks
// and a cut in a later frame; a GIF without any complete frame is refused.
TEST(FileEnd, BrowsersPlayWhatIsThere) {
    // Large enough frames for their data to span several sub-blocks: giflib reads a sub-block
    // whole, so a cut loses the sub-block it falls in.
    Fixture f{60, 60, kPalette, {}, 0};
    for (int i = 0; i < 3; ++i) {
        f.frames.push_back(
            PatternFrame(0, 0, 60, 60, [i](int x, int y) { return (x * y + i) % 8; }));
    }
    const QByteArray whole = WriteFixture(f);
    const QByteArray twoFrames =
        WriteFixture(Fixture{60, 60, kPalette, {f.frames[0], f.frames[1]}, 0});
    ASSERT_EQ(whole.back(), ';');
    const int thirdFrameStart = static_cast<int>(twoFrames.size()) - 1;

    struct Case {
        const char* name;
        QByteArray bytes;
        int frames;
    };
    const Case cases[] = {
        {"whole", whole, 3},
        {"no_trailer", whole.chopped(1), 3},
        {"stray_byte_for_trailer", whole.chopped(1) + "x", 3},
        {"cut_in_third_frame_header", whole.left(thirdFrameStart + 14), 2},
        {"cut_in_third_frame_pixels", whole.chopped(30), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded ours = DecodeAll(c.bytes);
        ASSERT_EQ(static_cast<int>(ours.frames.size()), c.frames);
        ExpectSamePixels(DecodeAll(whole).frames[1], ours.frames[1], "second frame");
    }
    // The cut third frame shows its first rows.
    const Decoded cut = DecodeAll(whole.chopped(30));
    for (int x = 0; x < 60; ++x) {
        EXPECT_EQ(cut.frames[2].pixel(x, 0),
                  kPalette[static_cast<std::size_t>(2 % 8)] | 0xFF000000u)
            << x;
    }
}

TEST(FileEnd, FirstFrameMustBeComplete) {
    Fixture f{20, 20, kPalette, {}, -1};
    f.frames.push_back(PatternFrame(0, 0, 20, 20, [](int x, int y) { return (x + y) % 8; }));
    const QByteArray gif = WriteFixture(f);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    const Case cases[] = {
        {"cut_in_first_frame", gif.left(gif.size() - 20), "truncated GIF data"},
        {"no_frame", gif.left(13 + 3 * 8) + ";", "GIF holds no picture"},
        {"signature_only", gif.left(4), "not a GIF file"},
        {"not_a_gif", QByteArray("PNG and more bytes than six"), "not a GIF file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeAll(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const ConvertError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// A source that fails after some bytes, as a file whose disk fails.
class FailingSource : public converter::ByteSource {
  public:
    FailingSource(const QByteArray& bytes, std::size_t failAt) : bytes_(bytes), failAt_(failAt) {}
    std::size_t Read(std::uint8_t* out, std::size_t size) override {
        if (offset_ + size > failAt_) {
            throw ConvertError("cannot read file: Input/output error");
        }
        std::memcpy(out, bytes_.constData() + offset_, size);
        offset_ += size;
        return size;
    }
    bool AtEnd() const override { return false; }

  private:
    QByteArray bytes_;
    std::size_t failAt_;
    std::size_t offset_ = 0;
};

TEST(FileEnd, ReadErrorIsReportedNotTakenForTheEnd) {
    Fixture f{20, 20, kPalette, {}, -1};
    for (int i = 0; i < 2; ++i) {
        f.frames.push_back(
            PatternFrame(0, 0, 20, 20, [i](int x, int y) { return (x + y + i) % 8; }));
    }
    const QByteArray gif = WriteFixture(f);
    for (const std::size_t failAt : {std::size_t{30}, static_cast<std::size_t>(gif.size() - 40),
                                     static_cast<std::size_t>(gif.size() - 1)}) {
        FailingSource source(gif, failAt);
        try {
            GifFrameReader reader(source);
            while (reader.Next()) {
            }
            ADD_FAILURE() << "no error when failing at " << failAt;
        } catch (const ConvertError& e) {
            EXPECT_STREQ(e.what(), "cannot read file: Input/output error") << failAt;
        }
    }
}

}  // namespace
