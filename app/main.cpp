// Entry point of the editor.
#include "app/QVProcessStartup.h"
#include "app/Shell/QVLaunch.h"
#include "app/Window/QVWebPreviewWindowController.h"

#include "QVServices/QVSLog.h"

#include <QCoreApplication>

#include <libgen.h>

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
    QVInstallUncaughtExceptionHandler();
    // The web engine shares its GL contexts with the widgets' (set before the application).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QVWebPreviewWindowController::install();

    return QVRunApplication(argc, argv, noRedirect);
}
