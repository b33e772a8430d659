// Shared pieces of the benchmarks: generated documents, timing of reference commands and
// peak memory. Benchmarks print ratios against a reference run on the same input.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace QuorvelBench {

// A deterministic document of about `bytes` bytes (UTF-8): nested sections with attributes,
// text with accented and astral characters, comments, PIs, CDATA and references.
QByteArray generatedDocument(qint64 bytes);

// Takes "<name> <number>" out of `arguments` and answers the number (at least 1), or `fallback`
// when the option is not there.
qint64 takeNumberOption(QStringList& arguments, const QString& name, qint64 fallback);

// Writes `contents` to a file in the temporary folder and answers its path.
QString writeTemporaryFile(const QString& name, const QByteArray& contents);

// Wall-clock seconds of running `program` with `arguments` (output discarded); -1 on failure.
double secondsToRun(const QString& program, const QStringList& arguments);

// Seconds of the best of `repeats` runs of `work`.
double bestSeconds(int repeats, const std::function<void()>& work);

// Peak resident memory of this process so far, in bytes.
qint64 peakResidentBytes();
// Current resident memory of this process, in bytes.
qint64 currentResidentBytes();

// The middle value of `values` (the upper middle of an even count); -1 when there is none.
double median(std::vector<double> values);

// Seconds on a steady clock (only differences mean anything).
double now();

// Points HOME and the XDG folders (config, data, state, cache, runtime) into `folder`, made
// here, so that a run never reads or writes the user's own preferences, workspace or socket.
void useTemporaryHome(const QString& folder);

// What a step run in a child process of its own reports. Benchmarks derive their own
// figures from it; they travel back from the child as bytes, so they stay plain values.
struct ProcessMeasure {
    double seconds = 0;
    double peakMB = 0;  // the child's peak resident memory
    bool ok = false;
};

// `program <arguments>` as a child process (found on PATH), its output discarded: its wall-clock
// seconds, its peak memory and whether it exited with status 0; stock allocator settings.
ProcessMeasure command(const QString& program, const QStringList& arguments);

// `xmllint <options> <path>` as a child process, its output discarded: its wall-clock seconds,
// its peak memory and whether it exited with status 0. It runs with the C library's stock
// allocator settings (GLIBC_TUNABLES is not passed on).
ProcessMeasure xmllint(const QStringList& options, const QString& path);
ProcessMeasure xmllintNoout(const QString& path);

// Forks; the child runs `work`, then sends the `size` bytes at `result` (which `work` filled
// in the child's copy of memory) back into the parent's `result`, and exits. False when the
// child could not be made or did not send them all.
bool runInChildProcess(const std::function<void()>& work, void* result, std::size_t size);

// Runs `step` in a child process of its own, so that its peak memory is that step's alone,
// and answers the `Measure` (a ProcessMeasure or one derived from it) that `step` filled,
// with the child's peak memory; a default Measure when the child did not report.
template <typename Measure>
Measure isolated(const std::function<void(Measure&)>& step)
{
    static_assert(std::is_trivially_copyable_v<Measure> && std::is_base_of_v<ProcessMeasure, Measure>);
    Measure measure{};
    const bool reported = runInChildProcess(
        [&] {
            step(measure);
            measure.peakMB = double(peakResidentBytes()) / 1048576.0;
        },
        &measure, sizeof measure);
    return reported ? measure : Measure{};
}

// What `pairs` cold runs of a step and of its reference measured, one of each per pair.
template <typename Measure>
struct ColdPairs {
    std::vector<ProcessMeasure> reference;
    std::vector<Measure> ours;
};

// Runs `pairs` pairs: the reference, then `step` in a child process of its own (the first run
// of a fresh process: a cold heap, as a user meets it). Alternating the two lets both see the
// same load of a shared machine; compare their medians.
template <typename Measure>
ColdPairs<Measure> coldPairs(int pairs, const std::function<ProcessMeasure()>& reference,
                             const std::function<void(Measure&)>& step)
{
    ColdPairs<Measure> runs;
    for (int i = 0; i < pairs; ++i) {
        runs.reference.push_back(reference());
        runs.ours.push_back(isolated<Measure>(step));
    }
    return runs;
}

// The median of one field (a member pointer, e.g. &ProcessMeasure::seconds) over `measures`.
template <typename Measure, typename Field>
double medianOf(const std::vector<Measure>& measures, Field field)
{
    std::vector<double> values;
    for (const Measure& m : measures)
        values.push_back(double(m.*field));
    return median(std::move(values));
}

// True when every measure reported success.
template <typename Measure>
bool allOK(const std::vector<Measure>& measures)
{
    for (const Measure& m : measures)
        if (!m.ok)
            return false;
    return !measures.empty();
}

}  // namespace QuorvelBench
