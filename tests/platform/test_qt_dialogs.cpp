#include "platform/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace {

// Acts on the modal dialog once it is showing.
void whenModalShows(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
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
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }
    void SetUp() override { platform::SetApplicationTitleText(QStringLiteral("Brindlemark")); }

    static inline int argc = 1;
    static inline char name[6] = "tests";
    static inline char* argv[2] = {name, nullptr};
    static inline QApplication* application = nullptr;
    platform::QtDialogs dialogs;
};

TEST(DisplayText, CarriageReturnsBecomeLineBreaks) {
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
        box->button(QMessageBox::Ok)->click();
    });
    const int answer = dialogs.messageBox("Path not found\r\nin X at line 104\r\rPlease",
                                          platform::kOkOnly | platform::kExclamation,
                                          QStringLiteral("Application Error"));
    EXPECT_EQ(answer, platform::kAnswerOk);
    EXPECT_EQ(title, QStringLiteral("Application Error"));
    EXPECT_EQ(text, QStringLiteral("Path not found\nin X at line 104\n\nPlease"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, QStringList{"Ok"});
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
        whenModalShows([button = button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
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
    EXPECT_EQ(
        dialogs.inputBox(QStringLiteral("Extension?\r\rExample: *.gif"), QStringLiteral("*.gif")),
        QStringLiteral("*.png"));
    EXPECT_EQ(prompt, QStringLiteral("Extension?\n\nExample: *.gif"));

    whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(dialogs.inputBox(QStringLiteral("Extension?"), QStringLiteral("*.gif")), QString());
}

}  // namespace
