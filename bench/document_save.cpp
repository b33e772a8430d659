// Saving a large document, against `cp` of the same file.
//
//   document_save [file.xml ...] [--size 50] [--pairs 3]
//
// A generated document of --size megabytes (UTF-8 with an XML declaration, so it is saved in
// UTF-8), then every file given. Each pair runs `cp` of the file, then, in a fresh child
// process, opens the file as a document (not timed) and saves it in place: the conversion to
// the declared encoding and the atomic replacement of the file. Printed: the median seconds of
// both and their ratio (goal: at most 3), and the memory the save adds on top of the opened
// document, against the file's size (goal: at most 1, no copy of the text beyond its encoded
// bytes; text is written in slices, so it is near 0; the peak is reset after opening, through
// /proc/self/clear_refs). The save includes the flush of
// the new file to disk before it takes the old one's name (QSaveFile); cp does not flush, so a
// second reference, cp followed by `sync -d` of the copy, is printed too.
// With QUORVEL_BENCH_STAGES set, the child first prints the conversion and a plain write
// alone (which warms the process: the save measured after them is no longer a first run).
#include "BenchSupport.h"

#include "app/Document/QVDocument.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

namespace {

using QuorvelBench::now;

struct SaveMeasure : QuorvelBench::ProcessMeasure {
    double addedMB = 0;  // peak during the save minus the resident memory before it
};

void resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void save(const QString& path, SaveMeasure& m)
{
    QVDocument document;
    if (!document.initWithContentsOfURLOfTypeError(platform::URL::fileURLWithPath(path), QVDocument::XMLType, nullptr))
        return;
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_STAGES")) {
        // The conversion alone, then the text's declaration scan (before the measured save).
        double t = now();
        const QByteArray bytes = document.data(nullptr);
        std::printf("  conversion %.3f s (%lld bytes)\n", now() - t, qint64(bytes.size()));
        t = now();
        QFile out(path + QStringLiteral(".plain"));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        out.close();
        std::printf("  plain write %.3f s\n", now() - t);
        QFile::remove(path + QStringLiteral(".plain"));
        std::fflush(stdout);
    }
    resetPeakMemory();
    const double before = double(QuorvelBench::currentResidentBytes()) / 1048576.0;
    const double start = now();
    m.ok = document.saveDocument(nullptr);
    m.seconds = now() - start;
    m.addedMB = double(QuorvelBench::peakResidentBytes()) / 1048576.0 - before;
}

void measure(const QString& path, int pairs)
{
    const double sizeMB = double(QFileInfo(path).size()) / 1048576.0;
    const QString copy = path + QStringLiteral(".cp");
    const auto runs = QuorvelBench::coldPairs<SaveMeasure>(
        pairs,
        [&] {
            return QuorvelBench::command(QStringLiteral("cp"), {path, copy});
        },
        [&](SaveMeasure& m) { save(path, m); });
    // cp with the copy flushed to disk as the save flushes its file (paths passed as arguments).
    std::vector<QuorvelBench::ProcessMeasure> flushed;
    for (int i = 0; i < pairs; ++i)
        flushed.push_back(QuorvelBench::command(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync -d \"$1\""), path, copy}));
    QFile::remove(copy);
    if (!QuorvelBench::allOK(runs.ours) || !QuorvelBench::allOK(runs.reference)) {
        std::printf("%s: a run failed\n", qPrintable(path));
        return;
    }
    const double ours = QuorvelBench::medianOf(runs.ours, &SaveMeasure::seconds);
    const double cp = QuorvelBench::medianOf(runs.reference, &QuorvelBench::ProcessMeasure::seconds);
    const double added = QuorvelBench::medianOf(runs.ours, &SaveMeasure::addedMB);
    std::printf("%s (%.1f MB)\n", qPrintable(QFileInfo(path).fileName()), sizeMB);
    std::printf("  save %.3f s, cp %.3f s: ratio %.2f (goal <= 3)\n", ours, cp, ours / cp);
    if (QuorvelBench::allOK(flushed)) {
        const double cpFlushed = QuorvelBench::medianOf(flushed, &QuorvelBench::ProcessMeasure::seconds);
        std::printf("  cp with the copy flushed (sync -d) %.3f s: ratio %.2f\n", cpFlushed, ours / cpFlushed);
    }
    std::printf("  memory added by the save %.1f MB = %.2f x the file (goal <= 1); cp peak %.1f MB\n", added,
                added / sizeMB, QuorvelBench::medianOf(runs.reference, &QuorvelBench::ProcessMeasure::peakMB));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const qint64 size = QuorvelBench::takeNumberOption(arguments, QStringLiteral("--size"), 50);
    const int pairs = int(QuorvelBench::takeNumberOption(arguments, QStringLiteral("--pairs"), 3));
    QTemporaryDir dir;
    const QString generated = dir.filePath(QStringLiteral("generated.xml"));
    {
        QFile file(generated);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QuorvelBench::generatedDocument(size * 1048576));
    }
    measure(generated, pairs);
    for (const QString& path : arguments)
        measure(path, pairs);
    return 0;
}
