/*
 * Turns messages into time-stamped lines for the log client, and renders backtraces and the log
 * file as text. The operation and function variants only build the message and pass it to
 * quorvel_log, which adds the time and chooses the client. Platform diagnostics are routed into
 * the same function during static initialisation. Reading the log back reports its own failures
 * through this path too.
 */
#include "QVServices/QVSLog.h"

#include "QVServices/QVException.h"
#include "platform/Paths.h"

#include <QFile>
#include <QStringDecoder>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <execinfo.h>

platform::SystemLog* quorvel_log_client = platform::SystemLog::client();

namespace {

// Atomic because a thread may be logging while another replaces the clock.
std::atomic<QVLogClock> g_clock{nullptr};

bool readClock(struct timeval* tv)
{
    // Loaded once, so the pointer tested is the pointer called even if it is replaced in between.
    if (QVLogClock clock = g_clock.load())
        return clock(tv);
    return gettimeofday(tv, nullptr) == 0;
}

// Platform-layer diagnostics share the log's line format.
void platformDiagnostic(int level, const QString& message)
{
    quorvel_log(quorvel_log_client, nullptr, level, message.toUtf8().constData());
}

// The initialiser runs for its side effect alone. It follows quorvel_log_client in the same
// translation unit, so the client is set before the first routed diagnostic.
[[maybe_unused]] const bool g_diagnosticsRouted = [] {
    platform::setDiagnosticHandler(platformDiagnostic);
    return true;
}();

}  // namespace

void quorvel_set_log_clock(QVLogClock clock)
{
    g_clock = clock;
}

int quorvel_log(platform::SystemLog* client, void*, int level, const char* utf8Message)
{
    // Exactly fits a stamp such as "14:03:09.000042": 15 characters and the terminator. It stays
    // empty if the clock or the conversion to local time fails, and the line is still written.
    char stamp[16] = "";
    struct timeval tv;
    if (readClock(&tv)) {
        struct tm local;
        const time_t seconds = tv.tv_sec;
        if (localtime_r(&seconds, &local))
            std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%06d", local.tm_hour, local.tm_min, local.tm_sec,
                          static_cast<int>(tv.tv_usec));
    }
    QByteArray line(" ");
    line += stamp;
    line += "  ";
    line += utf8Message ? utf8Message : "";
    // A null client falls back to the process-wide one, which also covers a call made before
    // quorvel_log_client has been initialised.
    return (client ? client : platform::SystemLog::client())->log(level, line);
}

QString quorvel_backtrace_from_addresses(void* const* addresses, int count)
{
    QString text;
    if (count <= 0 || !addresses)
        return text;
    // The result is null when memory runs out; the loop then prints the bare addresses in
    // hexadecimal, so a backtrace is still produced.
    char** symbols = backtrace_symbols(addresses, count);
    for (int i = 0; i < count; ++i) {
        text += symbols ? QString::fromLocal8Bit(symbols[i])
                        : QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(addresses[i]), 0, 16);
        text += QLatin1Char('\n');
    }
    // The strings live in the same allocation as the array, so one free releases everything;
    // freeing null does nothing.
    free(symbols);
    return text;
}

QString quorvel_exception_backtrace(const QVException& exception)
{
    const std::vector<void*>& addresses = exception.callStackReturnAddresses();
    return quorvel_backtrace_from_addresses(addresses.data(), static_cast<int>(addresses.size()));
}

QString quorvel_current_backtrace()
{
    void* addresses[128];
    const int count = backtrace(addresses, 128);
    return quorvel_backtrace_from_addresses(addresses, count);
}

QString quorvel_log_file_path()
{
    return platform::Paths::logsFolder() + QLatin1Char('/') + platform::Paths::bundleName() + QStringLiteral(".log");
}

QString quorvel_previous_log_file_path()
{
    return platform::Paths::logsFolder() + QLatin1Char('/') + platform::Paths::bundleName()
           + QStringLiteral(".previous.log");
}

void quorvel_flush_standard_streams()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

QString quorvel_log_file_contents()
{
    // If the standard streams write to this file, text still in their buffers would be missing
    // from what is read.
    quorvel_flush_standard_streams();
    const QString path = quorvel_log_file_path();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString error = file.errorString();
        QVLogFunction(QVLogLevelInformation, "unable to load log file contents from \"%@\": %@",
                      QStringLiteral("file://") + path, error);
        QVLogFunction(QVLogLevelInformation, "not even ISO-Latin-1 worked: %@", error);
        return QString();
    }
    const QByteArray bytes = file.readAll();
    // Stateless makes a sequence cut off at the end of the data count as an error instead of being
    // held back for a next chunk.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QVLogFunction(QVLogLevelInformation, "unable to load log file contents from \"%@\": %@",
                  QStringLiteral("file://") + path, QStringLiteral("the file is not valid UTF-8"));
    // Latin-1 maps every byte to a character, so this fallback cannot fail.
    return QString::fromLatin1(bytes);
}

QString quorvel_log_file_tail()
{
    const QString text = quorvel_log_file_contents();
    if (text.isNull())
        return QString();
    const qsizetype start = std::max<qsizetype>(0, text.size() - 50000);
    if (start == 0)
        return text;
    // Searching backwards widens the tail to a whole line. With 120,000 units start is 70,000; a
    // line break at 69,950 gives 50,050 units, the break itself being the first.
    const qsizetype lineBreak = text.lastIndexOf(QLatin1Char('\n'), start - 1);
    return text.mid(lineBreak >= 0 ? lineBreak : start);
}

void quorvel_check_memory_available(quint64) {}

void quorvel_check_default_memory_available()
{
    quorvel_check_memory_available(33554432);
}

QString quorvel_operation_name(const char* prettyFunction)
{
    QString name = QString::fromUtf8(prettyFunction);
    // The arguments go first, because the last space must be the one after the return type: "void
    // A::f(int, char)" becomes "void A::f" and then "A::f".
    const qsizetype paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0)
        name.truncate(paren);
    const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
    if (space >= 0)
        name = name.mid(space + 1);
    // A pointer or reference mark can be attached to the name, as in "char *A::f", and survives
    // the cut at the space.
    while (name.startsWith(QLatin1Char('*')) || name.startsWith(QLatin1Char('&')))
        name.remove(0, 1);
    return name;
}

void quorvel_log_operation(int level, const QString& operation, int line, const void* object, const QString& text)
{
    const QString message = platform::format("%s:%d:%p  %@", operation, line, object, text);
    quorvel_log(quorvel_log_client, nullptr, level, message.toUtf8().constData());
}

void quorvel_log_function(int level, const char* function, int line, const QString& text)
{
    const QString message = platform::format("%s:%d  %@", function, line, text);
    quorvel_log(quorvel_log_client, nullptr, level, message.toUtf8().constData());
}
