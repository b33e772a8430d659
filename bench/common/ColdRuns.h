// Cold runs of a path a user waits for, paired with a reference tool run the same way: both
// are fresh processes started with exec (process start-up, reading the file and the result
// included), one of each per pair, alternating (A B A B) so that both meet the same load of a
// shared machine. The figure is the median of the per-pair ratios, with their spread.
//
// Our side is the benchmark's own executable started again with "--cold-child ..." arguments:
// the child does its step and prints "split <name> <seconds>" and "value <name> <number>"
// lines (the in-process split), which the parent collects.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace QuorvelBench {

// One exec'd run: wall-clock seconds from the fork to the exit, peak resident memory, exit
// status 0, and the child's split lines (ours only).
struct ColdRun {
    double seconds = -1;
    double peakMB = 0;
    bool ok = false;
    QMap<QString, double> splits;
    QStringList splitOrder;  // as the child printed them
    QMap<QString, double> values;
};

// `program <arguments>` (found on PATH) with output discarded, stock allocator settings.
ColdRun runReference(const QString& program, const QStringList& arguments);
// This executable again with `arguments` (which should start with "--cold-child"); its output
// is read for split and value lines. The child learns the moment of its fork (see
// ColdChild::secondsSinceFork()).
ColdRun runSelf(const QStringList& arguments);

struct ColdPairRuns {
    std::vector<ColdRun> reference;
    std::vector<ColdRun> ours;
};

// `pairs` pairs, the reference first in each.
ColdPairRuns runPairs(int pairs, const std::function<ColdRun()>& reference, const std::function<ColdRun()>& ours);

// Prints the pairs' figures under `label`: medians of both sides' time and peak memory
// (as a multiple of `fileBytes` when it is positive), the median per-pair ratio with its
// spread (lowest-highest), then each split's and value's median as extra lines. `goal` is
// the ratio asked for (printed, not enforced); `memoryGoal` the multiple of the file (0: none).
void printPairs(const QString& label, const QString& referenceName, const ColdPairRuns& runs, qint64 fileBytes,
                double goal, double memoryGoal = 0);

// "load 1.23 2.34 3.45 (8 cores)": the machine's load averages.
QString machineLoad();

// The benchmark documents: generated documents of each size in `megabytes` (written to the
// temporary folder) and the three real files that this machine has of /usr/share's
// vk.xml, freedesktop.org.xml and iso_639-3.xml.
// Takes "--sizes 10,50" out of `arguments`: the sizes in megabytes, or `fallback`.
std::vector<int> takeSizes(QStringList& arguments, const std::vector<int>& fallback);
QStringList generatedFiles(const std::vector<int>& megabytes, const QString& stem);
QStringList realFiles();

// One cold benchmark: what its main() does in both roles. As the parent it takes
// "--pairs N" (default 5) from the arguments, asks `documents` for the files to time (it may
// take its own options, such as --sizes, from the rest), prints `title` with the pair count
// and the load, then for each file runs `pairs` pairs of `referenceProgram
// referenceArguments <file>` and this executable as a child, and prints them (printPairs
// with `referenceName`, `goal` and `memoryGoal`). As the child ("--cold-child <file>") it
// points HOME and XDG_* at `childHome` in the temporary folder when that is set, then
// runs `child` on the file.
struct ColdBench {
    QString title;
    QString referenceProgram = QStringLiteral("xmllint");
    QStringList referenceArguments;  // the file follows them
    QString referenceName;
    double goal = 1.0;
    double memoryGoal = 0;
    QString childHome;
    // The files; none (nullopt) ends the benchmark with status 1, after the function has said why.
    std::function<std::optional<QStringList>(QStringList& arguments)> documents;
    std::function<int(int argc, char** argv, const QString& path)> child;
};

int runColdBench(int argc, char** argv, const ColdBench& bench);

// The child's side.
class ColdChild {
public:
    // True when `arguments` (the application's, program name first) ask for a child run;
    // takes "--cold-child" and the fork moment out of them.
    static bool take(QStringList& arguments);
    // Seconds since the parent forked this process (exec, dynamic loading and everything up
    // to now), or -1 when not known.
    static double secondsSinceFork();
    static void split(const char* name, double seconds);
    static void value(const char* name, double number);
    // Ends the child at its result, with `status`: what the user waits for ends there; the
    // freeing of what the editor would keep (the text, the result) is not part of it.
    [[noreturn]] static void finish(int status);
};

}  // namespace QuorvelBench
