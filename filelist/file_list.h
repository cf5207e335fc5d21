#pragma once
// The file list: the ordered input files of a join, held by a ListControl (the window's list view
// or a MemoryList). Entries are plain path texts; positions are 1-based. The editing commands take
// `busy`, the window's explicit state of a running job or folder add, and do nothing while it is
// set.

#include <QString>

#include "filelist/list_control.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"

namespace filelist {

// Collapses doubled separators in one left-to-right pass (two become one, three two, four two).
// A path that begins with two or more separators (a network-style path) comes back with exactly
// two leading separators; one that begins with a single separator keeps it.
QString NormalizePath(const QString& path);

// True when the text of at least one entry equals `text` exactly (case-sensitive).
bool IsInList(const ListControl& list, const QString& text);

// Removes the selected entry (double-click or the Delete key). Does nothing while busy, on an empty
// list or when no existing entry is selected. Reports nothing.
void RemoveSelected(ListControl& list, bool busy);

// Move Up (PushButton3): the selected entry swaps places with the one above it and stays selected;
// on the first entry only the focus moves to the list. Failing steps go to `errors`.
void MoveUp(ListControl& list, bool busy, platform::ErrorSink& errors);

// Move Down (PushButton5): the mirror of MoveUp.
void MoveDown(ListControl& list, bool busy, platform::ErrorSink& errors);

// Clear List (PushButton6): removes every entry unless busy.
void ClearList(ListControl& list, bool busy, platform::ErrorSink& errors);

// Longest text the open dialog's result may have: the folder and the names, separated by NUL.
inline constexpr int kOpenDialogBufferLength = 30000;

// "Add GIF File(s)" (PushButton1): opens the multi-selection file dialog and appends the chosen
// files in the order returned. One file is appended as returned; several are appended as
// NormalizePath(folder + separator + name). A selection whose text would not fit the dialog's
// buffer adds nothing and shows the "too many files" message.
void AddFilesByDialog(ListControl& list, platform::Dialogs& dialogs, platform::ErrorSink& errors);

}  // namespace filelist
