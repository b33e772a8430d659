// Entry point of the editor.
#include "app/QVProcessStartup.h"
#include "app/Shell/QVLaunch.h"

#include "QVServices/QVSLog.h"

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

    return QVRunApplication(argc, argv, noRedirect);
}
