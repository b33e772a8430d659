// The XSLT command end to end, as a user waits for it: the editor has Debian's DocBook HTML
// stylesheet open and transforms a DocBook 4.5 book file with it (reading the book through the
// resource cache, transforming with the built-in engine, the HTML into a new results window),
// against `xsltproc --nonet` on the same files; prints the ratio (goal: at most 1.2).
//
//   xslt_command [book.xml]   a DocBook 4.5 book of your own, or a generated one of about 4 MB
//
// Both are first runs in fresh processes: ours in a child process started for it, with the
// application's launch steps done before the clock starts (the stylesheet window is open).
#include "BenchSupport.h"
#include "DocBookDocument.h"

#include "app/QVPreferences.h"
#include "app/Shell/QVDocumentController.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Shell/QVShellAlert.h"
#include "app/Shell/QVXSLTCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char* const DocBookHTML = "/usr/share/xml/docbook/stylesheet/docbook-xsl/html/docbook.xsl";

struct Measure : QuorvelBench::ProcessMeasure {
    qint64 resultLength = 0;
    int alerts = 0;
};

void transformOnce(const QString& book, Measure& m)
{
    int argc = 1;
    char name[] = "xslt_command";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QVPreferences::sharedPreferences();
    static int alerts = 0;
    QVShellAlert::setHandler(
        [](const QString& message, const QString& informative, const QString&, const QString&, const QString&) {
            std::fprintf(stderr, "alert: %s: %s\n", qPrintable(message), qPrintable(informative.left(2000)));
            ++alerts;
            return 1;
        });
    {
        QVDocumentController controller(std::make_shared<QVEditorDocumentFactory>());
        controller.applicationWillFinishLaunching();
        platform::Error error;
        const auto stylesheet = controller.openDocumentWithContentsOfURLDisplayError(
            platform::URL::fileURLWithPath(QString::fromLatin1(DocBookHTML)), true, &error);
        QCoreApplication::processEvents();
        QVXSLTCommands commands(&controller);

        const double start = QuorvelBench::now();
        const auto results =
            commands.transformXMLFilesUsingXSLDocument({platform::URL::fileURLWithPath(book)}, stylesheet);
        QCoreApplication::processEvents();
        m.seconds = QuorvelBench::now() - start;
        m.resultLength = results ? results->XMLText().size() : 0;
        m.alerts = alerts;
        m.ok = results && alerts == 0;
    }
    QVShellAlert::setHandler(nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    QuorvelBench::useTemporaryHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString path = argc > 1
        ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
        : QuorvelBench::writeTemporaryFile(QStringLiteral("quorvel-xslt-command-bench.xml"),
                                           QuorvelBench::generatedDocBook45Book(qint64(4) << 20));

    // Ours first: the child must not inherit an application object.
    const Measure ours = QuorvelBench::isolated<Measure>([&](Measure& m) { transformOnce(path, m); });
    QCoreApplication application(argc, argv);
    const double reference = QuorvelBench::secondsToRun(
        QStringLiteral("xsltproc"), {QStringLiteral("--nonet"), QString::fromLatin1(DocBookHTML), path});

    std::printf("book: %s, %.1f MB\n", qPrintable(path), QFileInfo(path).size() / 1048576.0);
    std::printf("xsltproc --nonet:   %.3f s\n", reference);
    std::printf("XSLT command:       %.3f s%s, %lld UTF-16 units of HTML in the results window\n", ours.seconds,
                ours.ok ? "" : " (FAILED)", static_cast<long long>(ours.resultLength));
    if (reference > 0 && ours.ok)
        std::printf("ratio: %.2f (goal <= 1.2)\n", ours.seconds / reference);
    std::printf("peak memory of the command's process: %.0f MB\n", ours.peakMB);
    return ours.ok ? 0 : 1;
}
