/*
 * Records the paths of the files in the Samples folder beside the program as one scrambled
 * settings value, and later turns that value back into list entries. BuildSampleList joins the
 * full paths with '|' and passes them through ScrambledRecord. LoadSampleFiles reverses this with
 * UnscrambledRecord, splits on '|' and appends the entries, so the separator and the key must
 * match between the two. The scrambling adds key bytes in turn to the UTF-8 bytes of the text, and
 * the result is held one byte per Latin-1 character.
 */
#include "app/sample_files.h"

#include <QFile>

#include "filelist/file_list.h"
#include "filelist/folder_services.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "settings/setting_keys.h"

namespace app {

namespace {

const QString kSamplesFolder = QStringLiteral("Samples");
const QChar kRecordSeparator = QLatin1Char('|');

// Both loops take key positions modulo the key's length, so an empty key is refused before any
// division by zero.
void RequireKey(const QByteArray& key) {
    if (key.isEmpty()) {
        throw platform::RuntimeError(platform::kInvalidProcedureCall,
                                     QStringLiteral("Invalid procedure call or argument"));
    }
}

QString SamplesFolder(const QString& programFolder) {
    return programFolder + platform::kSeparator + kSamplesFolder;
}

}  // namespace

QByteArray ScrambleText(const QByteArray& text, const QByteArray& key) {
    RequireKey(key);
    QByteArray result(text.size(), Qt::Uninitialized);
    qsizetype keyPosition = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // As a worked example, a text byte 200 with a key byte 100 sums to 300, which loses 255
        // and is stored as 45. UnscrambleText takes 45 - 100 = -55, adds 255 and gets back 200.
        int code =
            static_cast<unsigned char>(text[i]) + static_cast<unsigned char>(key[keyPosition]);
        // The key repeats. With a three-byte key, the fourth text byte uses the first key byte
        // again.
        keyPosition = (keyPosition + 1) % key.size();
        if (code > 255) {
            code -= 255;
        }
        result[i] = static_cast<char>(code);
    }
    return result;
}

QByteArray UnscrambleText(const QByteArray& text, const QByteArray& key) {
    RequireKey(key);
    QByteArray result(text.size(), Qt::Uninitialized);
    qsizetype keyPosition = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        int code =
            static_cast<unsigned char>(text[i]) - static_cast<unsigned char>(key[keyPosition]);
        if (code < 1) {
            code += 255;
        }
        result[i] = static_cast<char>(code);
        keyPosition = (keyPosition + 1) % key.size();
    }
    return result;
}

QString ScrambledRecord(const QString& plain) {
    // Latin-1 maps each byte 0 to 255 to exactly one character, so the toLatin1 in
    // UnscrambledRecord recovers the same bytes.
    return QString::fromLatin1(ScrambleText(plain.toUtf8(), kSampleListKey));
}

QString UnscrambledRecord(const QString& stored) {
    return QString::fromUtf8(UnscrambleText(stored.toLatin1(), kSampleListKey));
}

void BuildSampleList(settings::SettingsStore& store, const QString& programFolder) {
    const QString folder = SamplesFolder(programFolder);
    QStringList paths;
    // A missing folder lists nothing rather than failing: the samples are optional.
    const QStringList names = platform::IsDirectory(folder)
                                  ? filelist::GetFolderFiles(folder, QStringLiteral("*.*"))
                                  : QStringList();
    for (const QString& name : names) {
        paths.append(folder + platform::kSeparator + name);
    }
    // With no files the joined text is empty, and scrambling an empty text gives an empty stored
    // value.
    settings::WriteKey(store, settings::kSampleRecordKey,
                       ScrambledRecord(paths.join(kRecordSeparator)));
}

void LoadSampleFiles(filelist::ListControl& list, settings::SettingsStore& store,
                     platform::Dialogs& dialogs, const QString& programFolder) {
    const QString plain = UnscrambledRecord(settings::ReadKey(store, settings::kSampleRecordKey));
    if (!plain.isEmpty()) {
        for (const QString& entry : plain.split(kRecordSeparator)) {
            // Recorded files removed since the record was made are skipped, and so are files
            // already in the list.
            if (platform::PathExists(entry) && !filelist::IsInList(list, entry)) {
                list.Append(entry);
            }
        }
    }
    // The question is asked even when no entry was appended.
    if (dialogs.messageBox(kOpenSamplesQuestion, platform::kYesNo) == platform::kAnswerYes) {
        const QChar quote = QLatin1Char('"');
        const QString folder = SamplesFolder(programFolder) + platform::kSeparator;
        // The failure callback reports the folder path with the reason the desktop gave.
        dialogs.shellOpen(quote + folder + quote, [&dialogs, folder](const QString& reason) {
            platform::ShowShellOpenFailure(dialogs, folder, true, reason);
        });
    }
}

void LoadSamplesClick(filelist::ListControl& list, settings::SettingsStore& store,
                      platform::Dialogs& dialogs, platform::ErrorSink& errors,
                      const QString& programFolder) {
    platform::ErrorReport report(errors,
                                 QStringLiteral("in Corvex2021/08/31.Form1.PushButton7_Click "));
    // Any error thrown while loading goes to the report under step 100 instead of leaving the
    // click handler.
    report.step(100, [&] { LoadSampleFiles(list, store, dialogs, programFolder); });
}

}  // namespace app
