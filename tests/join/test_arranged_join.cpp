// Joins with an arrangement: alignment, gaps, margins, grids, backgrounds, transparency and PNG
// output, checked by probing the written files with Qt's own readers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>

#include "job_fixture.h"
#include "test_support.h"
#include "tests/converter/picture_fixtures.h"
#include "tests/file_support.h"

using jointest::Near;

namespace {

// Fixture on top of JoinJob. Each test fills host_.entries and options_, calls Join, then checks
// the files under Out() and the messages collected in sink_.
class ArrangedJoin : public jointest::JoinJob {
  protected:
    // The result as Qt reads it, in a format with alpha.
    static QImage ReadAny(const QString& path) {
        QImageReader reader(path);
        // Converting to ARGB32 makes pixel() return alpha as well, so probes check transparency as
        // well as colour, whatever format the reader produced.
        return reader.read().convertToFormat(QImage::Format_ARGB32);
    }
    // Resets only the output folder, the messages and the host. options_ keep whatever the
    // previous case set, so a loop that joins several times must set every option it depends on.
    void Clean() {
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        sink_.messages.clear();
        // A fresh TestHost drops the previous case's entries, progress records and cancel hook.
        host_ = jointest::TestHost();
    }
    // A picture of the input folder written by Qt (a PNG, a JPEG) for the converter to decode.
    QString Saved(const QString& name, const QByteArray& bytes) {
        // Writes the given bytes under In() and returns that path, ready to use as an entry.
        const QString path = In(name);
        filetest::Write(path, bytes);
        return path;
    }
};

// One pixel to check: its position in the output and the colour it must be near.
struct Probe {
    int x, y;
    QColor color;
};

// One layout of the three fixed pictures. size is the exact output size expected, and probes are
// the pixels sampled.
struct ArrangementCase {
    const char* name;
    bool vertical;
    join::Alignment alignment;
    int gap, margin, perLine;
    QRgb background;
    QSize size;
    QList<Probe> probes;
};

// Pictures: red 10 x 10, green 6 x 20, blue 8 x 4.
TEST_F(ArrangedJoin, PlacesEveryPictureInItsCell) {
    // In "gap and margin" the row starts after the 3-pixel margin: red covers x 3 to 12, the gap x
    // 13 to 16, green x 17 to 22 and blue x 27 to 34. With Start, every picture starts at y 3, so
    // blue's 4 rows end at y 6 and (34, 7) is background. The size is 38 by 3 + 20 + 3 = 26.
    const QColor bg(10, 200, 30);
    // Where the default background shows, the probes expect it to read back near this grey.
    const QColor grey(240, 240, 240);
    // In "ends of a column" the column is as wide as red, 10. End pushes green (6 wide) to x 4 to
    // 9 and blue (8 wide) to x 2 to 9, with 1-pixel gaps at y 10 and y 31.
    const QRgb custom = bg.rgb();
    // In "centred across a row" the row is 20 high, green's height. Red's 10 rows are centred to y
    // 5 to 14 and blue's 4 rows to y 8 to 11, with no gap between pictures.
    const QRgb classic = join::kDefaultBackground;
    using join::Alignment;
    // With perLine 2 the pictures wrap. In the horizontal grid, red and green form the first row
    // and blue starts the second at y 1 + 20 + 2 = 23; blue shares red's 10-wide column, so x 9 is
    // background. In the vertical grid, red and green fill the first 10-wide column and blue
    // starts the second at x 10, centred in the 10-high first row to y 3 to 6.
    const ArrangementCase cases[] = {
        {"gap and margin",
         false,
         Alignment::Start,
         4,
         3,
         0,
         custom,
         {3 + 10 + 4 + 6 + 4 + 8 + 3, 3 + 20 + 3},
         {{0, 0, bg},
          {2, 5, bg},
          {3, 3, Qt::red},
          {12, 12, Qt::red},
          {13, 3, bg},
          {16, 3, bg},
          {17, 3, Qt::green},
          {22, 22, Qt::green},
          {23, 3, bg},
          {27, 3, Qt::blue},
          {34, 6, Qt::blue},
          {34, 7, bg},
          {3, 13, bg},
          {37, 25, bg}}},
        {"centred across a row",
         false,
         Alignment::Center,
         0,
         0,
         0,
         classic,
         {24, 20},
         {{0, 4, grey},
          {0, 5, Qt::red},
          {9, 14, Qt::red},
          {9, 15, grey},
          {10, 0, Qt::green},
          {16, 7, grey},
          {16, 8, Qt::blue},
          {23, 11, Qt::blue},
          {23, 12, grey}}},
        {"ends of a column",
         true,
         Alignment::End,
         1,
         0,
         0,
         custom,
         {10, 10 + 1 + 20 + 1 + 4},
         {{0, 0, Qt::red},
          {9, 9, Qt::red},
          {5, 10, bg},
          {3, 11, bg},
          {4, 11, Qt::green},
          {9, 30, Qt::green},
          {1, 32, bg},
          {2, 32, Qt::blue},
          {9, 35, Qt::blue}}},
        {"a grid of two per row",
         false,
         Alignment::Start,
         2,
         1,
         2,
         custom,
         {1 + 10 + 2 + 6 + 1, 1 + 20 + 2 + 4 + 1},
         {{1, 1, Qt::red},
          {10, 10, Qt::red},
          {1, 11, bg},
          {13, 1, Qt::green},
          {18, 20, Qt::green},
          {1, 23, Qt::blue},
          {8, 26, Qt::blue},
          {9, 23, bg},
          {13, 23, bg},
          {1, 22, bg},
          {19, 27, bg}}},
        {"a grid centred in its cells",
         true,
         Alignment::Center,
         0,
         0,
         2,
         custom,
         {10 + 8, 30},
         {{0, 0, Qt::red},
          {2, 10, Qt::green},
          {7, 29, Qt::green},
          {1, 10, bg},
          {8, 10, bg},
          {10, 3, Qt::blue},
          {10, 2, bg},
          {17, 6, Qt::blue},
          {17, 7, bg}}},
    };
    for (const ArrangementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty output folder and a fresh host.
        Clean();
        host_.entries = {Solid("red.gif", 10, 10, Qt::red), Solid("green.gif", 6, 20, Qt::green),
                         Solid("blue.gif", 8, 4, Qt::blue)};
        options_.alignment = c.alignment;
        options_.gap = c.gap;
        options_.margin = c.margin;
        options_.perLine = c.perLine;
        options_.background = c.background;
        // All three pictures fit one output, so joined.gif is the only file written.
        const join::JoinResult result = Join(c.vertical);
        EXPECT_EQ(sink_.messages, QStringList());
        EXPECT_EQ(result.placed, 3);
        ASSERT_EQ(result.written, QStringList{Out("joined.gif")});
        const QImage out = ReadAny(Out("joined.gif"));
        ASSERT_EQ(out.size(), c.size);
        for (const Probe& p : c.probes) {
            // Near allows a small difference, so colours that shift slightly on the way through a
            // palette still match.
            EXPECT_TRUE(Near(out.pixel(p.x, p.y), p.color))
                << p.x << "," << p.y << " is " << std::hex << out.pixel(p.x, p.y);
        }
    }
}

// The arranged path gives the classic strip's bytes wherever the arrangement comes to the same
// picture: options that change nothing for these pictures, in one part or in several.
TEST_F(ArrangedJoin, AnArrangementThatChangesNothingWritesTheClassicBytes) {
    // In every case the chosen alignment or perLine cannot move a picture. The row has one height,
    // the column one width, and perLine 9 exceeds the two pictures, so there is one line. The
    // parts row also has a single height throughout.
    const struct {
        const char* name;
        bool vertical;
        bool reduced;
        QList<QSize> sizes;
        join::Alignment alignment;
        int perLine;
    } cases[] = {
        {"a row, centred", false, false, {{30, 12}, {17, 12}, {5, 12}}, join::Alignment::Center, 0},
        {"a column, to the end", true, false, {{9, 40}, {9, 3}, {9, 25}}, join::Alignment::End, 0},
        {"reduced, one line of many", false, true, {{31, 20}, {40, 20}}, join::Alignment::End, 9},
        {"parts", false, false, {{9000, 3}, {9000, 3}, {100, 3}}, join::Alignment::Center, 0},
    };
    const QColor colors[] = {Qt::red, Qt::darkGreen, Qt::blue};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList entries;
        for (int i = 0; i < c.sizes.size(); ++i) {
            QImage picture(c.sizes[i], QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    // Each pixel takes the picture's own colour where x % 7 equals y % 5 and a
                    // gradient elsewhere, so any shift between the two runs changes the bytes.
                    picture.setPixelColor(x, y,
                                          x % 7 == y % 5 ? colors[i] : QColor(x % 256, y, 90));
                }
            }
            entries.append(In(QString("%1-%2.gif").arg(c.name).arg(i)));
            ASSERT_TRUE(jointest::MakeGif(picture, entries.last()));
        }
        // The reset makes the first run the classic strip, with only the folder, reduced and
        // percent set. The second run then adds just alignment and perLine.
        options_ = join::JoinOptions();
        options_.outputFolder = Out() + QDir::separator();
        options_.reduced = c.reduced;
        options_.percent = 50;
        Clean();
        host_.entries = entries;
        const join::JoinResult classic = Join(c.vertical);
        ASSERT_FALSE(classic.written.isEmpty());
        // Captures every output file's bytes before Clean empties the folder for the arranged run.
        QMap<QString, QByteArray> classicBytes = filetest::Contents(Out());

