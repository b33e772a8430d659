// Runs a program as a child process and waits for it to end: the stand-in for the platform's
// task launching, as the external XSLT commands use it.
//
// The child gets this process's environment and working folder, standard input from
// /dev/null (a command that reads its input must not wait for the user), and this process's
// standard output and error (callers that want them redirect them in the command).
//
// Threads: blocks the calling thread until the child ends; there is no time limit.
#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

namespace platform {

class Task {
public:
    // Runs `launchPath` (an absolute path) with `arguments`. Answers the exit status (0-255),
    // or 128 plus the signal number for a child ended by a signal, as shells report it; -1 with
    // `error` (POSIX domain, the errno) when the program could not be started.
    static int runAndWait(const QString& launchPath, const QStringList& arguments, Error* error);
};

}  // namespace platform
