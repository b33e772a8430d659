// Entry point of the editor.
#include "app/QVPreferences.h"
#include "app/QVProcessStartup.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVDocumentWindowController.h"

#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVCatalog.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/URL.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdlib>
#include <exception>
#include <libgen.h>

namespace {

[[noreturn]] void terminateWithReport()
{
    QVUncaughtExceptionHandler(std::current_exception());
    std::abort();
}

// What the windows need of the libraries before the first document opens: the preferences, the
// markup constants, the parser, the catalog behind the resource cache and libxml2's loader.
void setUpLibraries()
{
    QVPreferences::sharedPreferences();
    QVXMLConstants::initializeConstants();
    QVParser::initialize();
    QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    QVExternalEntityLoader::install();
}

void refuse(const QString& path, const QString& reason)
{
    QVAlert alert;
    alert.setAlertStyle(QVAlert::CriticalStyle);
    alert.setMessageText(QStringLiteral("The document \u201C%1\u201D could not be opened.").arg(QFileInfo(path).fileName()));
    alert.setInformativeText(reason);
    alert.runModal();
}

// Opens one window per file named on the command line (an untitled one when none is). Until the
// document layer reads files in their declared encodings, a file is read as UTF-8; a file that is
// not UTF-8 is refused with a message rather than shown altered.
void openDocuments(const QStringList& paths)
{
    if (paths.isEmpty()) {
        auto* controller = new QVDocumentWindowController(qApp);
        controller->showWindow();
        return;
    }
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QVLogFunction(QVLogLevelError, "unable to open \"%@\": %@", path, file.errorString());
            refuse(path, file.errorString());
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(file.readAll());
        if (decoder.hasError()) {
            QVLogFunction(QVLogLevelError, "\"%@\" is not UTF-8 text; not opened", path);
            refuse(path, QStringLiteral("The file is not UTF-8 text."));
            continue;
        }
        auto* controller = new QVDocumentWindowController(qApp);
        controller->setFileContents(text);
        controller->setDocumentURL(platform::URL::fileURLWithPath(QFileInfo(path).absoluteFilePath()));
        controller->showWindow();
    }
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
    setUpLibraries();
    QStringList paths;
    for (const QString& argument : app.arguments().mid(1))
        if (!argument.startsWith(QLatin1String("--")))
            paths << argument;
    openDocuments(paths);
    return app.exec();
}
