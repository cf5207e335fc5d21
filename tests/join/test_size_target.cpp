/*
 * Tests the join that searches for settings whose output fits within options.maxBytes. A fixture
 * makes two noisy GIFs with the real converter, points TEMP into its own temporary folder, and
 * measures plain joins at given percentages and colour counts as references. The tests compare
 * JoinWithinSize's chosen percentage, colour count and written file against those references, for
 * targets from far above the full size down to one byte. They also check that an unreachable
 * target leaves an earlier output untouched, and check the outcome text from SizeTargetText.
 */
#include "join/size_target.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "converter/colour_counts.h"
#include "platform/scratch_folder.h"
#include "tests/join/test_support.h"

namespace {

// A picture whose GIF shrinks with every reduction: coloured noise over a gradient. Large
// enough that even at 1 % it has more colours than the smallest colour count.
QImage Noisy(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    unsigned state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A linear congruential step: the same seed always yields the same picture, so the
            // fixtures can be repeated.
            state = state * 1103515245u + 12345u;
            // Bits 16 and up give noise from 0 to 95. It is added to a horizontal gradient in red
            // and mixed into blue, so neighbouring pixels rarely share a colour.
            const int noise = int((state >> 16) % 96);
            image.setPixel(x, y,
                           qRgb((x * 255 / width + noise) % 256, (y * 255 / height) % 256,
                                (noise * 2 + x) % 256));
        }
    }
    return image;
}

class SizeTarget : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // With TEMP inside the fixture's folder, the search's job folders stay there, and the end
        // of the first test checks that folder through ScratchFolder.
        qputenv("TEMP", dir_.filePath("temp").toLocal8Bit());
        QDir().mkpath(dir_.filePath("temp"));
        ASSERT_TRUE(jointest::MakeGif(Noisy(800, 600, 1), dir_.filePath("a.gif")));
        ASSERT_TRUE(jointest::MakeGif(Noisy(450, 700, 2), dir_.filePath("b.gif")));
        host_.entries = {dir_.filePath("a.gif"), dir_.filePath("b.gif")};
    }

    // The largest file of a plain join at `percent` (100: full size) and `colors`.
    qint64 JoinedBytes(int percent, int colors) {
        // Each percentage and colour count gets its own folder, so references never overwrite one
        // another, and a repeated call rewrites the same file.
        const QString folder = dir_.filePath(QStringLiteral("ref-%1-%2/").arg(percent).arg(colors));
        QDir().mkpath(folder);
        join::JoinOptions options;
        // Reduction is turned on only below 100 %, so 100 asks for the full-size join.
        options.reduced = percent < 100;
        options.percent = percent;
        options.colors = colors;
        options.outputFolder = folder;
        jointest::RecordingSink sink;
        const join::JoinResult result = join::JoinImages(host_, sink, options);
        EXPECT_EQ(result.written.size(), 1);
        // An empty written list yields 0 once the expectation above has recorded the failure.
        return result.written.isEmpty() ? 0 : QFileInfo(result.written.first()).size();
    }

    QTemporaryDir dir_;
    jointest::TestHost host_;
};

