/*
 * Tests the join planner against fixed headers and against the job itself. PlanJoin turns picture
 * headers from a HeaderSource into planned outputs, each with a file, size, frame count, 1-based
 * entries and estimated bytes, plus the unreadable entries. PlanJson turns a plan into JSON. The
 * PlanAgainstJob fixture writes real pictures into a temporary folder, plans them with the
 * converter's headers, and then runs JoinImages on the same entries and options so each plan can
 * be checked against the files written. Each case empties the output folder first, and scratch
 * files go to the temporary folder through TEMP.
 */
#include "join/plan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <functional>

#include "platform/runtime_error.h"
#include "tests/converter/gif_fixture.h"
#include "tests/join/test_support.h"

namespace {

// Headers from a table: a path missing from it cannot be read.
class FakeHeaders : public join::HeaderSource {
  public:
    // Maps a path to the header that Read returns; a path with no key here counts as unreadable.
    QMap<QString, join::PictureHeader> headers;
    QStringList asked;

    // Each path asked for is recorded first, so unreadable paths are listed too. The thrown reason
    // is "Not a picture: " plus the path, which is the text the planning test expects in each
    // UnreadableEntry.
    join::PictureHeader Read(const QString& path) override {
        asked.append(path);
        if (!headers.contains(path)) {
            throw platform::RuntimeError(platform::kInvalidPicture,
                                         QStringLiteral("Not a picture: ") + path);
        }
        return headers.value(path);
    }
};

// A one-frame header whose byte count grows with the area: 100 x 50 gives 5000 / 4 + 800 = 2050.
// The product is taken in qint64 so large sizes are not multiplied as int.
join::PictureHeader Still(int width, int height) {
    join::PictureHeader header;
    header.kind = QStringLiteral("gif");
    header.width = width;
    header.height = height;
    header.bytes = qint64(width) * height / 4 + 800;
    return header;
}

// Built on a still header; the frame count comes from the number of delays, so {5, 5, 5} gives 3
// frames.
join::PictureHeader Animated(int width, int height, QList<int> delays) {
    join::PictureHeader header = Still(width, height);
    header.frames = int(delays.size());
    header.delays = delays;
    header.plays = 0;
    return header;
}

// One planned output as the test expects it; entries are 1-based positions in the input list.
struct Expected {
    QString file;
    int width;
    int height;
    int frames;
    QList<int> entries;
};

// Worked sizes: side by side adds widths and takes the tallest (100 + 80 + 120 = 300 by 70);
// stacked takes the widest and adds heights (120 by 50 + 70 + 40 = 160). Two 9000-wide pictures
// cannot share a strip, so the third entry starts joined-2 and numbered names replace joined.gif.
// Kept animations of 2 and 3 frames with equal delays repeat over 6 frames, and the row is 4 + 4 +
// 100 = 108 wide.
TEST(PlanJoin, NamesSizesFramesAndEntriesOfEveryOutput) {
    FakeHeaders fake;
    fake.headers = {
        {"a.gif", Still(100, 50)},
        {"b.gif", Still(80, 70)},
        {"c.gif", Still(120, 40)},
        {"wide.gif", Still(9000, 10)},
        {"odd.gif", Still(5, 3)},
        {"tall.gif", Still(10, 40000)},
        {"two.gif", Animated(4, 4, {5, 5})},
        {"three.gif", Animated(4, 4, {5, 5, 5})},
    };
    join::JoinOptions vertical;
    vertical.direction = join::Direction::Vertical;
    join::JoinOptions half;
    half.reduced = true;
    half.percent = 50;
    join::JoinOptions animations;
    animations.keepAnimations = true;
    join::JoinOptions animationsAsPng = animations;
    animationsAsPng.format = join::OutputFormat::Png;
    const struct {
        const char* name;
        QStringList entries;
        join::JoinOptions options;
        std::vector<Expected> outputs;
        // 1-based entries expected among plan.unreadable, in input order.
        QList<int> unreadable;
    } cases[] = {
        {"side by side",
         {"a.gif", "b.gif", "c.gif"},
         {},
         {{"joined.gif", 300, 70, 1, {1, 2, 3}}},
         {}},
        {"stacked",
         {"a.gif", "b.gif", "c.gif"},
         vertical,
         {{"joined.gif", 120, 160, 1, {1, 2, 3}}},
         {}},
        {"parts past the strip width",
         {"wide.gif", "a.gif", "wide.gif"},
         {},
         {{"joined-1.gif", 9100, 50, 1, {1, 2}}, {"joined-2.gif", 9000, 10, 1, {3}}},
         {}},
        {"parts past the stack height",
         {"tall.gif", "tall.gif"},
         vertical,
         {{"joined-1.gif", 10, 40000, 1, {1}}, {"joined-2.gif", 10, 40000, 1, {2}}},
         {}},
        // 5 and 3 at 50 %: halves to even give 2 and 2.
        {"reduced", {"odd.gif", "a.gif"}, half, {{"joined.gif", 52, 25, 1, {1, 2}}}, {}},
        {"unreadable entries left out",
         {"gone.gif", "a.gif", "notes.gif", "b.gif"},
         {},
         {{"joined.gif", 180, 70, 1, {2, 4}}},
         {1, 3}},
        {"nothing readable", {"gone.gif"}, {}, {}, {1}},
        {"animations kept: the common cycle",
         {"two.gif", "three.gif", "a.gif"},
         animations,
         {{"joined.gif", 108, 50, 6, {1, 2, 3}}},
         {}},
        {"animations kept, but as PNG: one frame",
         {"two.gif", "three.gif"},
         animationsAsPng,
         {{"joined.png", 8, 4, 1, {1, 2}}},
         {}},
        {"animations not kept: one frame",
         {"two.gif", "three.gif"},
         {},
         {{"joined.gif", 8, 4, 1, {1, 2}}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        join::JoinOptions options = c.options;
        // Ends in a slash, so each planned path must be exactly the folder followed by the file
        // name.
        options.outputFolder = QStringLiteral("/out/");
        const join::JoinPlan plan = join::PlanJoin(c.entries, options, fake);
        ASSERT_EQ(plan.outputs.size(), c.outputs.size());
        for (size_t i = 0; i < c.outputs.size(); ++i) {
            const join::PlannedOutput& got = plan.outputs[i];
            const Expected& want = c.outputs[i];
            EXPECT_EQ(got.file, want.file);
            EXPECT_EQ(got.path, "/out/" + want.file);
            EXPECT_EQ(QSize(got.width, got.height), QSize(want.width, want.height));
            EXPECT_EQ(got.frames, want.frames);
            EXPECT_EQ(got.entries, want.entries);
            EXPECT_GT(got.estimatedBytes, 0);
        }
        // u.entry is 1-based, so entry - 1 indexes the input list to recover the path.
        QList<int> unreadable;
        for (const join::UnreadableEntry& u : plan.unreadable) {
            unreadable.append(u.entry);
            EXPECT_EQ(u.reason, "Not a picture: " + u.path);
            EXPECT_EQ(u.path, c.entries[u.entry - 1]);
        }
        EXPECT_EQ(unreadable, c.unreadable);
    }
}

// The quotes in the unreadable path must survive JSON escaping and parsing. frames is never set
// here, yet 1 is expected, so a default-built PlannedOutput has one frame.
TEST(PlanJson, HasTheShapeScriptsRead) {
    join::JoinPlan plan;
    join::PlannedOutput output;
    output.file = QStringLiteral("joined.gif");
    output.path = QStringLiteral("/out/joined.gif");
    output.width = 300;
    output.height = 70;
    output.entries = {1, 2, 3};
    output.estimatedBytes = 1234;
    plan.outputs.push_back(output);
    plan.unreadable.push_back({4, QStringLiteral("/in/\"odd\".gif"), QStringLiteral("Broken")});
    const QJsonObject json = QJsonDocument::fromJson(join::PlanJson(plan)).object();
    EXPECT_EQ(
        json,
        QJsonObject({
            {"outputs", QJsonArray{QJsonObject{{"file", "joined.gif"},
                                               {"path", "/out/joined.gif"},
                                               {"width", 300},
                                               {"height", 70},
                                               {"frames", 1},
                                               {"entries", QJsonArray{1, 2, 3}},
                                               {"estimated_bytes", 1234}}}},
            {"unreadable", QJsonArray{QJsonObject{
                               {"entry", 4}, {"path", "/in/\"odd\".gif"}, {"reason", "Broken"}}}},
        }));
    // The whole plan must come out as a single line of text.
    EXPECT_FALSE(join::PlanJson(plan).contains('\n'));
}

// The plan made from the converter's headers against what the job then writes.
class PlanAgainstJob : public testing::Test {
  protected:
    // TEMP is set for the whole process, so scratch files made by the planner or the job land
    // inside dir_ and vanish with it. The later frame-file check depends on this.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("TEMP", dir_.filePath("temp").toLocal8Bit());
        QDir().mkpath(dir_.filePath("temp"));
        QDir().mkpath(Out());
    }
    QString In(const QString& name) const { return dir_.filePath(name); }
    // The trailing slash lets Out() serve directly as outputFolder.
    QString Out() const { return dir_.filePath("out") + "/"; }
    // The listed pictures' paths, with the output folder emptied for the next case.
    QStringList Fresh(const QStringList& names) const {
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        QStringList paths;
        for (const QString& name : names) {
            paths.append(In(name));
        }
        return paths;
    }

    // Deleted with all its contents when the fixture is torn down.
    QTemporaryDir dir_;
};

// b.gif has odd sides (81 x 71), and wide.gif is 9000 wide so that two of them force parts.
// notes.gif holds plain text, so its header cannot be read, and gone.gif is never written.
TEST_F(PlanAgainstJob, ThePlanIsWhatTheJobWrites) {
    ASSERT_TRUE(jointest::MakeSolidGif(100, 50, Qt::red, In("a.gif")));
    ASSERT_TRUE(jointest::MakeSolidGif(81, 71, Qt::blue, In("b.gif")));
    ASSERT_TRUE(jointest::MakeSolidGif(9000, 3, Qt::green, In("wide.gif")));
    {
        // An animation of 3 frames on a 30 x 20 screen, its frames smaller than the screen.
        converter_test::Fixture fixture;
        fixture.width = 30;
        fixture.height = 20;
        fixture.palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
        for (int f = 0; f < 3; ++f) {
            fixture.frames.push_back(converter_test::PatternFrame(
                f, f, 10, 10, [f](int x, int) { return (x + f) % 2; }));
        }
        QFile file(In("anim.gif"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(converter_test::WriteFixture(fixture));
    }
    {
        QFile notes(In("notes.gif"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
    }
    join::JoinOptions vertical;
    vertical.direction = join::Direction::Vertical;
    join::JoinOptions reduced;
    reduced.reduced = true;
    reduced.percent = 30;
    const struct {
        const char* name;
        QStringList entries;
        join::JoinOptions options;
    } cases[] = {
        {"still", {"a.gif", "b.gif", "a.gif"}, {}},
        {"stacked", {"b.gif", "a.gif"}, vertical},
        {"animated input", {"anim.gif", "a.gif"}, {}},
        {"parts", {"wide.gif", "a.gif", "wide.gif", "b.gif"}, {}},
        {"reduced", {"b.gif", "anim.gif", "a.gif"}, reduced},
        {"unreadable entries", {"a.gif", "gone.gif", "notes.gif", "b.gif"}, {}},
    };
    // Reads the real files, unlike FakeHeaders; one instance serves every case.
    join::ConverterHeaderSource headers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList entries = Fresh(c.entries);
        join::JoinOptions options = c.options;
        options.outputFolder = Out();
        const join::JoinPlan plan = join::PlanJoin(entries, options, headers);

        jointest::TestHost host;
        host.entries = entries;
        jointest::RecordingSink sink;
        const join::JoinResult result = join::JoinImages(host, sink, options);

        // An ASSERT here ends the whole test, not just this case.
        ASSERT_EQ(plan.outputs.size(), size_t(result.written.size()));
        int planned = 0;
        for (size_t i = 0; i < plan.outputs.size(); ++i) {
            const join::PlannedOutput& output = plan.outputs[i];
            EXPECT_EQ(output.path, result.written[qsizetype(i)]);
            EXPECT_EQ(output.file, QFileInfo(result.written[qsizetype(i)]).fileName());
            // Outputs are read as GIF, the format used when JoinOptions leaves format unset.
            QImageReader reader(output.path, "gif");
            EXPECT_EQ(QSize(output.width, output.height), reader.size());
            EXPECT_EQ(output.frames, reader.imageCount());
            // The entries across all outputs must add up to the pictures the job placed.
            planned += int(output.entries.size());
        }
        EXPECT_EQ(planned, result.placed);
        // Each planned unreadable entry must match one picture the job skipped and one message it
        // reported.
        EXPECT_EQ(int(plan.unreadable.size()), result.entries - result.placed);
        EXPECT_EQ(int(plan.unreadable.size()), int(sink.messages.size()));
        for (const join::UnreadableEntry& u : plan.unreadable) {
            // The job's report names the same file for the same reason.
            EXPECT_TRUE(sink.messages.filter(u.reason).size() == 1) << u.reason.toStdString();
        }
    }
}

// Pictures the estimate must tell apart: flat areas pack to almost nothing, noise hardly packs.
QImage Noisy(int width, int height, quint32 seed, int amplitude) {
    // The same seed always gives the same picture, so estimates and written sizes are compared on
    // fixed input.
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A linear congruential step; quint32 arithmetic wraps modulo 2^32.
            state = state * 1664525u + 1013904223u;
            // The top byte (0 to 255) is scaled to 0 to amplitude, so amplitude 40 adds at most 40
            // to each channel.
            const int n = int(state >> 24) * amplitude / 255;
            // Smooth gradients across x and y carry the noise, and each channel wraps modulo 256.
            line[x] = qRgb((x * 255 / width + n) % 256, (y * 255 / height + n) % 256,
                           (x + y + 2 * n) % 256);
        }
    }
    return image;
}

// An off-white field with one blue block; at 800 x 600 the block covers x 160 to 399 and y 150 to
// 299.
QImage Flat(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 240));
    for (int y = height / 4; y < height / 2; ++y) {
        for (int x = width / 5; x < width / 2; ++x) {
            image.setPixel(x, y, qRgb(20, 40, 160));
        }
    }
    return image;
}

// The estimate against the bytes the job writes, on outputs large enough to be sampled in bands
// (and, with many pictures, by every k-th picture).
TEST_F(PlanAgainstJob, TheEstimateIsNearTheBytesWritten) {
    ASSERT_TRUE(Noisy(700, 520, 1, 255).save(In("noise.png")));
    ASSERT_TRUE(Noisy(640, 480, 2, 40).save(In("grain.png")));
    ASSERT_TRUE(Flat(800, 600).save(In("flat.png")));
    // Large enough that only a few hundredths of its rows are sampled.
    ASSERT_TRUE(Noisy(1500, 1100, 5, 30).save(In("large.png")));
    ASSERT_TRUE(jointest::MakeGif(Noisy(90, 70, 3, 80), In("small.gif")));
    join::JoinOptions dithered;
    dithered.dither = true;
    dithered.colors = 32;
    join::JoinOptions reduced;
    reduced.reduced = true;
    reduced.percent = 55;
    join::JoinOptions stacked;
    stacked.direction = join::Direction::Vertical;
    stacked.colors = 64;
    // Distinct pictures: copies of one side by side pack better than the pictures apart.
    QStringList many;
    // 72 entries, with small.gif at every fourth place (18 times) and 54 noise pictures whose seed
    // and amplitude both change with i. This is enough for the job to split the output into parts.
    for (int i = 0; i < 72; ++i) {
        const QString name = QStringLiteral("grain-%1.png").arg(i);
        if (i % 4 != 0) {
            ASSERT_TRUE(Noisy(320, 240, quint32(10 + i), 20 + i).save(In(name)));
        }
        many.append(i % 4 == 0 ? QStringLiteral("small.gif") : name);
    }
    const struct {
        const char* name;
        QStringList entries;
        join::JoinOptions options;
    } cases[] = {
        {"flat", {"flat.png", "flat.png"}, {}},
        {"noisy", {"noise.png", "grain.png"}, {}},
        {"dithered", {"grain.png", "flat.png", "noise.png"}, dithered},
        {"reduced", {"noise.png", "flat.png", "grain.png"}, reduced},
        {"stacked", {"grain.png", "flat.png"}, stacked},
        {"many pictures, in parts", many, {}},
        {"large pictures", {"large.png", "flat.png", "large.png"}, {}},
    };
    join::ConverterHeaderSource converter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList entries = Fresh(c.entries);
        join::JoinOptions options = c.options;
        options.outputFolder = Out();
        // The converter is passed a second time, so this plan can sample decoded pixels. modelled
        // comes from headers alone and appears only in the failure message.
        const join::JoinPlan plan = join::PlanJoin(entries, options, converter, &converter);
        const join::JoinPlan modelled = join::PlanJoin(entries, options, converter);
        jointest::TestHost host;
        host.entries = entries;
        jointest::RecordingSink sink;
        const join::JoinResult result = join::JoinImages(host, sink, options);
        ASSERT_EQ(plan.outputs.size(), size_t(result.written.size()));
        for (size_t i = 0; i < plan.outputs.size(); ++i) {
            const qint64 written = QFileInfo(result.written[qsizetype(i)]).size();
            const qint64 estimated = plan.outputs[i].estimatedBytes;
            // The sampled estimate must land within 10 % of the bytes actually written.
            EXPECT_NEAR(double(estimated), double(written), 0.1 * double(written))
                << "output " << i << ": estimated " << estimated << ", written " << written
                << ", modelled " << modelled.outputs[i].estimatedBytes;
        }
    }
}

