/*
 * Adapts a QTreeWidget to filelist::ListControl with 1-based positions, where position p is
 * top-level item p − 1. Every positional call checks its position first and throws
 * platform::RuntimeError 35600 when it is out of range.
 */
#include "app/list_view_control.h"

#include <QTreeWidget>

#include "platform/runtime_error.h"

namespace app {

void ListViewControl::CheckPosition(int position, int last) const {
    // Insert passes Count() + 1 as last so that it can append; all other calls pass Count(). On an
    // empty list, therefore, only an insert at position 1 passes the check.
    if (position < 1 || position > last) {
        throw platform::RuntimeError(35600, QStringLiteral("Index out of bounds"));
    }
}

int ListViewControl::Count() const {
    return view_->topLevelItemCount();
}

QString ListViewControl::Text(int position) const {
    CheckPosition(position, Count());
    return view_->topLevelItem(position - 1)->text(0);
}

void ListViewControl::SetText(int position, const QString& text) {
    CheckPosition(position, Count());
    view_->topLevelItem(position - 1)->setText(0, text);
}

void ListViewControl::Append(const QString& text) {
    Insert(Count() + 1, text);
}

void ListViewControl::Insert(int position, const QString& text) {
    CheckPosition(position, Count() + 1);
    const bool wasEmpty = Count() == 0;
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    view_->insertTopLevelItem(position - 1, item);
    // Only an insert into an empty list changes the current item; later inserts keep the existing
    // selection.
    if (wasEmpty) {
        view_->setCurrentItem(item);
    }
}

void ListViewControl::Remove(int position) {
    CheckPosition(position, Count());
    delete view_->takeTopLevelItem(position - 1);
}

void ListViewControl::Clear() {
    view_->clear();
}

int ListViewControl::SelectedIndex() const {
    const QList<QTreeWidgetItem*> selected = view_->selectedItems();
    if (selected.isEmpty()) {
        return 0;
    }
    // Returns 0 when nothing is selected; otherwise the 1-based position of the first selected
    // item, so the third row gives 3.
    return view_->indexOfTopLevelItem(selected.first()) + 1;
}

void ListViewControl::Select(int position) {
    CheckPosition(position, Count());
    view_->setCurrentItem(view_->topLevelItem(position - 1));
}

void ListViewControl::EnsureVisible(int position) {
    CheckPosition(position, Count());
    view_->scrollToItem(view_->topLevelItem(position - 1));
}

void ListViewControl::SetFocus() {
    view_->setFocus(Qt::OtherFocusReason);
}

}  // namespace app
