// Shared pieces of the benchmarks: generated documents, timing of reference commands and
// peak memory. Benchmarks print ratios against a reference run on the same input.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace QuorvelBench {

// A deterministic document of about `bytes` bytes (UTF-8): nested sections with attributes,
// text with accented and astral characters, comments, PIs, CDATA and references.
QByteArray generatedDocument(qint64 bytes);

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

}  // namespace QuorvelBench
