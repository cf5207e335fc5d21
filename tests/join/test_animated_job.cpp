// The animated join run with the real converter, its output decoded by Qt's GIF reader: the
// timeline the inputs give, each frame composed from the inputs' frames showing at that moment,
// parts on one timeline, the GIF options on every frame, and a join of still pictures equal to
// the still join.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <vector>

#include "join/join_job.h"
#include "platform/error_report.h"
#include "platform/scratch_folder.h"
#include "test_support.h"
#include "tests/converter/gif_fixture.h"

using converter_test::Fixture;
using converter_test::PatternFrame;
using converter_test::QtAnimation;
using converter_test::ReadWithQt;

namespace {

const QString kLocation = QStringLiteral("in Corvex2021/08/31.modJoinImages.JoinImages ");
const QRgb kBackground = qRgb(240, 240, 240);

// Each frame of a fixture is one colour of this palette, so a probe tells which frame shows.
const std::vector<QRgb> kPalette = {
    qRgb(230, 20, 20), qRgb(20, 200, 40), qRgb(30, 40, 220),   qRgb(250, 250, 250),
    qRgb(10, 10, 10),  qRgb(240, 200, 0), qRgb(200, 0, 200),   qRgb(0, 200, 200),
    qRgb(128, 64, 0),  qRgb(90, 90, 160), qRgb(160, 255, 120), qRgb(255, 140, 140),
};

// Frames of one solid colour each: kPalette[firstColour + i] with delays[i]. One delay makes a
// still picture (no loop extension).
Fixture SolidFrames(int width, int height, int firstColour, const std::vector<int>& delays,
                    int loopCount) {
    Fixture f{width, height, kPalette, {}, delays.size() > 1 ? loopCount : -1};
    for (size_t i = 0; i < delays.size(); ++i) {
        const int colour = firstColour + int(i);
        f.frames.push_back(
            PatternFrame(0, 0, width, height, [colour](int, int) { return colour; }));
        f.frames.back().delay = delays[i];
    }
    return f;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AnimatedJoin : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const QString& sub : {Temp(), Out(), In()}) {
            ASSERT_TRUE(QDir().mkpath(sub));
        }
        savedTemp_ = qgetenv("TEMP");
        qputenv("TEMP", Temp().toLocal8Bit());
        options_.outputFolder = Out() + "/";
        options_.keepAnimations = true;
    }
    void TearDown() override { qputenv("TEMP", savedTemp_); }

    QString Temp() const { return dir_.path() + "/temp"; }
    QString Out() const { return dir_.path() + "/out"; }
    QString In() const { return dir_.path() + "/in"; }
    // What the scratch folder holds once a job has ended: never a job's folder of its own.
    QStringList ScratchLeft() const {
        return QDir(platform::ScratchFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList OutNames() const {
        return QDir(Out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name);
    }

    QString Write(const QString& name, const Fixture& fixture) {
        const QString path = In() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(converter_test::WriteFixture(fixture));
        return path;
    }

    join::JoinResult Join() { return join::JoinImages(host_, sink_, options_); }

    QtAnimation Output(const QString& name = "joined.gif") const {
        return ReadWithQt(ReadBytes(Out() + "/" + name));
    }

    QTemporaryDir dir_;
    QByteArray savedTemp_;
    jointest::TestHost host_;
    join::JoinOptions options_;
    jointest::RecordingSink sink_;
};

// The inputs' timing decides the output's frames: A and B side by side, 8 x 6 pixels each, every
// frame of its own colour, so that each output frame shows which frame of each input it holds.
struct TimelineInputs {
    std::vector<int> a, b;  // delays in hundredths; one delay: a still picture
    bool holdLast;
    int loopA, loopB;  // loop extensions of the inputs (0: for ever)
};
struct TimelineOutput {
    std::vector<int> delays;          // of the output's frames, in hundredths
    std::vector<int> frameA, frameB;  // the inputs' frames each output frame shows
    int qtLoopCount;                  // as Qt reads it: -1 for ever, n for n repeats
    const char* cycle;
};
struct TimelineCase {
    const char* name;
    TimelineInputs in;
    TimelineOutput out;
};

const TimelineCase kTimelines[] = {
    {"changes of both",
     {{10, 10, 10}, {15, 15}, false, 0, 0},
     {{10, 5, 5, 10}, {0, 1, 1, 2}, {0, 0, 1, 1}, -1, "Cycle: 30 hundredths (seamless)"}},
    {"shorter loops",
     {{10, 10, 10}, {10, 10}, false, 0, 0},
     {{10, 10, 10, 10, 10, 10},
      {0, 1, 2, 0, 1, 2},
      {0, 1, 0, 1, 0, 1},
      -1,
      "Cycle: 60 hundredths (seamless)"}},
    {"shorter holds",
     {{10, 10, 10}, {10, 10}, true, 0, 0},
     {{10, 10, 10},
      {0, 1, 2},
      {0, 1, 1},
      -1,
      "Cycle: 30 hundredths (longest input, shorter ones hold their last frame)"}},
    {"a still input",
     {{10, 10, 10}, {0}, false, 0, 0},
     {{10, 10, 10}, {0, 1, 2}, {0, 0, 0}, -1, "Cycle: 30 hundredths (seamless)"}},
    {"delays 0 and 1",
     {{0, 1, 20}, {0}, false, 0, 0},
     {{10, 10, 20}, {0, 1, 2}, {0, 0, 0}, -1, "Cycle: 40 hundredths (seamless)"}},
    {"common multiple too long",
     {{10, 10, 10}, {10, 21}, false, 0, 0},
     {{10, 10, 11}, {0, 1, 2}, {0, 1, 1}, -1, "Cycle: 31 hundredths (longest input)"}},
    {"finite plays",
     {{10, 10, 10}, {15, 15}, false, 1, 2},
     {{10, 5, 5, 10}, {0, 1, 1, 2}, {0, 0, 1, 1}, 2, "Cycle: 30 hundredths (seamless)"}},
    {"every picture still",
     {{0}, {0}, false, 0, 0},
     {{0}, {0}, {0}, 0, "Cycle: none (every picture is still)"}},
};

TEST_F(AnimatedJoin, FramesFollowTheInputsTimeline) {
    for (const TimelineCase& c : kTimelines) {
        SCOPED_TRACE(c.name);
        options_.holdLast = c.in.holdLast;
        host_.entries = {Write("a.gif", SolidFrames(8, 6, 0, c.in.a, c.in.loopA)),
                         Write("b.gif", SolidFrames(8, 6, 4, c.in.b, c.in.loopB))};
        const join::JoinResult result = Join();
        EXPECT_EQ(sink_.messages, QStringList());
        EXPECT_EQ(result.written, QStringList{Out() + "/joined.gif"});
        EXPECT_EQ(result.placed, 2);
        EXPECT_EQ(result.cycle, QString::fromLatin1(c.out.cycle));

        std::vector<int> delays;
        for (const auto& frame : converter_test::FrameHeaders(ReadBytes(Out() + "/joined.gif"))) {
            delays.push_back(frame.delay);
        }
        EXPECT_EQ(delays, c.out.delays);
        const QtAnimation out = Output();
        ASSERT_TRUE(out.ok);
        if (c.out.delays.size() > 1) {
            std::vector<int> ms;
            for (int d : c.out.delays) {
                ms.push_back(d * 10);
            }
            EXPECT_EQ(out.delays, ms);
        }
        EXPECT_EQ(out.loopCount, c.out.qtLoopCount);
        ASSERT_EQ(out.frames.size(), c.out.frameA.size());
        for (size_t k = 0; k < out.frames.size(); ++k) {
            ASSERT_EQ(out.frames[k].size(), QSize(16, 6));
            EXPECT_EQ(out.frames[k].pixel(3, 3), kPalette[size_t(c.out.frameA[k])])
                << "frame " << k;
            EXPECT_EQ(out.frames[k].pixel(12, 3), kPalette[size_t(4 + c.out.frameB[k])])
                << "frame " << k;
        }
        EXPECT_EQ(OutNames(), QStringList{"joined.gif"});
        EXPECT_EQ(ScratchLeft(), QStringList());
    }
}

// Every disposal, transparency and frames smaller than the screen: each output frame must show,
// pixel for pixel, Qt's own coalesced frame of each input that plays at that moment, transparent
// pixels showing the background.
TEST_F(AnimatedJoin, EachFrameIsTheInputsCoalescedFrames) {
    Fixture first{40, 30, {kPalette[0], kPalette[1], kPalette[2], kPalette[3]}, {}, 0};
    const int delays[] = {0, 1, 10, 20, 20};  // played 10, 10, 10, 20, 20: starts 0/10/20/30/50
    for (int i = 0; i < 5; ++i) {
        first.frames.push_back(PatternFrame(i * 4, i * 3, 22, 16,
                                            [i](int x, int y) { return (x / 4 + y / 3 + i) % 4; }));
        first.frames.back().delay = delays[i];
        first.frames.back().disposal = i % 3 + 1;
        first.frames.back().transparentIndex = 3;
    }
    const Fixture second = SolidFrames(10, 50, 5, {35, 35}, 0);  // starts 0/35
    const QString a = Write("a.gif", first);
    const QString b = Write("b.gif", second);
    const QtAnimation refA = ReadWithQt(ReadBytes(a));
    const QtAnimation refB = ReadWithQt(ReadBytes(b));
    ASSERT_EQ(refA.frames.size(), 5u);
    ASSERT_EQ(refB.frames.size(), 2u);

    const struct {
        bool vertical;
        QPoint atB;
        QSize size;
    } directions[] = {{false, {40, 0}, {50, 50}}, {true, {0, 30}, {40, 80}}};
    for (const auto& d : directions) {
        SCOPED_TRACE(d.vertical ? "vertical" : "horizontal");
        options_.direction = d.vertical ? join::Direction::Vertical : join::Direction::Horizontal;
        host_.entries = {a, b};
        Join();
        EXPECT_EQ(sink_.messages, QStringList());
        const QtAnimation out = Output();
        ASSERT_TRUE(out.ok);
        // Changes at 0, 10, 20, 30, 35 and 50 of a 70 hundredths cycle.
        EXPECT_EQ(out.delays, (std::vector<int>{100, 100, 100, 50, 150, 200}));
        const int frameA[] = {0, 1, 2, 3, 3, 4};
        const int frameB[] = {0, 0, 0, 0, 1, 1};
        ASSERT_EQ(out.frames.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            const QImage& frame = out.frames[k];
            ASSERT_EQ(frame.size(), d.size);
            int wrong = 0;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    QRgb expected = kBackground;
                    const QPoint inB = QPoint(x, y) - d.atB;
                    if (x < 40 && y < 30) {
                        expected = refA.frames[size_t(frameA[k])].pixel(x, y);
                    } else if (QRect(QPoint(0, 0), QSize(10, 50)).contains(inB)) {
                        expected = refB.frames[size_t(frameB[k])].pixel(inB);
                    }
                    if (qAlpha(expected) == 0) {
                        expected = kBackground;
                    }
                    wrong += (frame.pixel(x, y) | 0xff000000) != (expected | 0xff000000);
                }
            }
            EXPECT_EQ(wrong, 0) << "frame " << k;
        }
    }
}

