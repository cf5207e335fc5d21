// Opening through the desktop's opener, tried with small opener scripts that stand in for xdg-open
// and end as it does.

#include "platform/desktop_open.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Fixture for platform::OpenWithProgram using shell scripts written to a temporary folder. Each
// script records its arguments, one per line, in "<script>.args" and exits with a chosen code.
// OpenWithProgram returns a reason at once only when the program cannot start. Otherwise it later
// calls the callback, with an empty text for exit code 0 or a reason for any other code, and
// openAndWait pumps the event loop until that happens. argc and argv are declared before
// `application` so they are initialised before it is built, and QCoreApplication needs both to
// stay valid for as long as it exists.
class OpenWithProgramTest : public testing::Test {
  protected:
    // An opener that writes its arguments, one a line, beside itself and exits with `code`.
    QString opener(int code) {
        const QString path = dir.filePath(QStringLiteral("opener-%1").arg(code));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // "$0.args" is the script's own path plus ".args", which is where the tests look. `\\n`
        // reaches the script as `\n` for printf, and %1 is replaced with the exit code.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit %1\n")
                         .arg(code)
                         .toUtf8());
        script.close();
        // The script must be executable by its owner, because OpenWithProgram runs it directly.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Runs `program` on `url` and waits until it has reported back.
    std::optional<QString> openAndWait(const QString& program, const QUrl& url) {
        std::optional<QString> ended;
        const std::optional<QString> atOnce = platform::OpenWithProgram(
            program, url, [&ended](const QString& failure) { ended = failure; });
        // A reason returned at once means the program never started, and the callback will never
        // come.
        EXPECT_FALSE(atOnce.has_value()) << atOnce.value_or(QString()).toStdString();
        // The loop handles events for at most 50 ms per pass and gives up after 30000 ms, so a
        // script that never ends fails the test instead of hanging it.
        const QDeadlineTimer deadline(30000);
        while (!ended && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_TRUE(ended.has_value()) << "the opener never reported back";
        return ended;
    }

    QTemporaryDir dir;
    int argc = 1;
    char name[6] = "tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

TEST_F(OpenWithProgramTest, TheAddressIsTheOneArgumentAndExitZeroIsSuccess) {
    const QString program = opener(0);
    const QUrl page("https://encyclopedia.example/wiki/GIF#Interlacing");
    // Success is reported as an engaged but empty text, not as nullopt.
    EXPECT_EQ(openAndWait(program, page), QString());
    QFile args(program + ".args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // A single line means the whole address, fragment included, reached the opener as one
    // argument.
    EXPECT_EQ(args.readAll(), "https://encyclopedia.example/wiki/GIF#Interlacing\n");
}

TEST_F(OpenWithProgramTest, AFolderGoesAsAFileUrlSoItIsNeverAnOption) {
    const QString program = opener(0);
    // The folder name starts with "-rf" and holds spaces. As a file URL the argument begins with
    // "file:" and the spaces become %20, so it can never be read as an option.
    openAndWait(program, QUrl::fromLocalFile("/home/u/-rf My Pictures/"));
    QFile args(program + ".args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), "file:///home/u/-rf%20My%20Pictures/\n");
}

TEST_F(OpenWithProgramTest, TheOpenersExitCodeGivesTheReason) {
    const struct {
        int code;
        QString reason;
    } cases[] = {
        {2, "it does not exist"},
        {3, "no program is set up to open it"},
        {4, "the program set up to open it failed"},
    };
    for (const auto& c : cases) {
        // Exit codes 2, 3 and 4 each map to a fixed reason.
        EXPECT_EQ(openAndWait(opener(c.code), QUrl("https://x.example/")), c.reason) << c.code;
    }
    const QString other = opener(9);
    // Any other code is reported as the program's path followed by the code.
    EXPECT_EQ(openAndWait(other, QUrl("https://x.example/")), other + " ended with code 9");
}

TEST_F(OpenWithProgramTest, AnOpenerThatCannotStartIsReportedAtOnce) {
    bool reported = false;
    const QString missing = dir.filePath("no-such-opener");
    // The program path does not exist, so the reason must come back from the call itself.
    const std::optional<QString> reason = platform::OpenWithProgram(
        missing, QUrl("https://x.example/"), [&](const QString&) { reported = true; });
    ASSERT_TRUE(reason.has_value());
    // Only the start of the reason is checked, because the rest of the text is not fixed here.
    EXPECT_TRUE(reason->startsWith(missing + " could not be started")) << reason->toStdString();
    // Handling queued events gives any late callback its chance to run, so `reported` staying
    // false shows that a program which failed to start is reported only once.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

}  // namespace
