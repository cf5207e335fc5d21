// Start to finish through the window: files added by the (scripted) dialog, reordered and pruned
// with the window's commands, joined by Start Joining with the real join job and converter.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

#include "app/main_window.h"
#include "platform/platform.h"
#include "platform/scripted_dialogs.h"
#include "tests/app/gui_test_environment.h"

namespace {

using app::Form1;
using platform::ScriptedDialogs;

// Writes a GIF of one solid colour with giflib, so that the input does not come from the code
// under test.
void writeSolidGif(const QString& path, int width, int height, QColor colour) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    ASSERT_NE(gif, nullptr) << error;
    GifColorType colours[2] = {
        {0, 0, 0},
        {static_cast<GifByteType>(colour.red()), static_cast<GifByteType>(colour.green()),
         static_cast<GifByteType>(colour.blue())}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    std::vector<GifPixelType> row(width, 1);
    for (int y = 0; y < height; ++y) {
        ASSERT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
    }
    GifFreeMapObject(map);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

QStringList entries(Form1& form) {
    QStringList texts;
    for (int i = 1; i <= form.List().Count(); ++i) {
        texts.append(form.List().Text(i));
    }
    return texts;
}

const QColor kRed(220, 20, 20);
const QColor kGreen(20, 200, 40);
const QColor kBlue(30, 40, 230);

class JoinThroughWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(work.isValid());
        oldTemp = qgetenv("TEMP");
        qputenv("TEMP", scratch.path().toLocal8Bit());
        ASSERT_TRUE(QDir(work.path()).mkpath("in"));
        ASSERT_TRUE(QDir(work.path()).mkpath("out"));
        // Paths as the dialog gives them, in the platform's form.
        a = platform::NativePath(work.filePath("in/a.gif"));
        b = platform::NativePath(work.filePath("in/b.gif"));
        c = platform::NativePath(work.filePath("in/c.gif"));
        writeSolidGif(a, 10, 8, kRed);
        writeSolidGif(b, 12, 6, kGreen);
        writeSolidGif(c, 6, 10, kBlue);
        outFolder = platform::NativePath(work.filePath("out") + "/");
        form.Text1()->setText(outFolder);
    }
    void TearDown() override { qputenv("TEMP", oldTemp); }

    QTemporaryDir scratch;
    QTemporaryDir work;
    QByteArray oldTemp;
    QString a, b, c, outFolder;
    ScriptedDialogs dialogs;
    Form1 form{dialogs};
};

TEST_F(JoinThroughWindowTest, AddMoveRemoveAndJoinGivesThePicturesInListOrder) {
    dialogs.openFilesAnswers.enqueue({{a, b, c}});
    form.PushButton(1)->click();
    ASSERT_EQ(entries(form), QStringList({a, b, c}));

    form.List().Select(3);
    form.PushButton(3)->click();  // Move Up: a, c, b
    form.List().Select(1);
    form.ListView1_KeyDown(Qt::Key_Delete);  // c, b
    ASSERT_EQ(entries(form), QStringList({c, b}));

    int doneShown = 0;
    dialogs.onMessage = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.text == QStringLiteral("Done.")) {
            ++doneShown;
            EXPECT_EQ(form.MousePointer(), 0);
            EXPECT_EQ(form.ProgressBar1()->value(), 0);
            EXPECT_EQ(form.ProgressBar1()->text(), QStringLiteral("Progress Bar"));
        }
    };
    form.PushButton(2)->click();

    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done."});
    EXPECT_EQ(doneShown, 1);
    EXPECT_FALSE(form.Joining());

    QImage joined(outFolder + "joined.gif");
    ASSERT_FALSE(joined.isNull());
    EXPECT_EQ(joined.size(), QSize(6 + 12, 10));
    EXPECT_TRUE(near(joined.pixelColor(2, 8), kBlue))
        << joined.pixelColor(2, 8).name().toStdString();
    EXPECT_TRUE(near(joined.pixelColor(6, 0), kGreen));
    EXPECT_TRUE(near(joined.pixelColor(17, 5), kGreen));
    // Below the shorter picture lies the background, not a picture.
    EXPECT_FALSE(near(joined.pixelColor(10, 8), kGreen));
    EXPECT_FALSE(near(joined.pixelColor(10, 8), kBlue));
    EXPECT_FALSE(QFile::exists(outFolder + "joined.bmp"));
}

TEST_F(JoinThroughWindowTest, VerticalStacksThePictures) {
    form.Option(2)->click();
    dialogs.openFilesAnswers.enqueue({{a}});
    form.PushButton(1)->click();
    dialogs.openFilesAnswers.enqueue({{c}});
    form.PushButton(1)->click();
    form.PushButton(2)->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done."});
    QImage joined(outFolder + "joined.gif");
    ASSERT_FALSE(joined.isNull());
    EXPECT_EQ(joined.size(), QSize(10, 8 + 10));
    EXPECT_TRUE(near(joined.pixelColor(5, 2), kRed));
    EXPECT_TRUE(near(joined.pixelColor(2, 12), kBlue));
}

TEST_F(JoinThroughWindowTest, ASecondStartDuringTheJobDoesNothing) {
    dialogs.openFilesAnswers.enqueue({{a, b}});
    form.PushButton(1)->click();
    bool pressedDuringJob = false;
    int messagesAtSecondPress = -1;
    QTimer::singleShot(0, &form, [&] {
        pressedDuringJob = form.Joining() && form.Busy();
        form.PushButton(2)->click();
        messagesAtSecondPress = static_cast<int>(dialogs.messages.size());
        // The busy pointer also keeps the list as it is.
        form.PushButton(6)->click();
    });
    form.PushButton(2)->click();
    EXPECT_TRUE(pressedDuringJob);
    EXPECT_EQ(messagesAtSecondPress, 0);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Done."});
    EXPECT_EQ(form.List().Count(), 2);
    QImage joined(outFolder + "joined.gif");
    EXPECT_EQ(joined.size(), QSize(10 + 12, 8));
}

TEST_F(JoinThroughWindowTest, AJobThatWritesNothingSaysSoInsteadOfDone) {
    const QString missing = work.filePath("in/missing.gif");
    dialogs.openFilesAnswers.enqueue({{missing}});
    form.PushButton(1)->click();
    form.PushButton(2)->click();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.last().text, "No GIF was written to " + outFolder + ".");
    EXPECT_FALSE(dialogs.messageTexts().contains("Done."));
    EXPECT_EQ(form.MousePointer(), 0);
    EXPECT_FALSE(form.Joining());
}

}  // namespace
