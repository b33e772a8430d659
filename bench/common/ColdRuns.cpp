/*
 * Measures cold starts by running a reference program and this same executable, in turn, as fresh
 * processes. One binary plays both parts: runColdBench is the parent by default, and becomes the
 * measured child when its arguments carry --cold-child. The child prints "split" and "value" lines
 * to stdout, which execute reads through a pipe and turns into a ColdRun; printPairs then reduces
 * the runs to medians. In the child, ColdChild::take must come before secondsSinceFork, and
 * ColdChild::finish comes last because it ends the process.
 */
#include "ColdRuns.h"

#include "BenchSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QuorvelBench {

namespace {

// Steady-clock moment the parent passed on the command line, set by ColdChild::take; -1 until
// then. Parent and child can compare readings because both use the same machine-wide clock.
double forkedAt = -1;

// Forks and execs `program`; stdout goes to a pipe when `capture`, else to /dev/null.
ColdRun execute(const QString& program, const QStringList& arguments, bool capture, bool passForkMoment)
{
    std::vector<std::string> words{program.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::string moment;
    if (passForkMoment) {
        words.emplace_back("--cold-fork-at");
        // Placeholder for the moment, filled in just before the fork so that preparing the
        // arguments is not counted.
        words.emplace_back();
    }
    int fds[2] = {-1, -1};
    if (capture && pipe(fds) != 0)
        return {};
    std::fflush(stdout);
    const double start = now();
    // Has to precede the loop that takes pointers, because assigning may move the string's bytes.
    if (passForkMoment)
        words.back() = std::to_string(start);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(capture ? fds[1] : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (capture)
            close(fds[0]);
        // Applies to the reference and to our own child alike, so both start with the stock
        // allocator settings.
        unsetenv("GLIBC_TUNABLES");
        execvp(argv[0], argv.data());
        _exit(127);
    }
    QByteArray output;
    if (capture) {
        // The read loop ends only when every write end is closed, the parent's included.
        close(fds[1]);
        char buffer[4096];
        ssize_t n;
        // Drains the pipe before waiting; a child with more output than the pipe holds would
        // otherwise block while the parent waited for it to exit.
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, n);
        close(fds[0]);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ColdRun run;
    // Covers the whole life of the process, from just before the fork to its exit, so it exceeds
    // the child's own last split.
    run.seconds = now() - start;
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    run.ok = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A line counts only with exactly three words: "split parse 0.412000" stores 0.412 under
    // "parse". Anything else the child prints is ignored, and so would be a name containing a
    // space.
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 3)
            continue;
        if (words[0] == "split") {
            run.splits.insert(QString::fromUtf8(words[1]), words[2].toDouble());
            run.splitOrder << QString::fromUtf8(words[1]);
        } else if (words[0] == "value")
            run.values.insert(QString::fromUtf8(words[1]), words[2].toDouble());
    }
    return run;
}

// The member pointer picks the field. Failed runs are included; printPairs flags them beside the
// figures.
double medianOfRuns(const std::vector<ColdRun>& runs, double ColdRun::*field)
{
    std::vector<double> values;
    for (const ColdRun& run : runs)
        values.push_back(run.*field);
    return median(std::move(values));
}

}  // namespace

// Nothing is captured, and the fork moment is left out because the reference would not know that
// option.
ColdRun runReference(const QString& program, const QStringList& arguments)
{
    return execute(program, arguments, false, false);
}

ColdRun runSelf(const QStringList& arguments)
{
    // The link resolves to the running executable, so the child is the same binary however the
    // bench was started.
    return execute(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(), arguments, true, true);
}

// Entries with the same index ran back to back, which printPairs relies on for its ratios.
ColdPairRuns runPairs(int pairs, const std::function<ColdRun()>& reference, const std::function<ColdRun()>& ours)
{
    ColdPairRuns runs;
    for (int i = 0; i < pairs; ++i) {
        runs.reference.push_back(reference());
        runs.ours.push_back(ours());
    }
    return runs;
}

