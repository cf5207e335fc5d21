#pragma once
// The standard error report: every guarded procedure runs its steps through one ErrorReport, which
// shows a failing step's error with the procedure's location text and step number, then lets the
// procedure go on with its next step.

#include <QString>
#include <functional>

#include "platform/dialogs.h"

namespace platform {

// Where error reports go. The window shows them in a message box; the batch tool prints them.
class ErrorSink {
  public:
    virtual ~ErrorSink() = default;
    virtual void report(const QString& message) = 0;
};

// Shows reports through Dialogs: OK button, exclamation icon, titled "Application Error".
class DialogErrorSink : public ErrorSink {
  public:
    explicit DialogErrorSink(Dialogs& dialogs) : dialogs_(dialogs) {}
    void report(const QString& message) override;

  private:
    Dialogs& dialogs_;
};

// The support address named in every report (a build setting).
QString SupportEmail();

// Builds the report text: description, CR LF, location, "at line ", step, two CR, support line.
QString ErrorReportText(const QString& description, const QString& location, int step);

class ErrorReport {
  public:
    // `location` is the procedure's location text, ending in one blank.
    ErrorReport(ErrorSink& sink, QString location) : sink_(sink), location_(std::move(location)) {}

    // Runs one step. Returns true when it succeeded; a failure is reported once and false returned.
    bool step(int number, const std::function<void()>& body);

    // Runs a step that tests a condition. A failing test counts as true, so the caller goes on with
    // the step the test guards.
    bool test(int number, const std::function<bool()>& condition);

    // Runs a step that computes a value; a failure is reported and `fallback` returned.
    template <typename T>
    T value(int number, const std::function<T()>& body, T fallback) {
        T result = fallback;
        step(number, [&] { result = body(); });
        return result;
    }

    // How many steps of this procedure have failed so far.
    int failures() const { return failures_; }

  private:
    ErrorSink& sink_;
    QString location_;
    int failures_ = 0;
};

}  // namespace platform