// A row too wide for one GIF is cut into parts, each animated over the same cycle and each
// picture in exactly one of them.
TEST_F(AnimatedJoin, PartsShareTheTimeline) {
    host_.entries = {Write("a.gif", SolidFrames(6000, 2, 0, {10, 10, 10}, 0)),
                     Write("b.gif", SolidFrames(6000, 3, 4, {0}, 0)),
                     Write("c.gif", SolidFrames(6000, 2, 6, {15, 15}, 0))};
    const join::JoinResult result = Join();
    EXPECT_EQ(sink_.messages, QStringList());
    EXPECT_EQ(result.written, (QStringList{Out() + "/joined-1.gif", Out() + "/joined-2.gif"}));
    EXPECT_EQ(result.placed, 3);

    const QtAnimation first = Output("joined-1.gif");
    const QtAnimation second = Output("joined-2.gif");
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(second.ok);
    // The first part holds a and the still b, the second c alone; both last 30 hundredths.
    EXPECT_EQ(first.delays, (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(second.delays, (std::vector<int>{150, 150}));
    EXPECT_EQ(first.loopCount, -1);
    EXPECT_EQ(second.loopCount, -1);
    ASSERT_EQ(first.frames.size(), 3u);
    ASSERT_EQ(second.frames.size(), 2u);
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(first.frames[k].size(), QSize(12000, 3));
        EXPECT_EQ(first.frames[k].pixel(10, 0), kPalette[k]);
        EXPECT_EQ(first.frames[k].pixel(10, 2), kBackground);
        EXPECT_EQ(first.frames[k].pixel(6010, 2), kPalette[4]);
    }
    for (size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(second.frames[k].size(), QSize(6000, 2));
        EXPECT_EQ(second.frames[k].pixel(10, 1), kPalette[6 + k]);
    }
}

// The arrangement options place every frame as they place a still picture: here rows of one
// picture, a gap between them, a margin around, each picture centred in its cell.
TEST_F(AnimatedJoin, FramesFollowTheArrangement) {
    host_.entries = {Write("a.gif", SolidFrames(8, 6, 0, {10, 10}, 0)),
                     Write("b.gif", SolidFrames(4, 4, 4, {10, 10}, 0))};
    options_.perLine = 1;
    options_.gap = 3;
    options_.margin = 2;
    options_.alignment = join::Alignment::Center;
    Join();
    EXPECT_EQ(sink_.messages, QStringList());
    const QtAnimation out = Output();
    ASSERT_EQ(out.frames.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const QImage& frame = out.frames[k];
        ASSERT_EQ(frame.size(), QSize(2 + 8 + 2, 2 + 6 + 3 + 4 + 2));
        const struct {
            int x, y;
            QRgb colour;
        } probes[] = {
            {1, 1, kBackground},      {2, 2, kPalette[k]},  {9, 7, kPalette[k]},
            {5, 9, kBackground},      {3, 11, kBackground}, {4, 11, kPalette[4 + k]},
            {7, 14, kPalette[4 + k]}, {8, 14, kBackground}, {11, 16, kBackground},
        };
        for (const auto& p : probes) {
            EXPECT_EQ(frame.pixel(p.x, p.y), p.colour)
                << "frame " << k << " at " << p.x << "," << p.y;
        }
    }
}

// Frames whose colours need reducing: a gradient that moves, so every frame has colours of its
// own and changes everywhere.
Fixture MovingGradient(int frames) {
    Fixture f{64, 16, {}, {}, 0};
    for (int i = 0; i < 256; ++i) {
        f.palette.push_back(qRgb(i, 255 - i, (i * 3) % 256));
    }
    for (int k = 0; k < frames; ++k) {
        f.frames.push_back(
            PatternFrame(0, 0, 64, 16, [k](int x, int y) { return (x * 4 + y + k * 16) % 256; }));
    }
    return f;
}

TEST_F(AnimatedJoin, ColourOptionsApplyToEveryFrame) {
    host_.entries = {Write("a.gif", MovingGradient(4)),
                     Write("b.gif", SolidFrames(8, 8, 0, {20, 20}, 0))};
    options_.colors = 8;
    Join();
    const QByteArray plainBytes = ReadBytes(Out() + "/joined.gif");
    options_.dither = true;
    options_.interlace = true;
    Join();
    EXPECT_EQ(sink_.messages, QStringList());
    const QByteArray ditheredBytes = ReadBytes(Out() + "/joined.gif");
    const QtAnimation plain = ReadWithQt(plainBytes);
    const QtAnimation dithered = ReadWithQt(ditheredBytes);
    ASSERT_EQ(plain.frames.size(), 4u);
    ASSERT_EQ(dithered.frames.size(), 4u);

    for (const QtAnimation* animation : {&plain, &dithered}) {
        QSet<QRgb> colours;
        for (const QImage& frame : animation->frames) {
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    colours.insert(frame.pixel(x, y));
                }
            }
        }
        EXPECT_LE(colours.size(), 8);
    }
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NE(plain.frames[k].copy(0, 0, 64, 16), dithered.frames[k].copy(0, 0, 64, 16))
            << "frame " << k << " is not dithered";
    }
    for (const auto* headers : {&plainBytes, &ditheredBytes}) {
        const bool interlaced = headers == &ditheredBytes;
        const auto frames = converter_test::FrameHeaders(*headers);
        ASSERT_EQ(frames.size(), 4u);
        for (const auto& frame : frames) {
            EXPECT_EQ(frame.interlaced, interlaced);
        }
    }
}

