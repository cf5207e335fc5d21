// The preview's update latency for a list of GIFs: the time from a change (the list given, its
// order reversed, the direction switched, a reduction set, one entry removed) to the model's
// Updated signal, with Qt's image readers. The first update decodes every picture; the later ones
// find them in the model's cache, as the window's updates do. Prints one line per change.
//
// usage: preview_bench FOLDER   (the *.gif files in FOLDER, in name order)

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/preview_model.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview_bench FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QStringList entries;
    for (const QString& name :
         folder.entryList({QStringLiteral("*.gif")}, QDir::Files, QDir::Name)) {
        entries.append(folder.filePath(name));
    }
    app::PreviewModel model(std::make_shared<app::QtPreviewDecoder>());
    QSignalSpy updated(&model, &app::PreviewModel::Updated);
    join::JoinOptions options;
    QStringList reversed = entries;
    std::reverse(reversed.begin(), reversed.end());
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"list given (cold: every picture decoded)", [&] { model.SetEntries(entries); }},
        {"order reversed", [&] { model.SetEntries(reversed); }},
        {"direction switched",
         [&] {
             options.direction = join::Direction::Vertical;
             model.SetOptions(options);
         }},
        {"reduced to 50 %",
         [&] {
             options.reduced = true;
             options.percent = 50;
             model.SetOptions(options);
         }},
        {"one entry removed", [&] { model.SetEntries(reversed.mid(1)); }},
    };
    std::printf("%lld pictures\n", static_cast<long long>(entries.size()));
    for (const auto& change : changes) {
        const qsizetype before = updated.count();
        QElapsedTimer clock;
        clock.start();
        change.change();
        while (updated.count() == before) {
            updated.wait(10000);
        }
        std::printf("%-44s %8.1f ms\n", change.name, double(clock.nsecsElapsed()) / 1e6);
    }
    return 0;
}