// An animation whose file stores every frame whole, though only a small part of the screen
// changes from one frame to the next: `changing(f, x, y)` is true where frame f shows the
// changing part (palette entry 63) rather than the textured field below it.
bool WriteWholeFrameAnimation(const QString& path, int width, int height, int frames, int delay,
                              const std::function<bool(int, int, int)>& changing) {
    // loopCount 0 is stored in the fixture's header. Entries 0 to 62 form the texture and entry 63
    // is the changing part. The texture index (x / 3 + y / 4 + (x * y) % 5) % 63 never reaches 63,
    // so only changing() selects that entry.
    converter_test::Fixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.loopCount = 0;
    for (int i = 0; i < 63; ++i) {
        fixture.palette.push_back(qRgb(40 + 3 * i, 200 - 2 * i, (i * 37) % 256));
    }
    fixture.palette.push_back(qRgb(230, 20, 30));
    for (int f = 0; f < frames; ++f) {
        // Every frame covers the whole screen from (0, 0), so the file stores whole frames even
        // where nothing changed.
        converter_test::FixtureFrame frame =
            converter_test::PatternFrame(0, 0, width, height, [&](int x, int y) {
                return changing(f, x, y) ? 63 : (x / 3 + y / 4 + (x * y) % 5) % 63;
            });
        frame.delay = delay;
        fixture.frames.push_back(std::move(frame));
    }
    QFile file(path);
    // Fails if the file cannot be opened or nothing was written.
    return file.open(QIODevice::WriteOnly) && file.write(converter_test::WriteFixture(fixture)) > 0;
}

