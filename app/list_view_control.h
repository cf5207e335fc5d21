#pragma once
// The file list over the window's list view: one top-level item per entry, its text in column 0.

#include "filelist/list_control.h"

class QTreeWidget;

namespace app {

class ListViewControl : public filelist::ListControl {
  public:
    explicit ListViewControl(QTreeWidget* view) : view_(view) {}

    int Count() const override;
    QString Text(int position) const override;
    void SetText(int position, const QString& text) override;
    // The first entry of an empty list becomes the selected one, as the platform list does.
    void Append(const QString& text) override;
    void Insert(int position, const QString& text) override;
    void Remove(int position) override;
    void Clear() override;
    int SelectedIndex() const override;
    void Select(int position) override;
    void EnsureVisible(int position) override;
    void SetFocus() override;

  private:
    void CheckPosition(int position, int last) const;

    QTreeWidget* view_;
};

}  // namespace app
