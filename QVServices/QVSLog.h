// The log and diagnostics functions every subsystem uses.
//
// One log line is " <time>  <message>", the time being local "HH:MM:SS.uuuuuu" (empty when
// the clock cannot be read). Messages from an object's operation read "%s:%d:%p  %@"
// (operation, line, object, text), from a plain function "%s:%d  %@". Levels: 3 error,
// 6 information, 7 debug. Safe to call from any thread; each call writes one whole line.
#pragma once

#include "platform/Format.h"
#include "platform/SystemLog.h"

#include <QString>
#include <sys/time.h>

class QVException;

// The process-wide log client, opened before anything logs.
extern platform::SystemLog* quorvel_log_client;

enum QVLogLevel { QVLogLevelError = 3, QVLogLevelInformation = 6, QVLogLevelDebug = 7 };

// Writes " %s  %s" (time stamp, message) at `level`; `messageHandle` is always null.
// Answers the log client's status (0 on success).
int quorvel_log(platform::SystemLog* client, void* messageHandle, int level, const char* utf8Message);

// One line per frame, innermost first, each followed by "\n".
QString quorvel_backtrace_from_addresses(void* const* addresses, int count);
QString quorvel_exception_backtrace(const QVException& exception);
// The calling thread's backtrace, at most 128 frames.
QString quorvel_current_backtrace();

QString quorvel_log_file_path();
QString quorvel_previous_log_file_path();
void quorvel_flush_standard_streams();
// The whole log file (UTF-8, else Latin-1), or a null string.
QString quorvel_log_file_contents();
// At least the last 50,000 UTF-16 units of the log, starting at a line break when longer;
// a null string without log text.
QString quorvel_log_file_tail();
// Hooks called before large work; they check nothing.
void quorvel_check_memory_available(quint64 byteCount);
void quorvel_check_default_memory_available();

// Tests replace the wall clock; null restores the real one.
using QVLogClock = bool (*)(struct timeval*);
void quorvel_set_log_clock(QVLogClock clock);

// "Class::method" of a __PRETTY_FUNCTION__ text (return type and arguments dropped).
QString quorvel_operation_name(const char* prettyFunction);

// The two message shapes, written at `level` through the process-wide client.
void quorvel_log_operation(int level, const QString& operation, int line, const void* object, const QString& text);
void quorvel_log_function(int level, const char* function, int line, const QString& text);

// QVLog(level, format, ...) from inside a member function; QVLogFunction from a plain function.
#define QVLog(level, ...)                                                                                \
    quorvel_log_operation((level), quorvel_operation_name(__PRETTY_FUNCTION__), __LINE__, this,          \
                          platform::format(__VA_ARGS__))
#define QVLogFunction(level, ...) quorvel_log_function((level), __func__, __LINE__, platform::format(__VA_ARGS__))
