// Captures the process log's lines while alive (converter tests that check logged input
// errors and warnings). One at a time, on one thread.
#pragma once

#include "QVServices/QVSLog.h"

#include <QStringList>

class ConverterLogCapture {
public:
    ConverterLogCapture()
    {
        lines().clear();
        quorvel_log_client->setSink([](int, const QByteArray& line) { lines() << QString::fromUtf8(line); }, false);
    }
    ~ConverterLogCapture() { quorvel_log_client->setSink(nullptr, true); }
    ConverterLogCapture(const ConverterLogCapture&) = delete;
    ConverterLogCapture& operator=(const ConverterLogCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }
    // The captured lines' texts after the operation prefix ("...:<line>:<address>  ").
    static QStringList texts()
    {
        QStringList result;
        for (const QString& line : lines()) {
            const qsizetype separator = line.lastIndexOf("  ");
            result << (separator < 0 ? line : line.mid(separator + 2));
        }
        return result;
    }
};
