// brindlemark-join: joins GIF pictures from the command line.

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "cli/batch_join.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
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
