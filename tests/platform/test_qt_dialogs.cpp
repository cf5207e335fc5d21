/*
 * Tests for platform::QtDialogs that show the real modal Qt dialogs offscreen. whenModalShows,
 * called before each blocking call, polls from the dialog's own event loop until a modal widget is
 * active. It then reads the widget's state and closes it so the call returns. One QApplication
 * serves the whole suite. The shell-open test swaps the desktop opener for a lambda to control
 * immediate and later failures.
 */
#include "platform/platform.h"
#include "platform/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Acts on the modal dialog once it is showing.
void whenModalShows(std::function<void(QWidget*)> act) {
    // The timer has no parent and deletes itself with deleteLater once it has acted; it runs
    // inside the modal dialog's event loop, started by the call that follows.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Until the dialog is shown there is no active modal widget, and the timer simply fires
        // again 10 ms later.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping before `act` ensures the action runs only once, even if acting takes longer
            // than an interval.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

class QtDialogsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The offscreen platform needs no display; it must be chosen before the QApplication is
        // built, and a value already in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // Qt allows only one QApplication at a time, so it is made once for the suite and deleted
        // in TearDownTestSuite.
        application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }
    // Plain messages without a title of their own show this title.
    void SetUp() override { platform::SetApplicationTitleText(QStringLiteral("Brindlemark")); }

    // Static storage keeps argc and argv alive for as long as the suite's QApplication.
    static inline int argc = 1;
    static inline char name[6] = "tests";
    static inline char* argv[2] = {name, nullptr};
    static inline QApplication* application = nullptr;
    platform::QtDialogs dialogs;
};

TEST(DisplayText, CarriageReturnsBecomeLineBreaks) {
    // "\r\n" and a lone "\r" each become one "\n", and an existing "\n" is kept, so
    // "a\r\nb\r\rc\nd" gives "a\nb\n\nc\nd".
    EXPECT_EQ(platform::DisplayText("a\r\nb\r\rc\nd"), QStringLiteral("a\nb\n\nc\nd"));
    EXPECT_EQ(platform::DisplayText("plain"), QStringLiteral("plain"));
}

TEST_F(QtDialogsTest, ErrorReportBoxHasItsTitleIconAndOnlyOk) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    whenModalShows([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton* b : box->buttons()) {
            buttons.append(box->standardButton(b) == QMessageBox::Ok ? "Ok" : "other");
        }
        // Clicking Ok closes the box so that messageBox returns with its answer.
        box->button(QMessageBox::Ok)->click();
    });
    // kOkOnly with kExclamation must give a Warning icon, a single Ok button and kAnswerOk, with
    // the text passed through DisplayText.
    const int answer = dialogs.messageBox("Path not found\r\nin X at line 104\r\rPlease",
                                          platform::kOkOnly | platform::kExclamation,
                                          QStringLiteral("Application Error"));
    EXPECT_EQ(answer, platform::kAnswerOk);
    EXPECT_EQ(title, QStringLiteral("Application Error"));
    EXPECT_EQ(text, QStringLiteral("Path not found\nin X at line 104\n\nPlease"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QStringList{"Ok"});
}

TEST_F(QtDialogsTest, MessageTextCanBeSelectedToCopyIt) {
    Qt::TextInteractionFlags flags;
    whenModalShows([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        flags = box->textInteractionFlags();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.messageBox(QStringLiteral("https://maker.example/contact/"), platform::kOkOnly);
    // The text must be selectable by both mouse and keyboard, so an address shown in a message can
    // be copied.
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByKeyboard));
}

