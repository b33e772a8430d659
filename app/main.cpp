// Entry point of the editor.
#include "app/QVProcessStartup.h"

#include "QVServices/QVSLog.h"

#include <QApplication>
#include <QLabel>

#include <cstdlib>
#include <exception>
#include <libgen.h>

namespace {

[[noreturn]] void terminateWithReport()
{
    QVUncaughtExceptionHandler(std::current_exception());
    std::abort();
}

}  // namespace

int main(int argc, char** argv)
{
    bool noRedirect = false;
    bool help = false;
    QVParseOptions(argc, argv, &noRedirect, &help);
    if (help) {
        QVPrintUsage(basename(argv[0]));
        return 0;
    }
    if (!noRedirect)
        QVRedirectOutputToLogFile(quorvel_log_client);
    QVLogCommandLine(argc, argv, quorvel_log_client);
    std::set_terminate(&terminateWithReport);

    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quorvel: the document editor is not built yet; only its libraries exist."));
    label.setMargin(24);
    label.show();
    return app.exec();
}
