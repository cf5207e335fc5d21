/*
 * Implements the Dialogs interface with Qt Widgets: each call opens a modal Qt dialog over owner_,
 * converts the program's line breaks and empty titles on the way in, and returns native paths or
 * plain values on the way out. shellOpen turns the target into a URL and hands it to the
 * replaceable opener, and a failure reported at once and one reported later both reach the same
 * callback.
 */
#include "platform/qt_dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "platform/platform.h"

namespace platform {

namespace {
QString TitleOrDefault(const QString& title) {
    return title.isEmpty() ? ApplicationTitle() : title;
}
}  // namespace

QString DisplayText(const QString& text) {
    QString result = text;
    // CR LF is replaced first; replacing the lone CR first would turn each CR LF into two line
    // breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

int QtDialogs::messageBox(const QString& text, int style, const QString& title) {
    QMessageBox box(owner_);
    box.setWindowTitle(TitleOrDefault(title));
    box.setText(DisplayText(text));
    box.setTextFormat(Qt::PlainText);
    // Addresses, paths and error reports are there to be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Bits 0x70 choose the icon and bits 0xF the buttons; a style that names neither the
    // exclamation icon nor yes/no gets a plain OK box.
    if ((style & 0x70) == kExclamation) {
        box.setIcon(QMessageBox::Warning);
    }
    if ((style & 0xF) == kYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kAnswerOk;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& defaultAnswer,
                            const QString& title) {
    bool ok = false;
    const QString answer = QInputDialog::getText(owner_, TitleOrDefault(title), DisplayText(prompt),
                                                 QLineEdit::Normal, defaultAnswer, &ok);
    // A cancelled dialog gives an empty string, the same as an empty answer.
    return ok ? answer : QString();
}

OpenFilesResult QtDialogs::openFiles(const OpenFilesRequest& request) {
    OpenFilesResult result;
    const QStringList chosen =
        QFileDialog::getOpenFileNames(owner_, request.title, QString(), request.filter);
    for (const QString& path : chosen) {
        result.paths.append(NativePath(path));
    }
    return result;
}

std::optional<quint32> QtDialogs::chooseColor(quint32 initial, const QString& title) {
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(initial), owner_, title);
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    // rgb() returns 0xAARRGGBB with an opaque alpha, so pure red comes back as 0xFFFF0000.
    return chosen.rgb();
}

QString QtDialogs::browseForFolder(const QString& title, const QString& startFolder) {
    QString folder = QFileDialog::getExistingDirectory(owner_, title, startFolder);
    if (folder.isEmpty()) {
        return QString();
    }
    folder = NativePath(folder);
    // A root ("/", "C:\") keeps its separator.
    while (folder.endsWith(kSeparator) && !QDir(folder).isRoot()) {
        folder.chop(1);
    }
    return folder;
}

QUrl ShellOpenUrl(const QString& target) {
    QString unquoted = target.trimmed();
    if (unquoted.size() >= 2 && unquoted.startsWith(QLatin1Char('"')) &&
        unquoted.endsWith(QLatin1Char('"'))) {
        // A quoted "/tmp/a b" becomes /tmp/a b; a single quote character stays, since two are
        // needed.
        unquoted = unquoted.mid(1, unquoted.size() - 2);
    }
    return unquoted.contains(QStringLiteral("://")) ? QUrl(unquoted)
                                                    : QUrl::fromLocalFile(unquoted);
}

bool QtDialogs::shellOpen(const QString& target, std::function<void(const QString&)> failed) {
    const OpenerEnded ended = [failed](const QString& failure) {
        if (!failure.isEmpty() && failed) {
            failed(failure);
        }
    };
    // An opener returns a reason when it fails at once; a later failure arrives through ended,
    // which drops an empty reason.
    if (const std::optional<QString> reason = opener_(ShellOpenUrl(target), ended)) {
        ended(*reason);
        return false;
    }
    return true;
}

}  // namespace platform
