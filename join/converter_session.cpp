/*
 * Drives one converter kept running in batch mode for a whole job. Each request goes down its
 * input as length-prefixed arguments, and each answer comes back as a line: "ok", "ok <fields>" or
 * "error <reason>". Requests posted ahead wait in posted_ in the order they were sent. A later
 * request first awaits every earlier answer, because answers arrive in that same order. busy_
 * marks a wait during which events run, so that code called from those events cannot send or close
 * input in the middle of an exchange.
 */
#include "join/converter_session.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "join/converter.h"
#include "platform/runtime_error.h"

using platform::RuntimeError;

namespace join {

namespace {

// The converter's request form: each argument as "<length>:<bytes>,", then a newline.
QByteArray EncodeRequest(const QStringList& arguments) {
    // For example, {"-info", "a.gif"} gives "5:-info,5:a.gif,\n". Each length counts the encoded
    // bytes, so a comma or newline inside a path stays within its argument.
    QByteArray request;
    for (const QString& argument : arguments) {
        const QByteArray bytes = QFile::encodeName(argument);
        request += QByteArray::number(bytes.size()) + ':' + bytes + ',';
    }
    return request + '\n';
}

// Always throws, so callers need no return value after calling it.
[[noreturn]] void NotUnderstood(const QString& shownPath) {
    throw RuntimeError(
        platform::kPathFileAccessError,
        QStringLiteral("The converter gave an answer this program does not understand: %1")
            .arg(shownPath));
}

}  // namespace

QStringList InfoArguments(const QString& input) {
    return {QStringLiteral("-info"), input};
}

PictureHeader ParsePictureHeader(const QByteArray& fields, const QString& shownPath) {
    PictureHeader header;
    // One bit per required key: kind 1, width 2, height 4, frames 8, bytes 16. plays and delays
    // are optional and keep their defaults.
    int found = 0;
    for (const QByteArray& field : fields.split(' ')) {
        const qsizetype equals = field.indexOf('=');
        // A field with no '=' (-1) or an empty key (0) is rejected, and so is the empty field that
        // a doubled or trailing blank produces.
        if (equals <= 0) {
            NotUnderstood(shownPath);
        }
        const QByteArray key = field.left(equals);
        const QByteArray value = field.mid(equals + 1);
        bool ok = true;
        if (key == "kind") {
            header.kind = QString::fromLatin1(value);
            // kind must not be empty, and each number must parse in full.
            ok = !value.isEmpty();
            found |= 1;
        } else if (key == "width") {
            header.width = value.toInt(&ok);
            found |= 2;
        } else if (key == "height") {
            header.height = value.toInt(&ok);
            found |= 4;
        } else if (key == "frames") {
            header.frames = value.toInt(&ok);
            found |= 8;
        } else if (key == "bytes") {
            header.bytes = value.toLongLong(&ok);
            found |= 16;
        } else if (key == "plays") {
            header.plays = value.toInt(&ok);
        } else if (key == "delays") {
            // "10,10,0" appends three delays; the first one that does not parse ends the loop, and
            // the check below then throws.
            for (const QByteArray& delay : value.split(',')) {
                header.delays.append(delay.toInt(&ok));
                if (!ok) {
                    break;
                }
            }
        }
        // Other keys are fields of later converters, not needed here.
        if (!ok) {
            NotUnderstood(shownPath);
        }
    }
    // A missing key leaves its bit clear, e.g. no "bytes" gives 15. A repeated key just overwrites
    // the earlier value.
    if (found != 31) {
        NotUnderstood(shownPath);
    }
    return header;
}

ConverterSession::ConverterSession(QString converter, QString folder)
    : converter_(std::move(converter)), folder_(std::move(folder)) {}

ConverterSession::~ConverterSession() = default;

bool ConverterSession::Convert(const QStringList& arguments, const QString& shownPath,
                               const std::function<bool()>& cancelRequested) {
    // Request answers none only when cancelled. Both "ok" and "ok <fields>" count as done, and
    // only then is the output file checked.
    if (!Request(arguments, shownPath, cancelRequested)) {
        return false;
    }
    CheckConverterOutput(arguments, shownPath);
    return true;
}

std::optional<PictureHeader> ConverterSession::Info(const QString& path, const QString& shownPath,
                                                    const std::function<bool()>& cancelRequested) {
    const std::optional<QByteArray> fields =
        Request(InfoArguments(path), shownPath, cancelRequested);
    if (!fields) {
        return std::nullopt;
    }
    return ParsePictureHeader(*fields, shownPath);
}

void ConverterSession::NoMoreRequests() {
    // While a wait is under way, input is left open. inputClosed_ then stays false and the
    // converter keeps running.
    if (!busy_) {
        process_.CloseInput();
        inputClosed_ = true;
    }
}

void ConverterSession::Post(const QStringList& arguments) {
    // When the write fails, nothing is recorded, and the later Convert sends the request itself.
    if (busy_ || inputClosed_ || !process_.Running()) {
        return;
    }
    if (process_.Post(EncodeRequest(arguments))) {
        posted_.push_back({arguments, std::nullopt});
    }
}

bool ConverterSession::CollectPosted(const QStringList* arguments,
                                     const std::function<bool()>& cancelRequested) {
    // Entries that already have an answer are passed over. Each unanswered one is awaited in turn
    // until the one with `arguments` is reached.
    for (Posted& posted : posted_) {
        if (!posted.exchange) {
            busy_ = true;
            posted.exchange = process_.Await(cancelRequested);
            busy_ = false;
            if (posted.exchange->status == platform::Exchange::Status::Cancelled) {
                posted_.clear();
                return false;
            }
            // The exchange that ended stays stored, so the request that asked for it reports the
            // stop.
            if (posted.exchange->status == platform::Exchange::Status::Ended) {
                // What was posted after it died with it; those are sent again when asked for.
                std::erase_if(posted_, [](const Posted& p) { return !p.exchange; });
                return true;
            }
        }
        if (arguments && posted.arguments == *arguments) {
            return true;
        }
    }
    return true;
}

void ConverterSession::ForgetPosted() {
    // An answer still to come would be taken for the next request's.
    if (std::any_of(posted_.begin(), posted_.end(), [](const Posted& p) { return !p.exchange; })) {
        process_.Stop();
    }
    posted_.clear();
}

std::optional<QByteArray> ConverterSession::Request(const QStringList& arguments,
                                                    const QString& shownPath,
                                                    const std::function<bool()>& cancelRequested) {
    // A request made from an event handler while another waits would read that request's answer.
    if (busy_) {
        throw std::logic_error("ConverterSession: a request while another one waits");
    }
    // Cancelled before anything is sent: the requests posted ahead are dropped as well.
    if (cancelRequested && cancelRequested()) {
        ForgetPosted();
        return std::nullopt;
    }
    // Answers come in the order of the requests: those posted before this one are taken first,
    // and kept for the Convert that asks for them.
    const auto isThis = [&](const Posted& p) { return p.arguments == arguments; };
    const bool wasPosted = std::any_of(posted_.begin(), posted_.end(), isThis);
    // A request that was not posted is answered after all posted ones, so every one of them is
    // collected first.
    if (!CollectPosted(wasPosted ? &arguments : nullptr, cancelRequested)) {
        return std::nullopt;
    }
    std::optional<platform::Exchange> taken;
    // When the same arguments were posted twice, the earliest entry is taken.
    const auto at = std::find_if(posted_.begin(), posted_.end(), isThis);
    if (at != posted_.end()) {
        taken = std::move(at->exchange);
        posted_.erase(at);
    }
    if (!taken) {
        // A converter whose input is closed takes no more requests, so it is stopped and a fresh
        // one is started below.
        if (inputClosed_) {
            process_.Stop();  // it has answered everything and ends, or has ended, by itself
            inputClosed_ = false;
        }
        if (!process_.Running()) {
            // Every request still posted has its answer by now: a fresh converter owes none.
            const int startError = process_.Start(converter_, {QStringLiteral("-batch")}, folder_);
            if (startError != 0) {
                throw ConverterNotStartedError(converter_, startError);
            }
            ++starts_;
        }
        busy_ = true;
        taken = process_.Send(EncodeRequest(arguments), cancelRequested);
        busy_ = false;
        if (taken->status == platform::Exchange::Status::Cancelled) {
            posted_.clear();
        }
    }
    const platform::Exchange& exchange = *taken;
    switch (exchange.status) {
        case platform::Exchange::Status::Cancelled:
            return std::nullopt;
        case platform::Exchange::Status::Ended:
            // An answer marked overlong is reported as not understood rather than as a stop.
            if (exchange.overlong) {
                NotUnderstood(shownPath);
            }
            // "signal N" when it crashed, "exit status N" otherwise.
            throw RuntimeError(platform::kPathFileAccessError,
                               QStringLiteral("The converter stopped unexpectedly (%1 %2): %3")
                                   .arg(exchange.crashed ? QStringLiteral("signal")
                                                         : QStringLiteral("exit status"))
                                   .arg(exchange.exitCode)
                                   .arg(shownPath));
        case platform::Exchange::Status::Answered:
            break;
    }
    const QByteArray& answer = exchange.answer;
    // "ok" gives empty fields; "ok kind=gif width=3 ..." gives "kind=gif width=3 ...".
    if (answer == "ok") {
        return QByteArray();
    }
    if (answer.startsWith("ok ")) {
        return answer.mid(3);
    }
    if (answer.startsWith("error ")) {
        // The text after "error " is the converter's reason line. Exit status 1 is shown only when
        // that line gives no reason.
        throw ConverterFailure(answer.mid(6), arguments, shownPath, 1);
    }
    // Whatever else came, the two sides no longer agree on where an answer starts.
    posted_.clear();
    process_.Stop();
    NotUnderstood(shownPath);
}

}  // namespace join
