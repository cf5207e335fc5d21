// The window program: creates the main window, runs its start-up and the event loop.

#include <QApplication>

#include "app/main_window.h"
#include "platform/qt_dialogs.h"
#include "settings/qsettings_store.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::QtDialogs dialogs;
    const auto store = settings::OpenUserSettingsStore();
    app::Form1 form(dialogs);
    form.SetSettingsStore(*store);
    dialogs.setOwner(&form);
    form.Form_Load();
    form.show();
    return application.exec();
}
