/*
 * Tests for platform::ErrorReport, which runs numbered steps and turns an exception in one into a
 * single dialog through DialogErrorSink while later steps go on. step returns false when its body
 * threw. test returns true when its check threw. value<T> returns the given fallback when its body
 * threw. Dialog text, style and title are read back from ScriptedDialogs.
 */
#include <gtest/gtest.h>

#include "platform/error_report.h"
#include "platform/runtime_error.h"
#include "platform/scripted_dialogs.h"

using platform::ErrorReport;
using platform::RuntimeError;

namespace {

// The trailing space lets "at line N" follow the location directly in the message.
const QString kLocation = QStringLiteral("in Corvex2021/08/31.modJoinImages.JoinImages ");

TEST(ErrorReport, FailingStepShowsTheStandardMessageAndGoesOn) {
    platform::ScriptedDialogs dialogs;
    platform::DialogErrorSink sink(dialogs);
    ErrorReport report(sink, kLocation);

    int ran = 0;
    EXPECT_TRUE(report.step(100, [&] { ++ran; }));
    EXPECT_FALSE(
        report.step(102, [] { throw RuntimeError(53, QStringLiteral("File not found")); }));
    EXPECT_TRUE(report.step(104, [&] { ++ran; }));

    EXPECT_EQ(ran, 2);
    EXPECT_EQ(report.failures(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message is the error text, "\r\n", the location with the step's line number, "\r\r",
    // then the support request.
    EXPECT_EQ(dialogs.messages[0].text,
              "File not found\r\nin Corvex2021/08/31.modJoinImages.JoinImages at line 102\r\r"
              "Please email screenshot of this message to " +
                  platform::SupportEmail());
    EXPECT_EQ(dialogs.messages[0].style, 48);
    EXPECT_EQ(dialogs.messages[0].title, "Application Error");
}

TEST(ErrorReport, FailingTestCountsAsTrue) {
    platform::ScriptedDialogs dialogs;
    platform::DialogErrorSink sink(dialogs);
    ErrorReport report(sink, kLocation);

    // A check that returns false is not a failure and shows no dialog; only the throwing check at
    // 106 does.
    EXPECT_FALSE(report.test(104, [] { return false; }));
    EXPECT_TRUE(
        report.test(106, []() -> bool { throw RuntimeError(6, QStringLiteral("Overflow")); }));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(report.value<int>(
                  108, [] { return 7; }, 0),
              7);
    // A std::runtime_error is caught like a RuntimeError, and its what() text starts the message.
    EXPECT_EQ(report.value<int>(
                  110, []() -> int { throw std::runtime_error("boom"); }, -1),
              -1);
    EXPECT_TRUE(dialogs.messages.last().text.startsWith("boom\r\n"));
}

}  // namespace
