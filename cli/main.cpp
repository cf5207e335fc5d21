// brindlemark-join: joins GIF pictures from the command line.

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/batch_join.h"
#include "join/converter.h"
#include "platform/platform.h"

namespace {

// Whether the command asks for its usage or version, which need no converter.
bool AsksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "--version") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The converter is sealed while the command starts up and reads its arguments.
    std::optional<join::ConverterAhead> ahead;
    if (!AsksOnlyForText(argc, argv)) {
        ahead.emplace();
    }
    // The command waits on nothing but its converter's pipes: Qt's own event loop does that with
    // fewer system calls than the GLib one it would otherwise take.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
    // No GUI application: pictures need none, and the command runs without a display.
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    const cli::ParsedCommandLine parsed =
        cli::ParseCommandLine(arguments, platform::NativePath(QDir::currentPath()));
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "brindlemark-join: %s\n%s", parsed.error.toLocal8Bit().constData(),
                     cli::UsageText().toLocal8Bit().constData());
        return cli::kBadUsage;
    }
    if (parsed.options.help) {
        std::fputs(cli::UsageText().toLocal8Bit().constData(), stdout);
        return cli::kWritten;
    }
    if (parsed.options.version) {
        std::printf("brindlemark-join %s\n", BRINDLEMARK_VERSION);
        return cli::kWritten;
    }
    if (parsed.options.plan) {
        return cli::RunPlan(parsed.options, stdout, stderr);
    }
    return cli::RunBatchJoin(parsed.options, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
}
