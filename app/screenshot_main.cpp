// brindlemark-screenshot: draws the window as the README shows it (a few entries, a job under
// way) and saves it as a PNG. scripts/screenshot.sh runs it on a virtual screen.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QSaveFile>
#include <cstdio>

#include "app/main_window.h"
#include "filelist/list_control.h"
#include "platform/scripted_dialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: brindlemark-screenshot OUTPUT.png\n");
        return 2;
    }
    // A fixed style, so that the picture does not depend on the desktop it is made on.
    QApplication::setStyle(QStringLiteral("Fusion"));
    platform::ScriptedDialogs dialogs;
    app::Form1 form(dialogs);
    for (const char* entry : {"/home/user/Pictures/holiday/beach.gif",
                              "/home/user/Pictures/holiday/harbour-at-night-with-a-long-name.gif",
                              "/home/user/Pictures/logo.gif"}) {
        form.List().Append(QString::fromLatin1(entry));
    }
    form.List().Select(2);
    form.Text1()->setText(QStringLiteral("/home/user/Desktop/"));
    form.ProgressBar1()->setValue(67);
    form.ProgressBar1()->setFormat(
        QStringLiteral("Processing: harbour-at-night-with-a-long-name.gif"));
    form.show();
    QApplication::processEvents();
    const QImage picture = form.Client()->grab().toImage();
    const QString path = QString::fromLocal8Bit(argv[1]);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "brindlemark-screenshot: %s: %s\n", argv[1],
                     file.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
