#pragma once
// Dialogs that answer from queues and record what was shown: for tests and scripted runs.

#include <QList>
#include <QQueue>
#include <functional>

#include "platform/dialogs.h"

namespace platform {

class ScriptedDialogs : public Dialogs {
  public:
    struct Shown {
        QString text;
        int style;
        QString title;  // the title as displayed: the application title when none was named
    };

    // Queued answers; when a queue is empty the dialog behaves as if dismissed (OK / No / cancel).
    QQueue<int> messageAnswers;
    QQueue<QString> inputAnswers;
    QQueue<OpenFilesResult> openFilesAnswers;
    QQueue<QString> folderAnswers;

    // What was asked or shown, in order.
    QList<Shown> messages;
    QList<QString> inputPrompts;
    QList<QString> inputDefaults;
    QList<OpenFilesRequest> openFilesRequests;
    QList<QPair<QString, QString>> folderRequests;  // title, start folder
    QStringList opened;

    // Called after a message is recorded and before it returns: lets a test act while a modal box
    // would be showing.
    std::function<void(const Shown&)> onMessage;

    int messageBox(const QString& text, int style, const QString& title = {}) override {
        Shown shown{text, style, title.isEmpty() ? ApplicationTitle() : title};
        messages.append(shown);
        if (onMessage) {
            onMessage(shown);
        }
        if (!messageAnswers.isEmpty()) {
            return messageAnswers.dequeue();
        }
        return (style & 0xF) == kYesNo ? kAnswerNo : kAnswerOk;
    }

    QString inputBox(const QString& prompt, const QString& defaultAnswer,
                     const QString& = {}) override {
        inputPrompts.append(prompt);
        inputDefaults.append(defaultAnswer);
        return inputAnswers.isEmpty() ? QString() : inputAnswers.dequeue();
    }

    OpenFilesResult openFiles(const OpenFilesRequest& request) override {
        openFilesRequests.append(request);
        return openFilesAnswers.isEmpty() ? OpenFilesResult{} : openFilesAnswers.dequeue();
    }

    QString browseForFolder(const QString& title, const QString& startFolder) override {
        folderRequests.append({title, startFolder});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }

    // Each queued reason makes one request fail at once with that reason.
    QQueue<QString> openFailures;

    bool shellOpen(const QString& target,
                   std::function<void(const QString&)> failed = {}) override {
        opened.append(target);
        if (openFailures.isEmpty()) {
            return true;
        }
        const QString reason = openFailures.dequeue();
        if (failed) {
            failed(reason);
        }
        return false;
    }

    // Texts of the messages shown so far.
    QStringList messageTexts() const {
        QStringList texts;
        for (const Shown& m : messages) {
            texts.append(m.text);
        }
        return texts;
    }
};

}  // namespace platform