        options_.alignment = c.alignment;
        options_.perLine = c.perLine;
        Clean();
        host_.entries = entries;
        const join::JoinResult arranged = Join(c.vertical);
        EXPECT_EQ(sink_.messages, QStringList());
        EXPECT_EQ(arranged.written, classic.written);
        EXPECT_TRUE(filetest::Contents(Out()) == classicBytes);
        // Its pictures are read first, then composed.
        EXPECT_EQ(host_.progressTexts.first(), "Reading: " + QFileInfo(entries[0]).fileName());
        EXPECT_EQ(host_.progressTexts.last(),
                  "Processing: " + QFileInfo(entries.last()).fileName());
    }
}

// Transparent background: gaps, margins, uncovered areas and the inputs' transparent pixels come
// out transparent, with the one transparent palette entry counted within the colour count.
TEST_F(ArrangedJoin, ATransparentBackgroundStaysTransparent) {
    // A PNG with a transparent left half, a partly transparent strip and an opaque right half.
    QImage half(8, 6, QImage::Format_ARGB32);
    // Columns 4 to 7 become opaque, column 3 gets alpha 100, and columns 0 to 2 stay fully
    // transparent.
    half.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 6; ++y) {
        for (int x = 4; x < 8; ++x) {
            half.setPixel(x, y, qRgba(200, 40 * y, 30 * x, 255));
        }
        half.setPixel(3, y, qRgba(250, 250, 0, 100));
    }
    const QString png = Saved("half.png", converter_test::EncodePicture(half, "png"));
    QImage ramp(40, 6, QImage::Format_RGB32);
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 6; ++y) {
            ramp.setPixel(x, y, qRgb(x * 6, 255 - x * 6, y * 40));
        }
    }
    ASSERT_TRUE(jointest::MakeGif(ramp, In("ramp.gif")));
    // Laid out in a row with margin 1 and gap 2: half sits at x 1 to 8, red at x 11 to 14 and y 1
    // to 3, and ramp at x 17 to 56, all from y 1. The result is 58 by 8.
    host_.entries = {png, Solid("red.gif", 4, 3, Qt::red), In("ramp.gif")};
    options_.transparentBackground = true;
    options_.gap = 2;
    options_.margin = 1;

    // Runs with a small palette and a full one; each join overwrites joined.gif without a Clean in
    // between.
    for (int colors : {8, 256}) {
        SCOPED_TRACE(colors);
        options_.colors = colors;
        Join(false);
        EXPECT_EQ(sink_.messages, QStringList());
        QImageReader reader(Out("joined.gif"));
        const QImage raw = reader.read();
        ASSERT_EQ(raw.size(), QSize(1 + 8 + 2 + 4 + 2 + 40 + 1, 1 + 6 + 1));
        EXPECT_TRUE(raw.hasAlphaChannel());
        const QImage out = raw.convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> distinct;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                // Every fully transparent pixel counts as the single value 0 whatever its RGB, so
                // distinct counts colours as the GIF shows them, the transparent one included.
                distinct.insert(qAlpha(out.pixel(x, y)) == 0 ? 0u : out.pixel(x, y));
            }
        }
        EXPECT_LE(distinct.size(), colors);
        EXPECT_TRUE(distinct.contains(0u));
        // (1, 1) is half's transparent corner and (4, 6) its alpha-100 column, which the GIF makes
        // fully transparent. (9, 3) and (10, 3) lie in the gap, (12, 5) and (14, 4) below red, and
        // the rest in the margin.
        for (const QPoint p :
             {QPoint(0, 0), QPoint(1, 1), QPoint(4, 6), QPoint(4, 7), QPoint(9, 3), QPoint(10, 3),
              QPoint(12, 5), QPoint(14, 4), QPoint(17, 7), QPoint(57, 3)}) {
            EXPECT_EQ(qAlpha(out.pixel(p)), 0) << p.x() << "," << p.y();
        }
        // Opaque samples taken from half's right half, red's corners and ramp's corners.
        for (const QPoint p : {QPoint(5, 1), QPoint(8, 6), QPoint(11, 1), QPoint(14, 3),
                               QPoint(17, 1), QPoint(56, 6)}) {
            EXPECT_EQ(qAlpha(out.pixel(p)), 255) << p.x() << "," << p.y();
        }
        if (colors == 256) {
            // Red is compared by colour only with 256 colours; with 8 only its opacity is checked.
            EXPECT_TRUE(Near(out.pixel(11, 1), Qt::red));
        }
    }

    // As a PNG every alpha value stays as it was, and every colour exactly.
    options_.format = join::OutputFormat::Png;
    Join(false);
    EXPECT_EQ(sink_.messages, QStringList());
    const QImage out = ReadAny(Out("joined.png"));
    ASSERT_EQ(out.size(), QSize(58, 8));
    EXPECT_EQ(out.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(qAlpha(out.pixel(1, 1)), 0);
    // (4, 2) is half's pixel (3, 1); in the PNG it keeps alpha 100 exactly.
    EXPECT_EQ(out.pixel(4, 2), qRgba(250, 250, 0, 100));
    EXPECT_EQ(out.pixel(5, 3), half.pixel(4, 2));
    // The ramp sits at x 17, y 1 and must match pixel for pixel.
    EXPECT_EQ(out.copy(17, 1, 40, 6), ramp.convertToFormat(QImage::Format_ARGB32));
    // The GIF of the earlier job is another kind of result: left as it is.
    EXPECT_TRUE(QFile::exists(Out("joined.gif")));
}

