/*
 * Formats the step-failure report and runs each step under a catch. A failure is counted and sent
 * to the sink once, and the return value lets the caller decide whether to go on.
 */
#include "platform/error_report.h"

#include <exception>
#include <new>

#include "platform/runtime_error.h"

#ifndef BRINDLEMARK_SUPPORT_EMAIL
#define BRINDLEMARK_SUPPORT_EMAIL "support@brindlemark.example"
#endif

namespace platform {

QString SupportEmail() {
    return QStringLiteral(BRINDLEMARK_SUPPORT_EMAIL);
}

QString ErrorReportText(const QString& description, const QString& location, int step) {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(step) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + SupportEmail();
}

void DialogErrorSink::report(const QString& message) {
    dialogs_.messageBox(message, kOkOnly | kExclamation, QStringLiteral("Application Error"));
}

// Only RuntimeError, std::bad_alloc and other std::exception types are caught; bad_alloc comes
// before the generic handler, which would otherwise take it.
bool ErrorReport::step(int number, const std::function<void()>& body) {
    QString description;
    try {
        body();
        return true;
    } catch (const RuntimeError& e) {
        description = e.description();
    } catch (const std::bad_alloc&) {
        description = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    ++failures_;
    sink_.report(ErrorReportText(description, location_, number));
    return false;
}

bool ErrorReport::test(int number, const std::function<bool()>& condition) {
    bool result = true;
    step(number, [&] { result = condition(); });
    return result;
}

}  // namespace platform
