// The web preview of a large page, as a user waits for it: the document window is open and
// marked up, and the clock runs from showing the preview until its page shows (the web engine starting, as in the
// first preview of a session), then again for the reload after an edit; against
// `xmllint --html --noout` on the same file, and a bare QWebEngineView loading it for scale.
// Each run of ours is the first in a fresh process.
//
//   web_preview [--megabytes N] [--pairs N]     an HTML page of about N MB (5), N pairs (3)
//
// The engine needs an X display: run it under `xvfb-run -a`; without one it says so and stops.
#include "BenchSupport.h"

#include "app/Document/QVDocument.h"
#include "app/QVPreferences.h"
#include "app/Shell/QVDocumentWindowJoin.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVWebPreviewWindowController.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace {

struct Measure : QuorvelBench::ProcessMeasure {
    double reloadSeconds = 0;
};

QByteArray page(qint64 bytes)
{
    QByteArray html = "<!DOCTYPE html>\n<html><head><title>Large preview</title></head><body>\n";
    qint64 n = 0;
    while (html.size() < bytes)
        html += "<h2>Section " + QByteArray::number(++n)
            + "</h2>\n<p>Paragraph text of a large preview with <em>some</em> markup, "
              "<a href=\"#s\">a link</a> and an entity &amp; in it.</p>\n";
    return html + "</body></html>\n";
}

// Waits for the preview's next load; false after a minute or for a failed load.
bool waitForLoad(QVWebPreviewWindowController* preview)
{
    bool ok = false;
    QEventLoop loop;
    QObject::connect(preview, &QVWebPreviewWindowController::loadEnded, &loop, [&](bool succeeded) {
        ok = succeeded;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}

void prepareEngine()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // the engine's sandbox refuses root
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// The engine alone, for scale: a bare view loading the same file in a fresh process.
void bareViewOnce(const QString& path, QuorvelBench::ProcessMeasure& m)
{
    prepareEngine();
    int argc = 1;
    char name[] = "web_preview";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QWebEngineView view;
    view.resize(640, 720);
    view.show();
    QEventLoop loop;
    QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        m.ok = ok;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const double start = QuorvelBench::now();
    view.load(QUrl::fromLocalFile(path));
    loop.exec();
    m.seconds = QuorvelBench::now() - start;
}

void previewOnce(const QString& path, Measure& m)
{
    prepareEngine();
    int argc = 1;
    char name[] = "web_preview";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QVPreferences::sharedPreferences();
    QVDocumentWindowJoin::install();
    QVWebPreviewWindowController::install();

    QVDocument document;
    platform::Error error;
    if (!document.initWithContentsOfURLOfTypeError(platform::URL::fileURLWithPath(path), QVDocument::XMLType, &error))
        return;
    document.makeWindowControllers();
    auto join = std::dynamic_pointer_cast<QVDocumentWindowJoin>(document.primaryWindowController());
    if (!join || !join->controller())
        return;
    join->controller()->showWindow();
    // The user opened the document a while ago: its first markup result is in.
    const double opened = QuorvelBench::now();
    while (!join->controller()->XML() && QuorvelBench::now() - opened < 120)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double settled = QuorvelBench::now();
    while (QuorvelBench::now() - settled < 0.5)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    double start = QuorvelBench::now();
    document.setWebPreviewIsVisible(true);
    auto* preview = dynamic_cast<QVWebPreviewWindowController*>(document.webPreviewWindowController().get());
    if (!preview || !waitForLoad(preview) || !preview->isShowingWebView())
        return;
    m.seconds = QuorvelBench::now() - start;

    // An edit: the reload the preview schedules, timed from the change to the page shown.
    start = QuorvelBench::now();
    document.setXMLText(document.XMLText() + QStringLiteral("<!-- edited -->"));
    if (!waitForLoad(preview))
        return;
    m.reloadSeconds = QuorvelBench::now() - start;
    m.ok = true;
    document.setWebPreviewIsVisible(false);
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const qint64 megabytes = QuorvelBench::takeNumberOption(arguments, QStringLiteral("--megabytes"), 5);
    const int pairs = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--pairs"), 3));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("web_preview: no X display; run it under xvfb-run -a\n");
        return 0;
    }
    QuorvelBench::useTemporaryHome(QDir::tempPath() + QStringLiteral("/quorvel-bench-web-preview-home"));
    const QString path = QuorvelBench::writeTemporaryFile(QStringLiteral("web_preview.html"), page(megabytes << 20));

    const auto runs = QuorvelBench::coldPairs<Measure>(
        pairs,
        [&] {
            return QuorvelBench::xmllint({QStringLiteral("--html"), QStringLiteral("--noout")}, path);
        },
        [&](Measure& m) { previewOnce(path, m); });
    std::vector<QuorvelBench::ProcessMeasure> bare;
    for (int i = 0; i < pairs; ++i)
        bare.push_back(QuorvelBench::isolated<QuorvelBench::ProcessMeasure>(
            [&](QuorvelBench::ProcessMeasure& m) { bareViewOnce(path, m); }));
    if (!QuorvelBench::allOK(runs.ours) || !QuorvelBench::allOK(runs.reference) || !QuorvelBench::allOK(bare)) {
        std::printf("web_preview: a run failed\n");
        return 1;
    }
    const double reference = QuorvelBench::medianOf(runs.reference, &QuorvelBench::ProcessMeasure::seconds);
    const double shown = QuorvelBench::medianOf(runs.ours, &Measure::seconds);
    const double reload = QuorvelBench::medianOf(runs.ours, &Measure::reloadSeconds);
    std::printf("web preview of a %lld MB page, medians of %d fresh processes:\n", megabytes, pairs);
    std::printf("  xmllint --html --noout      %.3f s\n", reference);
    std::printf("  preview shown (engine start) %.3f s  %.2fx\n", shown, shown / reference);
    std::printf("  reload after an edit         %.3f s  %.2fx\n", reload, reload / reference);
    const double engine = QuorvelBench::medianOf(bare, &QuorvelBench::ProcessMeasure::seconds);
    std::printf("  a bare QWebEngineView        %.3f s  %.2fx (the engine's own share)\n", engine, engine / reference);
    std::printf("  peak memory %.0f MB (xmllint %.0f MB)\n", QuorvelBench::medianOf(runs.ours, &Measure::peakMB),
                QuorvelBench::medianOf(runs.reference, &QuorvelBench::ProcessMeasure::peakMB));
    return 0;
}
