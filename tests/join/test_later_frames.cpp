#include "join/later_frames.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/join/picture_convert.h"

namespace {

QImage Field(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(QColor(200, 180, 40));
    return image;
}

TEST(DifferenceOf, BoundsCountsAndStretchesOfChangedPixels) {
    const QImage field = Field(8, 5);
    QImage one = field;
    one.setPixel(3, 2, qRgb(0, 0, 0));
    QImage stretches = field;
    for (const QPoint p : {QPoint(1, 0), QPoint(2, 0), QPoint(5, 0), QPoint(0, 3)}) {
        stretches.setPixel(p, qRgb(9, 9, 9));
    }
    QImage wholeRow = field;
    for (int x = 0; x < 8; ++x) {
        wholeRow.setPixel(x, 4, qRgb(x, 0, 0));
    }
    const struct {
        const char* name;
        QImage to;
        QRect box;
        qint64 changed;
        qint64 runs;
    } cases[] = {
        {"the same", field, QRect(), 0, 0},
        {"the same colours in another format", Field(8, 5, QImage::Format_ARGB32), QRect(), 0, 0},
        {"one pixel", one, QRect(3, 2, 1, 1), 1, 1},
        {"stretches on two rows", stretches, QRect(0, 0, 6, 4), 4, 3},
        {"a whole row", wholeRow, QRect(0, 4, 8, 1), 8, 1},
        {"another size", Field(4, 4), QRect(0, 0, 4, 4), 16, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const join::FrameDifference d =
            join::DifferenceOf(jointest::FromQt(field), jointest::FromQt(c.to));
        EXPECT_EQ(d.box, c.box);
        EXPECT_EQ(d.changed, c.changed);
        EXPECT_EQ(d.runs, c.runs);
    }
}

converter::Timeline TimelineOf(const std::vector<std::vector<int>>& shown) {
    converter::Timeline timeline;
    for (const std::vector<int>& frame : shown) {
        converter::TimelineFrame f;
        f.inputFrame = frame;
        f.delay = 10;
        timeline.frames.push_back(f);
    }
    return timeline;
}

TEST(ChangesOf, EachChangeOnceInTheOrderItFirstHappens) {
    const converter::Timeline timeline =
        TimelineOf({{0, 0}, {1, 0}, {2, 1}, {0, 1}, {1, 0}, {2, 1}, {0, 0}});
    EXPECT_EQ(join::ChangesOf(timeline, 0),
              (std::vector<join::FrameChange>{{0, 1}, {1, 2}, {2, 0}}));
    EXPECT_EQ(join::ChangesOf(timeline, 1), (std::vector<join::FrameChange>{{0, 1}, {1, 0}}));
    EXPECT_TRUE(join::ChangesOf(TimelineOf({{3}}), 0).empty());
}

TEST(SampledDifferences, ExaminesAFewSpreadOutAndLendsTheNearest) {
    std::vector<join::FrameChange> changes;
    for (int i = 0; i < 10; ++i) {
        changes.push_back({i, i + 1});
    }
    std::vector<int> examined;
    const auto examine = [&](const join::FrameChange& change) {
        examined.push_back(change.first);
        return join::FrameDifference{QRect(0, 0, 1, 1), change.first, 1};
    };
    const auto differences = join::SampledDifferences(changes, 3, examine);
    EXPECT_EQ(examined, (std::vector<int>{0, 4, 9}));
    ASSERT_EQ(differences.size(), changes.size());
    // The change each takes its difference from (ties go to the later).
    const int lent[] = {0, 0, 4, 4, 4, 4, 4, 9, 9, 9};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(differences.at({i, i + 1}).changed, lent[i]) << "change " << i;
    }

    examined.clear();
    const auto all = join::SampledDifferences(changes, 50, examine);
    EXPECT_EQ(examined.size(), changes.size());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(all.at({i, i + 1}).changed, i);
    }
    EXPECT_TRUE(join::SampledDifferences({}, 3, examine).empty());
}

