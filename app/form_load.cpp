// The start-up sequence of the window, run before it is first shown.

#include <QFile>

#include "app/main_window.h"
#include "platform/dialogs.h"
#include "platform/platform.h"

namespace app {

void Form1::Form_Load() {
    platform::ErrorReport report(Errors(), QStringLiteral("in Corvex2021/08/31.Form1.Form_Load "));
    const QString pointerFile = platform::ProgramFolder() + QStringLiteral("/HAND-M.CUR");
    if (report.test(104, [&] { return QFile::exists(pointerFile); })) {
        report.step(106, [&] { LoadCustomPointer(pointerFile); });
    }
    report.step(126, [&] {
        setWindowTitle(QStringLiteral("Brindlemark"));
        platform::SetApplicationTitleText(QStringLiteral("Brindlemark"));
    });
}

}  // namespace app
