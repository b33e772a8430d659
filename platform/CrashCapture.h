// Our crash capture: for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP a handler writes a
// small report (process name, pid, time, signal name, si_code, si_addr and the raw backtrace)
// with async-signal-safe calls only, to a file opened in advance in the private crash folder
// ($XDG_STATE_HOME/quorvel/crashes, 0700, owned by us and no symlink). The next launch finds
// the report of the earlier run, reads and parses it, and purges it.
//
// One file per running process ("Quorvel-<pid>.crash"), empty until a crash; a normal exit
// removes it, and a scan removes the empty files of processes that are gone.
#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace platform {

class CrashCapture {
public:
    struct Report {
        QString processName;
        qint64 processID = 0;
        QDateTime timestamp;
        QString signalName;
        qint64 signalCode = 0;
        quint64 address = 0;
        QStringList backtrace;
    };

    // Opens this process's report file and installs the handlers; answers success.
    static bool enable(Error* error);
    // Removes the handlers and this process's (empty) report file.
    static void disable();
    static bool isEnabled();

    // The report an earlier process left (the oldest), or an empty path.
    static QString pendingReportPath();
    static bool hasPendingReport() { return !pendingReportPath().isEmpty(); }
    static bool loadPendingReport(QByteArray* data, Error* error);
    static bool parseReport(const QByteArray& data, Report* report, Error* error);
    // The parsed report as readable text.
    static QString renderReport(const Report& report);
    // Removes the pending report (every one, so a crash is handled once).
    static void purgePendingReport();

    // The private folder, created or checked (0700, ours, no symlink); empty when unsafe.
    static QString privateFolder(Error* error);
};

}  // namespace platform