TEST_F(QtDialogsTest, ShellOpenPassesOnTheDesktopsFailuresAtOnceOrLater) {
    // The opener answers as the desktop would: at once, or later through `ended`.
    std::optional<QString> atOnce;
    QString later;
    QList<QUrl> asked;
    // The lambda returns `atOnce` as an immediate failure. When that is empty it queues
    // ended(later), copying `later` at call time, so the answer arrives on the next event pass.
    dialogs.setDesktopOpener([&](const QUrl& url, platform::OpenerEnded ended) {
        asked.append(url);
        if (!atOnce) {
            QTimer::singleShot(0, [ended, later] { ended(later); });
        }
        return atOnce;
    });
    QStringList failures;
    const auto record = [&](const QString& reason) { failures.append(reason); };

    atOnce = QStringLiteral("no program is set up to open it");
    // An immediate failure makes shellOpen return false and reaches the callback straight away;
    // the quotes around the address are dropped before the opener sees it.
    EXPECT_FALSE(dialogs.shellOpen("\"https://x.example/a\"", record));
    EXPECT_EQ(failures, QStringList{"no program is set up to open it"});

    atOnce.reset();
    later = QStringLiteral("the program set up to open it failed");
    // A failure reported later still makes shellOpen return true, and the callback runs only once
    // events are processed.
    EXPECT_TRUE(dialogs.shellOpen("\"/home/u/Samples/\"", record));
    EXPECT_EQ(failures.size(), 1);  // not yet
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.last(), "the program set up to open it failed");

    // An empty reason means the program opened the address, so no further failure is recorded and
    // the count stays at 2.
    later.clear();  // opened
    EXPECT_TRUE(dialogs.shellOpen("https://x.example/b", record));
    EXPECT_TRUE(dialogs.shellOpen("https://x.example/c"));  // nobody to tell
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.size(), 2);
    // A quoted folder path reaches the opener as a file URL, and web addresses arrive as given.
    EXPECT_EQ(asked,
              QList<QUrl>({QUrl("https://x.example/a"), QUrl::fromLocalFile("/home/u/Samples/"),
                           QUrl("https://x.example/b"), QUrl("https://x.example/c")}));
}

