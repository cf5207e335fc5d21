/*
 * Keeps MemoryList's entries in a QStringList indexed from 0 behind 1-based positions, and keeps
 * its selection on the same entry as entries are inserted or removed.
 */
#include "filelist/list_control.h"

#include "platform/runtime_error.h"

namespace filelist {

// Accepts 1 to `last`; anything else, 0 included, throws platform::RuntimeError.
void MemoryList::CheckPosition(int position, int last) const {
    if (position < 1 || position > last) {
        throw platform::RuntimeError(35600, QStringLiteral("Index out of bounds"));
    }
}

QString MemoryList::Text(int position) const {
    CheckPosition(position, Count());
    return entries_[position - 1];
}

void MemoryList::SetText(int position, const QString& text) {
    CheckPosition(position, Count());
    entries_[position - 1] = text;
}

void MemoryList::Insert(int position, const QString& text) {
    // Count() + 1 is allowed, which appends.
    CheckPosition(position, Count() + 1);
    entries_.insert(position - 1, text);
    // A selection at or after the new entry moves down with its entry: selected 3, insert at 2,
    // selected becomes 4.
    if (selected_ >= position) {
        ++selected_;
    }
}

void MemoryList::Remove(int position) {
    CheckPosition(position, Count());
    entries_.removeAt(position - 1);
    // Removing the selected entry leaves nothing selected; a selection after it moves up one
    // place.
    if (selected_ == position) {
        selected_ = 0;
    } else if (selected_ > position) {
        --selected_;
    }
}

void MemoryList::Clear() {
    entries_.clear();
    selected_ = 0;
}

void MemoryList::Select(int position) {
    // 0 cannot be passed here to deselect; only Remove and Clear set the selection back to 0.
    CheckPosition(position, Count());
    selected_ = position;
}

}  // namespace filelist