// With a colour, the inputs' transparent pixels show it.
TEST_F(ArrangedJoin, TransparentPixelsShowTheChosenColour) {
    QImage half(8, 6, QImage::Format_ARGB32);
    // Columns 4 to 7 are opaque blue and the left half stays transparent; this is the only entry.
    half.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 6; ++y) {
        for (int x = 4; x < 8; ++x) {
            half.setPixel(x, y, qRgba(0, 0, 255, 255));
        }
    }
    host_.entries = {Saved("half.png", converter_test::EncodePicture(half, "png"))};
    options_.background = qRgb(255, 128, 0);
    // Runs at full size and reduced by 50%, which turns 8 by 6 into 4 by 3. Either way, the
    // top-left corner samples the transparent side and the bottom-right the opaque one.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        options_.reduced = reduced;
        options_.percent = 50;
        Join(false);
        EXPECT_EQ(sink_.messages, QStringList());
        const QImage out = ReadAny(Out("joined.gif"));
        ASSERT_EQ(out.size(), reduced ? QSize(4, 3) : QSize(8, 6));
        EXPECT_TRUE(Near(out.pixel(0, 0), QColor(255, 128, 0)));
        EXPECT_TRUE(Near(out.pixel(out.width() - 1, out.height() - 1), Qt::blue));
    }
}