TEST_F(QtDialogsTest, PlainMessageShowsTheApplicationTitleAndNoIcon) {
    QString title;
    QMessageBox::Icon icon = QMessageBox::Warning;
    whenModalShows([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.messageBox(QStringLiteral("Done."), platform::kOkOnly);
    EXPECT_EQ(title, QStringLiteral("Brindlemark"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
}

TEST_F(QtDialogsTest, QuestionsAnswerYesOrNo) {
    for (auto [button, expected] : {std::pair{QMessageBox::Yes, platform::kAnswerYes},
                                    std::pair{QMessageBox::No, platform::kAnswerNo}}) {
        // A structured binding cannot be captured directly in C++17, so `button` is copied into an
        // init-capture.
        whenModalShows([button = button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            // A Yes button must exist, which shows kYesNo gave a Yes/No box.
            ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
            box->button(button)->click();
        });
        EXPECT_EQ(dialogs.messageBox(QStringLiteral("Sure?"), platform::kYesNo), expected);
    }
}

TEST_F(QtDialogsTest, InputBoxGivesTheAnswerOrNothingOnCancel) {
    QString prompt;
    whenModalShows([&](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(input, nullptr);
        prompt = input->labelText();
        EXPECT_EQ(input->textValue(), QStringLiteral("*.gif"));
        input->setTextValue(QStringLiteral("*.png"));
        input->accept();
    });
    // The prompt passes through DisplayText, the default text is pre-filled, and accepting returns
    // what was typed.
    EXPECT_EQ(
        dialogs.inputBox(QStringLiteral("Extension?\r\rExample: *.gif"), QStringLiteral("*.gif")),
        QStringLiteral("*.png"));
    EXPECT_EQ(prompt, QStringLiteral("Extension?\n\nExample: *.gif"));

    // Rejecting the box gives an empty string.
    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(dialogs.inputBox(QStringLiteral("Extension?"), QStringLiteral("*.gif")), QString());
}

}  // namespace

namespace {

TEST(ShellOpenUrl, WebAddressesStayFoldersBecomeFileUrlsQuotesGo) {
    // Surrounding quotes are removed, web addresses keep their fragment, and local paths, spaces
    // included, become file URLs.
    EXPECT_EQ(platform::ShellOpenUrl("\"https://en.wikipedia.org/wiki/Dither\""),
              QUrl("https://en.wikipedia.org/wiki/Dither"));
    EXPECT_EQ(platform::ShellOpenUrl("https://en.wikipedia.org/wiki/GIF#Interlacing").fragment(),
              QStringLiteral("Interlacing"));
    EXPECT_EQ(platform::ShellOpenUrl("/home/u/Pictures/"), QUrl("file:///home/u/Pictures/"));
    EXPECT_EQ(platform::ShellOpenUrl("\"/home/u/My Pictures\""),
              QUrl::fromLocalFile("/home/u/My Pictures"));
}

TEST_F(QtDialogsTest, OpenFilesShowsTitleAndFilterAndReturnsTheChosenFilesInOrder) {
    QTemporaryDir dir;
    for (const char* name : {"a.gif", "b.gif", "c.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->fileMode();
        dialog->setDirectory(dir.path());
        // Two quoted names select both files, in the order b then a that the result must keep.
        dialog->selectFile("\"b.gif\" \"a.gif\"");
        static_cast<QDialog*>(dialog)->accept();
    });
    const platform::OpenFilesResult result =
        dialogs.openFiles({QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"),
                           QStringLiteral("GIF Files (*.gif);;Pictures (*.gif *.png)")});
    EXPECT_EQ(title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    // Filters separated by ";;" are offered one by one, the first chosen.
    EXPECT_EQ(filters, QStringList({"GIF Files (*.gif)", "Pictures (*.gif *.png)"}));
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    // In the platform's form, as every path of the file list.
    EXPECT_EQ(result.paths, QStringList({platform::NativePath(dir.filePath("b.gif")),
                                         platform::NativePath(dir.filePath("a.gif"))}));

    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // A cancelled dialog gives an empty list of paths.
    EXPECT_TRUE(dialogs.openFiles({"t", "GIF Files (*.gif)"}).paths.isEmpty());
}

TEST_F(QtDialogsTest, ColourPickerStartsAtTheColourAndGivesTheChoiceOrNothing) {
    QColor startedAt;
    QString title;
    whenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        startedAt = dialog->currentColor();
        title = dialog->windowTitle();
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
    });
    // The picker opens at the given colour, and accepting returns the chosen one as a QRgb.
    EXPECT_EQ(dialogs.chooseColor(qRgb(0xf0, 0xf0, 0xf0), QStringLiteral("Background Colour")),
              qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(startedAt, QColor(0xf0, 0xf0, 0xf0));
    EXPECT_EQ(title, QStringLiteral("Background Colour"));

    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // A cancelled picker gives nullopt rather than a colour.
    EXPECT_EQ(dialogs.chooseColor(qRgb(1, 2, 3), QStringLiteral("t")), std::nullopt);
}

TEST_F(QtDialogsTest, FolderPickerStartsAtTheGivenFolderAndGivesNoTrailingSeparator) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Pictures"));
    QString startedAt;
    whenModalShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        startedAt = dialog->directory().absolutePath();
        dialog->setDirectory(dir.filePath("Pictures"));
        static_cast<QDialog*>(dialog)->accept();
    });
    const QString chosen =
        dialogs.browseForFolder(QStringLiteral("Please select folder:"), dir.path());
    EXPECT_EQ(startedAt, QDir(dir.path()).absolutePath());
    // The chosen folder comes back in native form with no trailing separator, while cancelling
    // gives an empty string.
    EXPECT_EQ(chosen, platform::NativePath(dir.filePath("Pictures")));

    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(dialogs.browseForFolder(QStringLiteral("Please select folder:"), dir.path()),
              QString());
}

}  // namespace
