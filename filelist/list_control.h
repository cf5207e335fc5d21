#pragma once
// The operations the file-list logic needs of a list: the window's list view implements them, and
// MemoryList holds entries for tests and the batch tool. Positions are 1-based, 1 to Count().

#include <QString>
#include <QStringList>

namespace filelist {

class ListControl {
  public:
    virtual ~ListControl() = default;

    virtual int Count() const = 0;
    // Text of the entry at `position`; throws platform::RuntimeError when there is none.
    virtual QString Text(int position) const = 0;
    virtual void SetText(int position, const QString& text) = 0;
    // Adds an entry at the end.
    virtual void Append(const QString& text) = 0;
    // Adds an entry that takes `position`; the entry there and all later ones move down one place.
    virtual void Insert(int position, const QString& text) = 0;
    virtual void Remove(int position) = 0;
    virtual void Clear() = 0;
    // Position of the selected entry, 0 when none is selected.
    virtual int SelectedIndex() const = 0;
    virtual void Select(int position) = 0;
    virtual void EnsureVisible(int position) = 0;
    virtual void SetFocus() = 0;
};

// A list held in memory.
class MemoryList : public ListControl {
  public:
    MemoryList() = default;
    explicit MemoryList(QStringList entries) : entries_(std::move(entries)) {}

    int Count() const override { return static_cast<int>(entries_.size()); }
    QString Text(int position) const override;
    void SetText(int position, const QString& text) override;
    void Append(const QString& text) override { entries_.append(text); }
    void Insert(int position, const QString& text) override;
    void Remove(int position) override;
    void Clear() override;
    int SelectedIndex() const override { return selected_; }
    void Select(int position) override;
    void EnsureVisible(int position) override { lastEnsuredVisible = position; }
    void SetFocus() override { ++focusRequests; }

    const QStringList& entries() const { return entries_; }

    int lastEnsuredVisible = 0;
    int focusRequests = 0;

  private:
    void CheckPosition(int position, int last) const;

    QStringList entries_;
    int selected_ = 0;
};

}  // namespace filelist