// Pictures of one frame joined as an animation give the still join's pixels.
TEST_F(AnimatedJoin, OneFrameEqualsTheStillJoin) {
    Fixture oneFrame = SolidFrames(30, 20, 0, {10}, 0);
    oneFrame.loopCount = 0;  // an "animation" of one frame, with its loop extension
    oneFrame.frames[0] = PatternFrame(3, 2, 20, 12, [](int x, int y) { return (x + y) % 3; });
    oneFrame.frames[0].transparentIndex = 2;
    host_.entries = {Write("one.gif", oneFrame),
                     Write("still.gif", SolidFrames(17, 33, 4, {0}, 0))};
    const struct {
        join::Direction direction;
        bool reduced;
    } cases[] = {{join::Direction::Horizontal, false},
                 {join::Direction::Vertical, false},
                 {join::Direction::Horizontal, true}};
    for (const auto& c : cases) {
        options_.direction = c.direction;
        options_.reduced = c.reduced;
        options_.percent = 45;
        options_.keepAnimations = false;
        Join();
        const QtAnimation still = Output();
        options_.keepAnimations = true;
        const join::JoinResult result = Join();
        const QtAnimation animated = Output();
        EXPECT_EQ(sink_.messages, QStringList());
        EXPECT_EQ(result.cycle, "Cycle: none (every picture is still)");
        ASSERT_EQ(still.frames.size(), 1u);
        ASSERT_EQ(animated.frames.size(), 1u);
        EXPECT_EQ(animated.frames[0], still.frames[0]);
    }
}