// Two 100 x 100 pictures side by side with a 100-pixel gap, each costing 0.5 bytes a pixel.
std::vector<join::PricedPicture> TwoPictures() {
    std::vector<join::PricedPicture> pictures(2);
    pictures[0].placed = QRect(0, 0, 100, 100);
    pictures[1].placed = QRect(200, 0, 100, 100);
    for (join::PricedPicture& p : pictures) {
        p.bytesPerPixel = 0.5;
        p.differences[{0, 1}] = {QRect(0, 0, 5, 5), 25, 5};    // top left corner
        p.differences[{1, 2}] = {QRect(95, 95, 5, 5), 25, 5};  // bottom right corner
        p.differences[{2, 0}] = {QRect(), 0, 0};               // shows the same
    }
    return pictures;
}

constexpr double kOverhead = 20;

double Later(const std::vector<std::vector<int>>& shown,
             const std::vector<join::PricedPicture>& pictures) {
    return join::LaterFramesBytes(TimelineOf(shown), pictures, kOverhead);
}

TEST(LaterFramesBytes, FramesThatShowNoChangeCostNothing) {
    const std::vector<join::PricedPicture> pictures = TwoPictures();
    EXPECT_EQ(Later({{0, 0}, {0, 0}, {0, 0}}, pictures), 0.0);
    // The change from frame 2 to 0 alters no pixel.
    EXPECT_EQ(Later({{2, 2}, {0, 0}}, pictures), 0.0);
    EXPECT_GT(Later({{0, 0}, {1, 0}}, pictures), kOverhead);
}

TEST(LaterFramesBytes, OneRectangleCoversEveryPictureThatChanged) {
    const std::vector<join::PricedPicture> pictures = TwoPictures();
    const double left = Later({{0, 0}, {1, 0}}, pictures);
    const double right = Later({{1, 1}, {1, 2}}, pictures);
    // The left picture's top left corner and the right one's bottom right corner change in one
    // frame: its rectangle spans both pictures and the gap, its unchanged pixels paid for.
    const double far = Later({{0, 1}, {1, 2}}, pictures);
    // Both top left corners: the rectangle is one strip along the top.
    const double near = Later({{0, 0}, {1, 1}}, pictures);
    EXPECT_NEAR(left, right, 1e-9);
    EXPECT_GT(far - kOverhead, 4 * (left - kOverhead));
    EXPECT_GT(near - kOverhead, 2 * (left - kOverhead));
    EXPECT_LT(near, far);
}

TEST(LaterFramesBytes, ScatteredChangesCostMoreButNeverMoreThanTheRectangleAsItShows) {
    std::vector<join::PricedPicture> pictures(1);
    pictures[0].placed = QRect(0, 0, 100, 100);
    pictures[0].bytesPerPixel = 0.5;
    // 1,000 changed pixels in the whole picture: in one block of rows, or one pixel in ten.
    pictures[0].differences[{0, 1}] = {QRect(0, 0, 100, 10), 1000, 10};
    pictures[0].differences[{1, 2}] = {QRect(0, 0, 100, 100), 1000, 1000};
    // Every pixel of every row changed, in stretches of one.
    pictures[0].differences[{2, 3}] = {QRect(0, 0, 100, 100), 10000, 5000};
    const double block = Later({{0}, {1}}, pictures);
    const double scattered = Later({{1}, {2}}, pictures);
    const double worst = Later({{2}, {3}}, pictures);
    EXPECT_GT(scattered, block);
    EXPECT_LE(worst, kOverhead + 100 * 100 * 0.5 + 1e-9);
    EXPECT_GE(worst, scattered);
}

