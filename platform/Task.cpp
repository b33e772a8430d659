/*
 * Starts a program with posix_spawn and turns what waitpid reports into one number. The path and
 * arguments are first encoded into byte arrays, and the pointer list for the child is built over
 * them. A failure to start and a failure to wait both go through launchError.
 */
#include "platform/Task.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

Error launchError(const QString& launchPath, int code)
{
    return errorWithDescription(POSIXErrorDomain, code,
                                QStringLiteral("The program \"%1\" could not be started: %2")
                                    .arg(launchPath, QString::fromLocal8Bit(std::strerror(code))));
}

int exitStatus(int waitStatus)
{
    // exit(3) in the child gives 3; an end by signal 9 gives 128 + 9 = 137.
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace

int Task::runAndWait(const QString& launchPath, const QStringList& arguments, Error* error)
{
    // Owns the bytes that argv points into, so it must live until posix_spawn has returned.
    std::vector<QByteArray> storage;
    storage.push_back(launchPath.toLocal8Bit());
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // argv[0] is taken as a path, with no search of PATH. The error number is the return value,
    // not errno.
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        setError(error, launchError(launchPath, started));
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            setError(error, launchError(launchPath, errno));
            return -1;
        }
    }
    return exitStatus(status);
}

}  // namespace platform
