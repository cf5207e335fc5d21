#pragma once
// The sample pictures that travel with the program in the "Samples" folder beside it. The first
// start records their full paths, scrambled, under the key "Snapshot"; "Load Sample/Example Files"
// adds the recorded files that still exist to the file list and offers to open the folder.

#include <QByteArray>
#include <QString>

#include "filelist/list_control.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "settings/settings_store.h"

namespace app {

// The key of the scrambled sample record.
inline const QByteArray kSampleListKey = QByteArrayLiteral("lanterns");

// The question asked after loading the samples.
inline const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// Adds to each 8-bit code the code of the key character in turn; a sum above 255 loses 255, so
// the result holds codes 1 to 255 only. Throws error 5 for an empty key.
QByteArray ScrambleText(const QByteArray& text, const QByteArray& key);

// The inverse of ScrambleText for texts of codes 1 to 255: subtracts the key codes and adds 255
// to a difference below 1.
QByteArray UnscrambleText(const QByteArray& text, const QByteArray& key);

// The stored form of a plain record: the paths' bytes in UTF-8, scrambled, held one code per
// character so that the store gives back exactly the same codes. UTF-8 on every platform: the
// Windows code page cannot hold every name a profile folder may have.
QString ScrambledRecord(const QString& plain);

// The plain record of a stored form; the inverse of ScrambledRecord.
QString UnscrambledRecord(const QString& stored);

// Records every file of `programFolder` + "/Samples" under "Snapshot": the full paths in the
// order the folder listing gives them, joined by "|", scrambled. An empty or missing folder
// records an empty text.
void BuildSampleList(settings::SettingsStore& store, const QString& programFolder);

// Appends each recorded file that exists and is not yet listed (exact comparison) to `list`, then
// asks whether to open the "Samples" folder of the current `programFolder`, and asks the desktop
// to open it (the folder path in double quotes) on Yes; when the desktop cannot, says so and shows
// the path. Errors propagate to the caller.
void LoadSampleFiles(filelist::ListControl& list, settings::SettingsStore& store,
                     platform::Dialogs& dialogs, const QString& programFolder);

// The click of "Load Sample/Example Files" (PushButton7): LoadSampleFiles as its one guarded
// step, 100.
void LoadSamplesClick(filelist::ListControl& list, settings::SettingsStore& store,
                      platform::Dialogs& dialogs, platform::ErrorSink& errors,
                      const QString& programFolder);

}  // namespace app