// A PNG input with alpha, a JPEG stored turned and a GIF, joined as a lossless PNG past the size
// a GIF part may have.
TEST_F(ArrangedJoin, PngOutputIsLosslessAndUncut) {
    QImage tall(3, 7, QImage::Format_RGB32);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The top three rows are red and the other four blue.
            tall.setPixel(x, y, y < 3 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        }
    }
    // Stored lying on its side with orientation 6 (turn right to show): shown 3 wide, 7 high,
    // red on top.
    QTransform turn;
    turn.rotate(-90);
    // Quality 100 keeps JPEG loss small; the probes still allow a difference of 24.
    const QByteArray stored = converter_test::EncodePicture(tall.transformed(turn), "jpeg", 100);
    const QString jpeg = Saved("turned.jpg", converter_test::WithExifOrientation(stored, 6, true));
    QImage many(17000, 2, QImage::Format_RGB32);
    for (int x = 0; x < many.width(); ++x) {
        // For x below 65536 each column gets its own pair of colours, so an exact copy shows that
        // neither the 8-colour palette nor dithering touched the PNG.
        many.setPixel(x, 0, qRgb(x % 256, (x / 256) % 256, 7));
        many.setPixel(x, 1, qRgb(255 - x % 256, 3, (x / 256) % 256));
    }
    const QString wide = Saved("wide.png", converter_test::EncodePicture(many, "png"));
    host_.entries = {jpeg, wide, Solid("green.gif", 5, 5, Qt::green)};
    options_.format = join::OutputFormat::Png;
    options_.colors = 8;  // no meaning for a PNG
    options_.dither = true;
    const join::JoinResult result = Join(false);
    EXPECT_EQ(sink_.messages, QStringList());
    ASSERT_EQ(result.written, QStringList{Out("joined.png")});
    // A single file, with no parts, despite the width of 17008.
    EXPECT_EQ(OutNames(), QStringList{"joined.png"});
    const QImage out = ReadAny(Out("joined.png"));
    ASSERT_EQ(out.size(), QSize(3 + 17000 + 5, 7));
    EXPECT_TRUE(Near(out.pixel(1, 0), Qt::red, 24));
    EXPECT_TRUE(Near(out.pixel(1, 6), Qt::blue, 24));
    EXPECT_EQ(out.copy(3, 0, 17000, 2), many.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(out.pixel(17003, 4), qRgba(0, 255, 0, 255));
    // Green fills only rows 0 to 4 of the 7-high row, so row 5 shows the default background,
    // opaque grey.
    EXPECT_EQ(out.pixel(17003, 5), QColor(240, 240, 240).rgba());
}

