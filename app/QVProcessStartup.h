// The process's start-up before the application's main loop: the command-line options, the
// usage text, standard output and standard error sent into the log file (rolled over first
// when it has grown past 2 MiB), the start-up log line with the executable's fingerprint,
// and the handler of exceptions that nothing catches. Plain functions, main thread only.
#pragma once

#include "platform/SystemLog.h"

#include <QString>

#include <exception>

// The size from which the log file is moved aside before output is appended to it.
constexpr qint64 QVLogFileRollOverSize = 0x200001;  // 2,097,153 bytes

// Sets the flags of the options found in `argv` (argument 0 included); never clears one. An
// argument selects an option when the two agree over the shorter one's length, and
// "--no-redirect" is tried before "--help-set".
void QVParseOptions(int argc, char** argv, bool* noRedirect, bool* help);
bool QVOptionMatches(const char* argument, const char* option);
void QVPrintUsage(const char* programName);

// Moves the log file to the previous log file when it holds QVLogFileRollOverSize bytes or
// more, logging what fails. Answers whether it was moved.
bool QVRollOverLogFile(platform::SystemLog* client);
// Rolls the log file over, then appends standard output and standard error to it. The file is
// readable by its owner only: it holds paths, URLs and command lines.
void QVRedirectOutputToLogFile(platform::SystemLog* client);

// The SHA-256 digest of the executable: the file `programPath` names when it holds a slash,
// else the running executable (/proc/self/exe); of empty input when it cannot be read.
QByteArray QVExecutableDigest(const char* programPath);
// "VELK Quorvel executed with command line: " then every argument followed by a blank, then the
// first four bytes of the executable's SHA-256 digest in upper-case hexadecimal; the log client
// ends the line. Cut to 4,094 bytes.
QByteArray QVCommandLineLogLine(int argc, char** argv);
void QVLogCommandLine(int argc, char** argv, platform::SystemLog* client);

// Logs the termination line and hands the exception to the shared error reporter.
void QVUncaughtExceptionHandler(const std::exception_ptr& exception);
// Makes QVUncaughtExceptionHandler the process's terminate handler (the process then aborts).
void QVInstallUncaughtExceptionHandler();
