// The start-up sequence of the window, run before it is first shown.

#include "app/main_window.h"
#include "app/startup.h"
#include "app/startup_adapter.h"
#include "platform/platform.h"

namespace app {

void Form1::Form_Load() {
    const StartupContext context{
        *store_, dialogs_, *errors_, platform::ProgramFolder(), BuiltInHomePage(), RandomFraction};
    RunStartupSequence(*startup_, context);
}

}  // namespace app
