/*
 * Passes each log line, under one mutex, to a sink, to standard error or to both. The sink and the
 * diagnostic handler are plain function pointers held in atomics; while no handler is set, a
 * diagnostic ends in the same log call.
 */
#include "platform/SystemLog.h"

#include <atomic>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

std::mutex& writeMutex()
{
    static auto* m = new std::mutex;  // never destroyed: logging works during exit
    return *m;
}

std::atomic<SystemLog::Sink> g_sink{nullptr};
std::atomic<bool> g_sinkAlsoToStderr{true};
std::atomic<DiagnosticHandler> g_diagnosticHandler{nullptr};

// write may take just a part of the data, so the loop goes on from the first byte not yet written;
// an interrupted call (EINTR) is repeated.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SystemLog* SystemLog::client()
{
    static auto* instance = new SystemLog;
    return instance;
}

int SystemLog::log(int level, const QByteArray& line)
{
    QByteArray whole = line;
    whole += '\n';
    std::lock_guard<std::mutex> lock(writeMutex());
    if (Sink sink = g_sink.load()) {
        // The sink gets the line without its line break and runs under the lock, so it must not
        // log or call setSink itself: std::mutex is not recursive.
        sink(level, line);
        if (!g_sinkAlsoToStderr.load())
            return 0;
    }
    return writeAll(STDERR_FILENO, whole.constData(), static_cast<size_t>(whole.size())) ? 0 : -1;
}

void SystemLog::setSink(Sink sink, bool alsoToStandardError)
{
    std::lock_guard<std::mutex> lock(writeMutex());
    g_sink = sink;
    g_sinkAlsoToStderr = alsoToStandardError;
}

void setDiagnosticHandler(DiagnosticHandler handler)
{
    g_diagnosticHandler = handler;
}

void diagnostic(int level, const QString& message)
{
    if (DiagnosticHandler h = g_diagnosticHandler.load())
        h(level, message);
    else
        SystemLog::client()->log(level, message.toUtf8());
}

}  // namespace platform
