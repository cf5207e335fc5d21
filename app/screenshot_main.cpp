// brindlemark-screenshot: draws the window as the README shows it (a few entries, a job under
// way) and saves it as a PNG, and when asked the "Layout..." dialog as a second one.
// scripts/screenshot.sh runs it on a virtual screen.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QSaveFile>
#include <cstdio>

#include "app/layout_dialog.h"
#include "app/main_window.h"
#include "filelist/list_control.h"
#include "platform/scripted_dialogs.h"

namespace {

bool Save(const QImage& picture, const char* name) {
    QSaveFile file(QString::fromLocal8Bit(name));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "brindlemark-screenshot: %s: %s\n", name,
                     file.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: brindlemark-screenshot WINDOW.png [LAYOUT-DIALOG.png]\n");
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
    if (!Save(form.Client()->grab().toImage(), argv[1])) {
        return 1;
    }
    if (argc == 3) {
        // The "Layout..." dialog with a grid of centred pictures on a colour.
        options::LayoutChoice layout;
        layout.alignment = join::Alignment::Center;
        layout.gap = 6;
        layout.margin = 10;
        layout.perLine = 3;
        layout.background = options::BackgroundKind::Color;
        layout.color = qRgb(0xff, 0xf4, 0xd6);
        // The placeholders of an empty list: a full row and the start of the next.
        options::LayoutDialogModel model(layout, join::Direction::Horizontal, 0);
        app::LayoutDialog dialog(model, dialogs, &form);
        dialog.show();
        QApplication::processEvents();
        if (!Save(dialog.grab().toImage(), argv[2])) {
            return 1;
        }
    }
    return 0;
}