TEST_F(SizeTarget, ChoosesTheLargestPercentageThenColoursThatFitAndNeverOvershoots) {
    const qint64 full = JoinedBytes(100, 256);
    const qint64 smallest256 = JoinedBytes(1, 256);
    const qint64 smallest8 = JoinedBytes(1, 8);
    // These orderings are preconditions of the cases: the targets placed between the references
    // must fall where the search needs a different remedy.
    ASSERT_LT(smallest8, smallest256);
    ASSERT_LT(smallest256, full / 4);

    const struct {
        const char* name;
        qint64 target;
        bool fits;
        bool fullSize;
        bool fewerColours;
    } cases[] = {
        {"far above", full * 10, true, true, false},
        {"exactly the full size", full, true, true, false},
        {"just below the full size", full - 1, true, false, false},
        {"a third", full / 3, true, false, false},
        {"below 1 % at 256 colours", smallest256 - 1, true, false, true},
        {"exactly 1 % at 8 colours", smallest8, true, false, true},
        {"below 1 % at 8 colours", smallest8 - 1, false, false, true},
        {"one byte", 1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir_.filePath(QStringLiteral("out-%1/").arg(c.target));
        QDir().mkpath(out);
        {
            // This 14-byte file, the length of "earlier result", holds the output's place: a
            // failed search must leave it, and a successful one must replace it.
            QFile earlier(out + "joined.gif");
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier result");
        }
        join::JoinOptions options;
        options.outputFolder = out;
        options.maxBytes = c.target;
        jointest::RecordingSink sink;
        const join::SizeTargetOutcome outcome = join::JoinWithinSize(host_, sink, options);
        EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join('\n').toStdString();
        EXPECT_EQ(outcome.fitted, c.fits);
        const QString text = join::SizeTargetText(outcome, c.target);
        if (!c.fits) {
            EXPECT_TRUE(outcome.result.written.isEmpty());
            EXPECT_EQ(QFileInfo(out + "joined.gif").size(), 14);  // the earlier result stays
            // When nothing fits, largestBytes reports the smallest reachable size, the join at 1 %
            // and 8 colours.
            EXPECT_EQ(outcome.largestBytes, smallest8);
            EXPECT_EQ(text, QStringLiteral("Nothing fits within %1 bytes: the smallest reachable "
                                           "is %2 bytes (1 % and 8 colours).")
                                .arg(c.target)
                                .arg(smallest8));
            continue;
        }
        ASSERT_EQ(outcome.result.written, QStringList{out + "joined.gif"});
        const qint64 written = QFileInfo(out + "joined.gif").size();
        EXPECT_LE(written, c.target);
        EXPECT_EQ(written, outcome.largestBytes);
        EXPECT_EQ(outcome.reduced, !c.fullSize);
        EXPECT_EQ(outcome.colors < 256, c.fewerColours);
        // Only joined.gif remains in the output folder, so no candidate file was left beside it.
        EXPECT_TRUE(QDir(out).entryList(QDir::Files) == QStringList{"joined.gif"});
        // The same join made directly gives the same file: the candidate was put in place.
        EXPECT_EQ(JoinedBytes(outcome.reduced ? outcome.percent : 100, outcome.colors), written);
        // Nothing larger fits: one percent more, or the next colour count up at 1 %.
        if (!c.fewerColours && outcome.reduced) {
            // At 256 colours the chosen percentage must be the largest that fits, so one percent
            // more must exceed the target.
            EXPECT_GT(JoinedBytes(outcome.percent + 1, 256), c.target);
        }
        if (c.fewerColours) {
            EXPECT_EQ(outcome.percent, 1);
            // The element before the chosen count is the next larger count at 1 %, which must not
            // fit. The assertion keeps next - 1 inside the array.
            const auto* next = std::find(std::begin(converter::kColourCounts),
                                         std::end(converter::kColourCounts), outcome.colors);
            ASSERT_NE(next, std::begin(converter::kColourCounts));
            EXPECT_GT(JoinedBytes(1, *(next - 1)), c.target);
        }
        EXPECT_TRUE(text.startsWith("Chose ")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(
            QStringLiteral(" colours: %1 bytes, within %2.").arg(written).arg(c.target)))
            << text.toStdString();
    }
    // The search's candidates are gone with it.
    EXPECT_TRUE(QDir(platform::ScratchFolder()).entryList({"job-*"}, QDir::Dirs).isEmpty());
}

TEST_F(SizeTarget, AnAskedReductionIsTheLargestTried) {
    join::JoinOptions options;
    options.outputFolder = dir_.filePath("out/");
    QDir().mkpath(options.outputFolder);
    options.reduced = true;
    options.percent = 20;
    options.colors = 64;
    // 1 << 30 bytes is far above any join of these pictures, so the asked 20 % and 64 colours fit
    // at once and are the only candidate.
    options.maxBytes = 1 << 30;
    jointest::RecordingSink sink;
    const join::SizeTargetOutcome outcome = join::JoinWithinSize(host_, sink, options);
    EXPECT_TRUE(outcome.fitted);
    EXPECT_EQ(outcome.candidates, 1);
    EXPECT_EQ(outcome.percent, 20);
    EXPECT_EQ(outcome.colors, 64);
    EXPECT_EQ(outcome.largestBytes, JoinedBytes(20, 64));
}

TEST_F(SizeTarget, UnreadablePicturesAreReportedOnceAndNothingIsTriedInVain) {
    // The only entry names a file that does not exist, so the first candidate fails and the search
    // stops after it, reporting the error once.
    host_.entries = {dir_.filePath("gone.gif")};
    join::JoinOptions options;
    options.outputFolder = dir_.filePath("out/");
    QDir().mkpath(options.outputFolder);
    options.maxBytes = 100;
    jointest::RecordingSink sink;
    const join::SizeTargetOutcome outcome = join::JoinWithinSize(host_, sink, options);
    EXPECT_FALSE(outcome.fitted);
    EXPECT_EQ(outcome.candidates, 1);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages[0].startsWith("File not found: " + dir_.filePath("gone.gif")));
    // With no candidate written, the text says nothing could be joined instead of naming a
    // smallest size.
    EXPECT_EQ(join::SizeTargetText(outcome, 100),
              "Nothing fits within 100 bytes: nothing could be joined.");
}

}  // namespace

int main(int argc, char** argv) {
    // The application object exists before any test runs, because the fixtures use Qt GUI classes
    // such as QImage.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
