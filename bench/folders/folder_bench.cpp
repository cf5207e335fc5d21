// Times the folder add over a generated tree: listing the tree and appending the files that match
// "gif", with the program's own code, into a list held in memory. Also times plain appends at the
// start and at the end of a long list, in memory and in the window's list view, to show that
// appending does not slow down as the list grows.
//
// usage: folder_bench TREE

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

#ifdef BENCH_WINDOW_LIST
#include <QTreeWidget>

#include "app/list_view_control.h"
#endif

#include "filelist/add_folder.h"
#include "filelist/list_control.h"
#include "platform/error_report.h"
#include "platform/platform.h"
#include "platform/scripted_dialogs.h"
#include "settings/memory_store.h"

namespace {

class Pointer : public filelist::WindowPointer {
  public:
    int MousePointer() const override { return pointer_; }
    void SetMousePointer(int pointer) override { pointer_ = pointer; }

  private:
    int pointer_ = 0;
};

class PrintSink : public platform::ErrorSink {
  public:
    void report(const QString& message) override {
        std::fprintf(stderr, "report: %s\n", qPrintable(message));
    }
};

// A list in memory that notes the time of every 1,000th append.
class TimedList : public filelist::MemoryList {
  public:
    void Append(const QString& text) override {
        MemoryList::Append(text);
        if (Count() % 1000 == 0) {
            marks.append(clock.nsecsElapsed());
        }
    }
    QElapsedTimer clock;
    QList<qint64> marks;
};

double Milliseconds(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

struct AppendTimes {
    double first;  // ms per 1,000 appends, averaged over the first 10,000
    double last;   // the same over the last 10,000
};

AppendTimes TimeAppends(filelist::ListControl& list, const QString& text,
                        const std::function<void()>& between = {}) {
    QElapsedTimer timer;
    qint64 first = 0;
    qint64 last = 0;
    for (int block = 0; block < 100; ++block) {
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            list.Append(text);
        }
        const qint64 ns = timer.nsecsElapsed();
        if (between) {
            between();
        }
        first += block < 10 ? ns : 0;
        last += block >= 90 ? ns : 0;
    }
    return {Milliseconds(first) / 10, Milliseconds(last) / 10};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: folder_bench TREE\n");
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);

    settings::MemoryStore settings;
    platform::ScriptedDialogs dialogs;
    dialogs.inputAnswers.enqueue(QStringLiteral("gif"));
    dialogs.folderAnswers.enqueue(tree);
    PrintSink errors;
    Pointer pointer;
    TimedList list;

    QElapsedTimer timer;
    timer.start();
    list.clock.start();
    filelist::AddAllFilesInFolder(list, settings, dialogs, errors, pointer);
    const qint64 addNs = timer.nsecsElapsed();

    std::printf("folder add: %d entries in %.1f ms\n", list.Count(), Milliseconds(addNs));
    if (list.marks.size() >= 2) {
        // Time between the first and second 1,000 entries, and between the last two marks.
        const qint64 first = list.marks[1] - list.marks[0];
        const qint64 last = list.marks.last() - list.marks[list.marks.size() - 2];
        std::printf("folder add, per 1,000 entries: %.2f ms after 1,000, %.2f ms after %d,000\n",
                    Milliseconds(first), Milliseconds(last),
                    static_cast<int>(list.marks.size() - 1));
    }

    // Plain appends: the average time per 1,000 over the first and the last 10,000 of 100,000.
    filelist::MemoryList plain;
    const QString text = tree + QStringLiteral("/folder 0001/picture 000001.gif");
    AppendTimes memory = TimeAppends(plain, text);
    std::printf(
        "memory list appends, per 1,000: %.3f ms over the first 10,000, %.3f ms over the "
        "last 10,000 of 100,000\n",
        memory.first, memory.last);
#ifdef BENCH_WINDOW_LIST
    // The same with the window's list view, letting events run after every 1,000 as a folder add
    // does while it lists.
    QTreeWidget view;
    view.resize(456, 169);
    view.show();
    app::ListViewControl window(&view);
    AppendTimes shown = TimeAppends(window, text, [] { platform::DoEvents(); });
    std::printf(
        "window list appends, per 1,000: %.3f ms over the first 10,000, %.3f ms over the "
        "last 10,000 of 100,000\n",
        shown.first, shown.last);
#endif
    std::printf("add_ms %.1f\n", Milliseconds(addNs));
    return 0;
}
