// Entry point of the editor.
#include "app/QVProcessStartup.h"
#include "app/Shell/QVLaunch.h"
#include "app/Window/QVWebPreviewWindowController.h"

#include "QVServices/QVSLog.h"
#include "platform/Font.h"
#include "platform/SynchronousHTTPGet.h"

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
    // The libraries reach the system's fonts and the web through these, so that they link
    // neither the GUI nor the network library themselves.
    platform::Font::installSystemFonts();
    platform::installNetworkHTTPGet();

    return QVRunApplication(argc, argv, noRedirect);
}