TEST(LaterFramesBytes, AMeasuredChangeCostsWhatWasMeasured) {
    std::vector<join::PricedPicture> pictures = TwoPictures();
    const double modelled = Later({{0, 0}, {1, 0}}, pictures);
    pictures[0].differences[{0, 1}].bytes = 777;
    EXPECT_NEAR(Later({{0, 0}, {1, 0}}, pictures), kOverhead + 777, 1e-9);
    EXPECT_NE(modelled, kOverhead + 777);
    // Beside another picture's change, the measure stands and the rectangle between is added.
    const double both = Later({{0, 1}, {1, 2}}, pictures);
    EXPECT_GT(both, kOverhead + 777 + join::ChangeBytes(pictures[1].differences[{1, 2}], 0.5));
}

TEST(ChangeBytes, TheCheaperOfTransparentRunsAndTheBoxAsItShows) {
    const struct {
        const char* name;
        join::FrameDifference difference;
        double bytesPerPixel;
        double lowest;
        double highest;
    } cases[] = {
        // A solid block: its pixels, a code a row, and nothing else.
        {"solid block", {QRect(0, 0, 10, 10), 100, 10}, 1.0, 100, 100},
        // A few scattered pixels: far less than the box.
        {"few scattered", {QRect(0, 0, 100, 100), 50, 50}, 0.5, 25, 500},
        // Changes everywhere in stretches of one: the box as it shows is cheaper.
        {"everywhere", {QRect(0, 0, 100, 100), 5000, 5000}, 0.5, 5000, 5000},
        {"measured", {QRect(0, 0, 100, 100), 5000, 5000, 321}, 0.5, 321, 321},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double bytes = join::ChangeBytes(c.difference, c.bytesPerPixel);
        EXPECT_GE(bytes, c.lowest);
        EXPECT_LE(bytes, c.highest);
    }
}

TEST(LaterFramesBytes, AChangeNotExaminedTakesTheOtherwise) {
    std::vector<join::PricedPicture> pictures(1);
    pictures[0].placed = QRect(10, 10, 50, 40);
    pictures[0].bytesPerPixel = 1.0;
    pictures[0].otherwise = {QRect(0, 0, 50, 40), 2000, 40};
    pictures[0].differences[{0, 1}] = {QRect(0, 0, 2, 2), 4, 2};
    const double examined = Later({{0}, {1}}, pictures);
    const double otherwise = Later({{1}, {0}}, pictures);
    EXPECT_LT(examined, 100);
    EXPECT_GT(otherwise, 1000);
    EXPECT_LE(otherwise, kOverhead + 2000);
}

}  // namespace

namespace {

TEST(NearestColours, MapsToTheNearestEntryAndDithersOnlyWhereAsked) {
    join::NearestColours colours({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(250, 0, 0)});
    QImage picture(40, 4, QImage::Format_RGB32);
    picture.fill(qRgb(128, 128, 128));
    picture.setPixel(0, 0, qRgb(100, 90, 110));
    picture.setPixel(1, 0, qRgb(200, 210, 190));
    picture.setPixel(2, 0, qRgb(230, 30, 20));
    const QImage mapped = jointest::ToQt(colours.Mapped(jointest::FromQt(picture)));
    EXPECT_EQ(mapped.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mapped.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mapped.pixel(2, 0), qRgb(250, 0, 0));

    // Mid grey dithered on the lower two rows only: about as many white pixels as black there,
    // and the upper rows left as they are.
    std::vector<char> where(size_t(40 * 4), 0);
    std::fill(where.begin() + 80, where.end(), 1);
    join::NearestColours twoColours({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const QImage dithered =
        jointest::ToQt(twoColours.DitheredWhere(jointest::FromQt(picture), where));
    int white = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QRgb pixel = dithered.pixel(x, y);
            if (y < 2) {
                EXPECT_EQ(pixel, picture.pixel(x, y)) << x << "," << y;
            } else {
                EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255))
                    << x << "," << y;
                white += pixel == qRgb(255, 255, 255);
            }
        }
    }
    EXPECT_GE(white, 32);
    EXPECT_LE(white, 48);
}

}  // namespace