// Animations whose own files store whole frames while the joined file stores only what changed:
// the estimate follows the frames' real differences, not the bytes of the inputs' frames.
TEST_F(PlanAgainstJob, AnimationsAreEstimatedFromWhatChangesBetweenFrames) {
    // A disc of radius 7 crossing a 160 x 100 field, 10 frames.
    ASSERT_TRUE(WriteWholeFrameAnimation(In("disc.gif"), 160, 100, 10, 10, [](int f, int x, int y) {
        // The centre moves 14 pixels a frame from x = 15, reaching x = 141 at frame 9. 49 is 7
        // squared, so the radius is 7.
        const int cx = 15 + 14 * f;
        return (x - cx) * (x - cx) + (y - 50) * (y - 50) <= 49;
    }));
    // A 30 x 16 label blinking on a 120 x 80 field, at another rate.
    ASSERT_TRUE(WriteWholeFrameAnimation(In("blink.gif"), 120, 80, 4, 25, [](int f, int x, int y) {
        // Shown on even frames only; x 20 to 49 and y 10 to 25 make the 30 x 16 label.
        return f % 2 == 0 && x >= 20 && x < 50 && y >= 10 && y < 26;
    }));
    ASSERT_TRUE(Noisy(90, 70, 6, 60).save(In("still.png")));
    join::JoinOptions animated;
    animated.keepAnimations = true;
    // Copied from animated, so the reduced and stacked cases also keep animations.
    join::JoinOptions reduced = animated;
    reduced.reduced = true;
    reduced.percent = 60;
    join::JoinOptions stacked = animated;
    stacked.direction = join::Direction::Vertical;
    stacked.colors = 32;
    stacked.dither = true;
    const struct {
        const char* name;
        QStringList entries;
        join::JoinOptions options;
    } cases[] = {
        {"a disc moving", {"disc.gif"}, animated},
        {"a disc moving beside a still picture", {"still.png", "disc.gif"}, animated},
        {"two animations at different rates", {"disc.gif", "blink.gif"}, animated},
        {"reduced", {"blink.gif", "disc.gif", "still.png"}, reduced},
        {"stacked, dithered", {"disc.gif", "still.png", "blink.gif"}, stacked},
    };
    join::ConverterHeaderSource converter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList entries = Fresh(c.entries);
        join::JoinOptions options = c.options;
        options.outputFolder = Out();
        const join::JoinPlan plan = join::PlanJoin(entries, options, converter, &converter);
        jointest::TestHost host;
        host.entries = entries;
        jointest::RecordingSink sink;
        const join::JoinResult result = join::JoinImages(host, sink, options);
        // Every case here fits into one output file.
        ASSERT_EQ(plan.outputs.size(), size_t(1));
        ASSERT_EQ(result.written.size(), 1);
        QImageReader reader(result.written[0], "gif");
        EXPECT_EQ(plan.outputs[0].frames, reader.imageCount());
        const qint64 written = QFileInfo(result.written[0]).size();
        const qint64 estimated = plan.outputs[0].estimatedBytes;
        // Animations get 15 % leeway, wider than the 10 % allowed for still outputs.
        EXPECT_NEAR(double(estimated), double(written), 0.15 * double(written))
            << "estimated " << estimated << ", written " << written;
    }
    // The frames taken apart for the plan are gone once they are priced.
    QStringList left;
    // Searches the whole TEMP folder set in SetUp, subfolders included, for any name containing
    // "frame".
    QDirIterator scratch(dir_.filePath("temp"), QDir::AllEntries | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (scratch.hasNext()) {
        left.append(QFileInfo(scratch.next()).fileName());
    }
    EXPECT_TRUE(left.filter("frame").isEmpty()) << left.join(' ').toStdString();
}