struct CutCase {
    const char* name;
    bool vertical;
    int gap, perLine;
    QList<QSize> sizes;
    // parts lists, for each expected output file, the indexes of the pictures whose colour must
    // appear in it.
    QList<QList<int>> parts;  // picture indexes per part; one part is joined.gif
};

// Grids wrap after their count, and parts are cut along whole lines before a GIF limit.
TEST_F(ArrangedJoin, GridsWrapAndPartsKeepEveryPictureOnce) {
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    // "gaps push" joins 8000 + 500 + 8000 + 500 + 50 = 17050 in one row, and the expected cut
    // gives the second part 8000 + 500 + 50 = 8550. "rows of one" stacks 30000 + 30000 = 60000 in
    // the first part, while 66000 with the third picture is expected to split.
    const CutCase cases[] = {
        {"gaps push a row past the width",
         false,
         500,
         0,
         {{8000, 2}, {8000, 2}, {50, 2}},
         {{0}, {1, 2}}},
        {"rows of one stacked to the height",
         false,
         0,
         1,
         {{2, 30000}, {2, 30000}, {2, 6000}},
         {{0, 1}, {2}}},
        {"a grid in one part",
         true,
         3,
         2,
         {{4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}},
         {{0, 1, 2, 3, 4}}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        for (int i = 0; i < c.sizes.size(); ++i) {
            host_.entries.append(Solid(QString("%1-%2.gif").arg(c.name).arg(i), c.sizes[i].width(),
                                       c.sizes[i].height(), colors[i]));
        }
        options_.gap = c.gap;
        options_.perLine = c.perLine;
        const join::JoinResult result = Join(c.vertical);
        EXPECT_EQ(sink_.messages, QStringList());
        EXPECT_EQ(result.placed, c.sizes.size());
        QStringList expected;
        for (int n = 0; n < c.parts.size(); ++n) {
            expected.append(c.parts.size() == 1 ? Out("joined.gif")
                                                : Out(QString("joined-%1.gif").arg(n + 1)));
        }
        ASSERT_EQ(result.written, expected);
        for (int n = 0; n < c.parts.size(); ++n) {
            const QImage out = ReadAny(expected[n]);
            QSet<QRgb> found;
            for (int y = 0; y < out.height(); y += 1) {
                for (int x = 0; x < out.width(); x += 1) {
                    // The OR sets the low four bits of each channel, so a colour read back a few
                    // levels off still matches its pure source. For example, 0xfffa0003 and red
                    // both become 0xffff0f0f.
                    found.insert(out.pixel(x, y) | 0x0f0f0f);
                }
            }
            for (int i = 0; i < c.sizes.size(); ++i) {
                // Each picture must appear in exactly the parts listed for it and in no other.
                EXPECT_EQ(found.contains(colors[i].rgb() | 0x0f0f0f), c.parts[n].contains(i))
                    << "part " << n + 1 << " picture " << i;
            }
        }
    }
    // The grid: two per column, three columns, gaps of 3.
    const QImage grid = ReadAny(Out("joined.gif"));
    ASSERT_EQ(grid.size(), QSize(4 * 3 + 3 * 2, 4 * 2 + 3));
    EXPECT_TRUE(Near(grid.pixel(0, 7), Qt::green));
    EXPECT_TRUE(Near(grid.pixel(7, 0), Qt::blue));
    EXPECT_TRUE(Near(grid.pixel(14, 0), Qt::cyan));
    EXPECT_TRUE(Near(grid.pixel(14, 7), QColor(240, 240, 240)));
}

// An entry that cannot be read is left out of the layout; one whose size was read but that then
// fails is reported once and its cell keeps the background.
TEST_F(ArrangedJoin, EachFailureIsReportedOnce) {
    const QString notes = In("notes.gif");
    // notes holds text rather than a picture, and missing is never written at all.
    filetest::Write(notes, "these are notes, not a picture");
    // Its headers are sound, its compressed pixels are not.
    const QString damaged = Solid("damaged.gif", 30, 30, Qt::gray);
    QByteArray gif = filetest::Read(damaged);
    // A GIF starts with a 13-byte header and logical screen descriptor. The top bit of byte 10
    // flags a global colour table of 3 << (n + 1) bytes, where n is its low three bits; n = 7
    // gives 768.
    qsizetype at = 13 + ((gif[10] & 0x80) ? 3 << ((gif[10] & 7) + 1) : 0);
    while (at < gif.size() && gif[at] == 0x21) {  // extensions: label, then sub-blocks
        // Skips the 0x21 introducer and the label, then walks the length-prefixed sub-blocks up to
        // the zero terminator.
        at += 2;
        while (gif[at] != 0) {
            at += 1 + uchar(gif[at]);
        }
        ++at;
    }
    ASSERT_EQ(gif[at], 0x2C);
    // Skips the 10-byte image descriptor, its local colour table if byte 9 flags one, and the LZW
    // minimum code size byte. This leaves at on the length byte of the first data sub-block.
    at += 10 + ((gif[at + 9] & 0x80) ? 3 << ((gif[at + 9] & 7) + 1) : 0) + 1;
    for (int i = 1; i <= uchar(gif[at]); ++i) {
        // Filling that sub-block with 0xFF spoils the pixels while the size stays readable.
        gif[at + i] = char(0xFF);
    }
    filetest::Write(damaged, gif);
    const QString missing = In("missing.gif");
    host_.entries = {Solid("a.gif", 10, 10, Qt::red), missing, notes, damaged,
                     Solid("b.gif", 10, 10, Qt::blue)};
    options_.gap = 1;
    options_.background = qRgb(0, 0, 0);
    const join::JoinResult result = Join(false);
    // missing and notes fail before a size is known; damaged fails while its pixels are composed.
    // Each gets exactly one message.
    EXPECT_EQ(
        sink_.messages,
        (QStringList{
            Report("File not found: " + missing, 156),
            Report("Not a picture this program reads (GIF, PNG, JPEG, BMP, WebP or TIFF): " + notes,
                   170),
            Report("Corrupt GIF data (Image is defective, decoding aborted): " + damaged, 170)}));
    EXPECT_EQ(result.placed, 2);
    EXPECT_EQ(result.failures, 3);
    const QImage out = ReadAny(Out("joined.gif"));
    // missing and notes take no cell. damaged keeps a 30-wide cell of black background between two
    // 1-pixel gaps: 10 + 1 + 30 + 1 + 10 = 52.
    ASSERT_EQ(out.size(), QSize(10 + 1 + 30 + 1 + 10, 30));
    EXPECT_TRUE(Near(out.pixel(0, 0), Qt::red));
    EXPECT_TRUE(Near(out.pixel(11, 0), Qt::black));
    EXPECT_TRUE(Near(out.pixel(40, 29), Qt::black));
    EXPECT_TRUE(Near(out.pixel(42, 0), Qt::blue));
    // No temporary file remains after the failures.
    EXPECT_EQ(ScratchLeft(), QStringList());
}

TEST_F(ArrangedJoin, ACancelledArrangedJobWritesNothing) {
    // An earlier result with the output's name must survive a cancelled job unchanged.
    filetest::Write(Out("joined.gif"), "earlier result");
    host_.entries = {Solid("a.gif", 10, 10, Qt::red), Solid("b.gif", 10, 10, Qt::green)};
    options_.margin = 2;
    // Stops while the second picture is composed, after every size was read.
    host_.cancel = [&] { return host_.progressValues.size() >= 4; };
    const join::JoinResult result = Join(false);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(filetest::Read(Out("joined.gif")), "earlier result");
    // Apart from the earlier file, the output folder stays empty.
    EXPECT_EQ(OutNames(), QStringList{"joined.gif"});
    EXPECT_EQ(ScratchLeft(), QStringList());
}

}  // namespace
