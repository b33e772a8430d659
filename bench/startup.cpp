// Start-up: from starting the editor with one document to its window's first paint, against
// `xmllint --noout` of the same file.
//
//   startup [file.xml ...] [--sizes 1,50] [--pairs 3]
//
// Generated documents of each size in --sizes megabytes, then every file given. Each run is a
// fresh process started with exec, as a user starts the editor: the process's start-up (the
// command-line line with the executable's fingerprint; output stays on the terminal), the
// launch (preferences, libraries, crash check, workspace), reading the file and the first
// paint of its window. The child ends at that paint; its wall-clock time from the fork and
// its peak memory are compared with xmllint's, one run of each per pair, medians printed
// (goal: at most 1.5 times xmllint for 50 MB).
//
// A second figure runs the child until the text view holds the whole text (the rest of the
// text goes into the view in idle slices after the first paint): the time and peak memory a
// user waits for before every line can be scrolled to.
//
// Every run gets HOME, XDG folders and a runtime folder of its own, so no run finds another
// running instance or an earlier run's workspace. The large-file question is answered "Open".
#include "BenchSupport.h"

#include "QVServices/QVSLog.h"
#include "app/Shell/QVShellAlert.h"
#include "app/QVProcessStartup.h"
#include "app/Shell/QVLaunch.h"
#include "app/Editor/QVTextView.h"

#include <QApplication>
#include <QTimer>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

using QuorvelBench::ProcessMeasure;

bool everyTextViewLoaded()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = qobject_cast<QVTextView*>(widget); view && !view->isTextLoaded())
            return false;
    return true;
}

// The child: what main() does, with the first paint (or, `untilLoaded`, the whole text in
// the view after it) ending the process.
int runChild(int argc, char** argv, bool untilLoaded)
{
    QVLogCommandLine(argc, argv, quorvel_log_client);
    QVShellAlert::setHandler([](const QString&, const QString&, const QString&, const QString&, const QString&) {
        return 1;  // "Open" at the large-file question
    });
    QVSetFirstWindowPaintHandler([untilLoaded] {
        if (untilLoaded) {
            auto* poll = new QTimer(qApp);
            QObject::connect(poll, &QTimer::timeout, [] {
                if (!everyTextViewLoaded())
                    return;
                std::fflush(nullptr);
                std::_Exit(0);
            });
            poll->start(5);
            return;
        }
        std::fflush(nullptr);
        std::_Exit(0);
    });
    return QVRunApplication(argc, argv, true);
}

ProcessMeasure runEditor(const QString& self, const QString& path, bool untilLoaded)
{
    // xmllint ignores these folders, so the parent may keep them between runs.
    QTemporaryDir home;
    QuorvelBench::useTemporaryHome(home.path());
    std::fflush(stdout);
    QStringList arguments{QStringLiteral("--child"), path};
    if (untilLoaded)
        arguments << QStringLiteral("--until-loaded");  // an option: the editor opens no document of it
    return QuorvelBench::command(self, arguments);
}

void measure(const QString& self, const QString& path, const QString& label, int pairs)
{
    std::vector<ProcessMeasure> reference, ours, loaded;
    for (int i = 0; i < pairs; ++i) {
        reference.push_back(QuorvelBench::xmllintNoout(path));
        ours.push_back(runEditor(self, path, false));
        loaded.push_back(runEditor(self, path, true));
    }
    if (!QuorvelBench::allOK(ours) || !QuorvelBench::allOK(loaded) || !QuorvelBench::allOK(reference)) {
        std::printf("%s: a run failed (editor %s, xmllint %s)\n", qPrintable(label),
                    QuorvelBench::allOK(ours) ? "ok" : "failed", QuorvelBench::allOK(reference) ? "ok" : "failed");
        return;
    }
    const double seconds = QuorvelBench::medianOf(ours, &ProcessMeasure::seconds);
    const double xmllintSeconds = QuorvelBench::medianOf(reference, &ProcessMeasure::seconds);
    const double mb = double(QFileInfo(path).size()) / 1048576.0;
    std::printf("%s (%.1f MB): first paint %.3f s (first run %.3f s), xmllint --noout %.3f s, ratio %.2f; "
                "peak memory %.0f MB (%.1f x file), xmllint %.0f MB\n",
                qPrintable(label), mb, seconds, ours.front().seconds, xmllintSeconds, seconds / xmllintSeconds,
                QuorvelBench::medianOf(ours, &ProcessMeasure::peakMB),
                QuorvelBench::medianOf(ours, &ProcessMeasure::peakMB) / mb,
                QuorvelBench::medianOf(reference, &ProcessMeasure::peakMB));
    const double loadedSeconds = QuorvelBench::medianOf(loaded, &ProcessMeasure::seconds);
    std::printf("%s: whole text in the view %.3f s, ratio %.2f; peak memory %.0f MB (%.1f x file)\n", qPrintable(label),
                loadedSeconds, loadedSeconds / xmllintSeconds, QuorvelBench::medianOf(loaded, &ProcessMeasure::peakMB),
                QuorvelBench::medianOf(loaded, &ProcessMeasure::peakMB) / mb);
}

}  // namespace

int main(int argc, char** argv)
{
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--child")
        return runChild(argc, argv, argc == 4 && std::string(argv[3]) == "--until-loaded");

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const int pairs = int(QuorvelBench::takeNumberOption(arguments, "--pairs", 3));
    QString sizes = "1,50";
    if (const qsizetype at = arguments.indexOf("--sizes"); at >= 0 && at + 1 < arguments.size()) {
        sizes = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    for (const QString& size : sizes.split(',', Qt::SkipEmptyParts)) {
        const qint64 bytes = size.toLongLong() * 1024 * 1024;
        const QString path = QuorvelBench::writeTemporaryFile(QStringLiteral("startup-%1MB.xml").arg(size),
                                                              QuorvelBench::generatedDocument(bytes));
        measure(self, path, QStringLiteral("generated %1 MB").arg(size), pairs);
        QFile::remove(path);
    }
    for (const QString& path : arguments)
        measure(self, path, path, pairs);
    return 0;
}
