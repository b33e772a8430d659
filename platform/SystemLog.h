// The process-wide log client: writes whole lines at a level (3 error, 6 information,
// 7 debug) to standard error, one write(2) per line under a mutex, so lines of different
// threads never interleave. Standard error is redirected to the log file at start-up.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

class SystemLog {
public:
    enum Level { Error = 3, Information = 6, Debug = 7 };

    // The one client of the process; never destroyed, so it works during static destruction.
    static SystemLog* client();

    // Writes `line` and a line break to standard error (and to an extra sink when set).
    // Answers 0 on success, -1 when the write failed.
    int log(int level, const QByteArray& line);

    // Tests capture lines here instead of (in addition to) standard error.
    using Sink = void (*)(int level, const QByteArray& line);
    void setSink(Sink sink, bool alsoToStandardError);

private:
    SystemLog() = default;
};

// Diagnostics of the platform layer itself go through this hook, which the services
// library points at its log function; by default the line goes to the client as it is.
using DiagnosticHandler = void (*)(int level, const QString& message);
void setDiagnosticHandler(DiagnosticHandler handler);
void diagnostic(int level, const QString& message);

}  // namespace platform