void printPairs(const QString& label, const QString& referenceName, const ColdPairRuns& runs, qint64 fileBytes,
                double goal, double memoryGoal)
{
    const auto failed = [](const std::vector<ColdRun>& side) {
        return std::count_if(side.begin(), side.end(), [](const ColdRun& r) { return !r.ok; });
    };
    std::vector<double> ratios;
    // Divides within each pair before taking the median, so load that slows both halves of a pair
    // largely cancels: 2.4 s against 2.0 s and 1.2 s against 1.0 s both give 1.20.
    for (size_t i = 0; i < runs.ours.size() && i < runs.reference.size(); ++i)
        if (runs.reference[i].seconds > 0 && runs.ours[i].seconds > 0)
            ratios.push_back(runs.ours[i].seconds / runs.reference[i].seconds);
    // Sorted so that the first and last entries are the range printed in brackets.
    std::sort(ratios.begin(), ratios.end());
    const double fileMB = double(fileBytes) / 1048576.0;
    const double ours = medianOfRuns(runs.ours, &ColdRun::seconds);
    const double reference = medianOfRuns(runs.reference, &ColdRun::seconds);
    const double oursPeak = medianOfRuns(runs.ours, &ColdRun::peakMB);
    const double referencePeak = medianOfRuns(runs.reference, &ColdRun::peakMB);
    std::printf("%s: %.2f MB, %zu pairs, %s\n", qPrintable(label), fileMB, ratios.size(), qPrintable(machineLoad()));
    std::printf("  %-28s %8.3f s  %8.1f MB peak (%.1fx the file)%s\n", qPrintable(referenceName), reference,
                referencePeak, fileMB > 0 ? referencePeak / fileMB : 0.0,
                failed(runs.reference) ? "  (exit status not 0)" : "");
    std::printf("  %-28s %8.3f s  %8.1f MB peak (%.1fx the file)%s\n", "ours (fresh process)", ours, oursPeak,
                fileMB > 0 ? oursPeak / fileMB : 0.0, failed(runs.ours) ? "  (FAILED runs)" : "");
    if (!ratios.empty())
        std::printf("  ratio (median of pairs)      %8.2f  [%.2f-%.2f]  (goal <= %.2f)\n", median(ratios),
                    ratios.front(), ratios.back(), goal);
    // A goal of zero leaves this line out.
    if (memoryGoal > 0 && fileMB > 0)
        std::printf("  peak memory                  %8.1fx the file (goal <= %.0fx)\n", oursPeak / fileMB, memoryGoal);
    // Gathers names over all runs in the order first seen, since a run that stopped early may lack
    // some of them.
    QStringList splitNames, valueNames;
    for (const ColdRun& run : runs.ours) {
        for (const QString& name : run.splitOrder)
            if (!splitNames.contains(name))
                splitNames << name;
        for (auto it = run.values.begin(); it != run.values.end(); ++it)
            if (!valueNames.contains(it.key()))
                valueNames << it.key();
    }
    for (const QString& name : splitNames) {
        std::vector<double> values;
        // Runs without this split are left out of its median instead of counting as zero.
        for (const ColdRun& run : runs.ours)
            if (run.splits.contains(name))
                values.push_back(run.splits.value(name));
        std::printf("    in-process %-17s %8.3f s\n", qPrintable(name), median(values));
    }
    for (const QString& name : valueNames) {
        std::vector<double> values;
        for (const ColdRun& run : runs.ours)
            if (run.values.contains(name))
                values.push_back(run.values.value(name));
        std::printf("    %-28s %8.0f\n", qPrintable(name), median(values));
    }
    std::fflush(stdout);
}

QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    QString load = QStringLiteral("?");
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> words = file.readAll().split(' ');
        // The first three fields are the load averages over 1, 5 and 15 minutes.
        if (words.size() >= 3)
            load = QString::fromLatin1(words[0] + ' ' + words[1] + ' ' + words[2]);
    }
    return QStringLiteral("load %1 (%2 cores)").arg(load).arg(QThread::idealThreadCount());
}

