// The window program: creates the main window, runs its start-up and the event loop.

#include <QApplication>

#include "app/main_window.h"
#include "platform/qt_dialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::QtDialogs dialogs;
    app::Form1 form(dialogs);
    dialogs.setOwner(&form);
    form.Form_Load();
    form.show();
    return application.exec();
}