// An entry that cannot be read is reported once, with the user's path, and left out; the others
// are joined.
TEST_F(AnimatedJoin, AnEntryThatFailsIsLeftOut) {
    const QString missing = In() + "/missing.gif";
    host_.entries = {Write("a.gif", SolidFrames(8, 6, 0, {10, 10}, 0)), missing};
    const join::JoinResult result = Join();
    EXPECT_EQ(sink_.messages,
              QStringList{platform::ErrorReportText("File not found: " + missing, kLocation, 156)});
    EXPECT_EQ(result.written, QStringList{Out() + "/joined.gif"});
    EXPECT_EQ(result.placed, 1);
    const QtAnimation out = Output();
    ASSERT_EQ(out.frames.size(), 2u);
    EXPECT_EQ(out.frames[0].size(), QSize(8, 6));
}

// Stopping while the frames are joined writes nothing and leaves nothing in the scratch folder.
TEST_F(AnimatedJoin, CancelledWhileJoiningFramesWritesNothing) {
    host_.entries = {Write("a.gif", SolidFrames(8, 6, 0, {10, 10, 10}, 0))};
    host_.cancel = [this] { return host_.progressTexts.size() >= 3; };
    const join::JoinResult result = Join();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.written, QStringList());
    EXPECT_EQ(OutNames(), QStringList());
    EXPECT_EQ(ScratchLeft(), QStringList());
    EXPECT_EQ(sink_.messages, QStringList());
}

}  // namespace