// "--sizes 8,,x" gives 8 and 1: empty parts are dropped, and text that is not a number becomes 0
// and is raised to 1.
std::vector<int> takeSizes(QStringList& arguments, const std::vector<int>& fallback)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--sizes"));
    if (at < 0 || at + 1 >= arguments.size())
        return fallback;
    std::vector<int> sizes;
    for (const QString& size : arguments.at(at + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(qMax(1, size.toInt()));
    arguments.remove(at, 2);
    return sizes;
}

QStringList generatedFiles(const std::vector<int>& megabytes, const QString& stem)
{
    QStringList paths;
    // Widened to 64 bits before the shift, as 2048 MB would already overflow a 32-bit int.
    for (int size : megabytes)
        paths << writeTemporaryFile(QStringLiteral("%1-%2MB.xml").arg(stem).arg(size),
                                    generatedDocument(qint64(size) << 20));
    return paths;
}

// Lists only the files present on this machine, so the result may be empty.
QStringList realFiles()
{
    QStringList paths;
    for (const char* path : {"/usr/share/vulkan/registry/vk.xml", "/usr/share/mime/packages/freedesktop.org.xml",
                             "/usr/share/xml/iso-codes/iso_639-3.xml"})
        if (QFileInfo::exists(QString::fromLatin1(path)))
            paths << QString::fromLatin1(path);
    return paths;
}

int runColdBench(int argc, char** argv, const ColdBench& bench)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Decided before any application object exists, because the child function creates its own and
    // a process may have only one.
    if (ColdChild::take(arguments)) {
        // Set before the child function runs, so the libraries it starts see the temporary
        // folders.
        if (!bench.childHome.isEmpty())
            useTemporaryHome(QDir::temp().filePath(bench.childHome));
        // With the cold options removed, index 0 is the program and index 1 the document; a
        // missing path gives an empty string.
        return bench.child(argc, argv, arguments.value(1));
    }

    QCoreApplication application(argc, argv);
    arguments = application.arguments().mid(1);
    // Options leave the list step by step: --pairs here, then whatever bench.documents takes, and
    // the rest are file paths.
    const int pairs = int(takeNumberOption(arguments, QStringLiteral("--pairs"), 5));
    const std::optional<QStringList> paths = bench.documents(arguments);
    if (!paths)
        return 1;
    std::printf("%s: fresh processes, %d pairs each, %s\n", qPrintable(bench.title), pairs, qPrintable(machineLoad()));
    for (const QString& path : *paths) {
        const ColdPairRuns runs = runPairs(
            pairs, [&] { return runReference(bench.referenceProgram, bench.referenceArguments + QStringList{path}); },
            [&] { return runSelf({QStringLiteral("--cold-child"), path}); });
        printPairs(QFileInfo(path).fileName(), bench.referenceName, runs, QFileInfo(path).size(), bench.goal,
                   bench.memoryGoal);
    }
    return 0;
}

// Removes the fork moment with its number first, then answers whether the child marker was
// present.
bool ColdChild::take(QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--cold-fork-at"));
    if (at >= 0 && at + 1 < arguments.size()) {
        forkedAt = arguments.at(at + 1).toDouble();
        arguments.remove(at, 2);
    }
    return arguments.removeAll(QStringLiteral("--cold-child")) > 0;
}

double ColdChild::secondsSinceFork()
{
    // Stays -1 when no moment was passed, as when the child mode is started by hand.
    return forkedAt > 0 ? now() - forkedAt : -1;
}

void ColdChild::split(const char* name, double seconds)
{
    // The format is what execute parses, so the name must not contain spaces.
    std::printf("split %s %.6f\n", name, seconds);
}

void ColdChild::value(const char* name, double number)
{
    std::printf("value %s %.0f\n", name, number);
}

// The shared libraries mapped into this process (those loaded at start and any opened since):
// each one costs start-up time before the first byte.
static int sharedLibraryCount()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A library usually has several mappings, one per line; the set keeps each path once. The
        // path starts at the first slash.
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.indexOf(".so", slash) >= 0)
            paths.insert(line.mid(slash));
    }
    return int(paths.size());
}

void ColdChild::finish(int status)
{
    value("shared-libraries", sharedLibraryCount());
    // Needed because _exit does not flush stdio, and output to a pipe is still buffered here.
    // Leaving this way also skips destructors and exit handlers, keeping teardown out of the
    // measured time.
    std::fflush(stdout);
    _exit(status);
}

}  // namespace QuorvelBench