// A picture whose header reads but whose pixels do not decode: the plan still comes, its output
// estimated from the headers as before, and the picture stays in the plan (the job reports it).
TEST_F(PlanAgainstJob, APictureThatDoesNotDecodeFallsBackToTheHeaders) {
    ASSERT_TRUE(Noisy(300, 200, 4, 120).save(In("good.png")));
    QFile good(In("good.png"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    // Damage the compressed pixels, keeping the header intact.
    const qsizetype data = bytes.indexOf("IDAT") + 40;
    ASSERT_LT(data, bytes.size());
    // Each byte is XORed with 0x5a for up to 64 bytes, stopping 12 bytes short of the end: the
    // size of an empty IEND chunk.
    for (qsizetype i = data; i < data + 64 && i < bytes.size() - 12; ++i) {
        bytes[i] = char(bytes[i] ^ 0x5a);
    }
    QFile broken(In("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(bytes);
    broken.close();

    join::JoinOptions options;
    options.outputFolder = Out();
    const QStringList entries = {In("good.png"), In("broken.png")};
    join::ConverterHeaderSource converter;
    // These are the preconditions of the case: the header reads but the pixels throw.
    ASSERT_NO_THROW(converter.Read(In("broken.png")));
    EXPECT_THROW(converter.Decode(In("broken.png")), platform::RuntimeError);
    const join::JoinPlan plan = join::PlanJoin(entries, options, converter, &converter);
    const join::JoinPlan modelled = join::PlanJoin(entries, options, converter);
    ASSERT_EQ(plan.outputs.size(), size_t(1));
    EXPECT_EQ(plan.outputs[0].entries, QList<int>({1, 2}));
    // Falling back to the headers must give exactly the header-only estimate.
    EXPECT_EQ(plan.outputs[0].estimatedBytes, modelled.outputs[0].estimatedBytes);
    EXPECT_TRUE(plan.unreadable.empty());
    // Only the sampler's scratch files were made, and they are gone.
    EXPECT_EQ(QDir(Out()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

}  // namespace

// The Qt application object exists for the whole run and takes its own arguments from argv before
// gtest parses the rest.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
