/*
 * Helpers for start-up that read options, print the usage text, move output into the log file,
 * record the command line and report uncaught exceptions. They keep no shared variables: results
 * travel through the caller's flags, return values and the process's own descriptors. Redirection
 * creates the log folder, rolls a large log aside and only then opens the log, so new output lands
 * in the current file. The command-line entry joins the arguments to a digest of the executable
 * and goes out through the caller's log client.
 */
#include "app/QVProcessStartup.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "0"
#endif

bool QVOptionMatches(const char* argument, const char* option)
{
    // Comparing only the shorter length lets the "--help" of the usage text select "--help-set": 6
    // characters are compared and they agree. Likewise "--no-redirect=x" is compared over 13
    // characters and matches.
    const size_t length = std::min(std::strlen(argument), std::strlen(option));
    return std::memcmp(argument, option, length) == 0;
}

void QVParseOptions(int argc, char** argv, bool* noRedirect, bool* help)
{
    for (int i = 0; i < argc; ++i) {
        if (QVOptionMatches(argv[i], "--no-redirect"))
            *noRedirect = true;
        else if (QVOptionMatches(argv[i], "--help-set"))
            *help = true;
    }
}

void QVPrintUsage(const char* programName)
{
    // The log's real place: the folder the platform maps the user's log folder to.
    const QByteArray log = quorvel_log_file_path().toUtf8();
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "VELK Quorvel Version %s\n", QUORVEL_VERSION);
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "usage: %s [--help] [--no-redirect]\n", programName);
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "where:\n");
    std::fprintf(stderr, "  --help          displays this help\n");
    std::fprintf(stderr, "  --no-redirect   disables redirection of output to %s\n", log.constData());
    std::fprintf(stderr, "\n");
}

bool QVRollOverLogFile(platform::SystemLog* client)
{
    const QString path = quorvel_log_file_path();
    const QString previous = quorvel_previous_log_file_path();
    const QFileInfo info(path);
    // A log of 2,097,152 bytes stays in place; one byte more and it is moved.
    if (!info.exists() || info.size() < QVLogFileRollOverSize)
        return false;
    // A failed removal is logged but does not stop the move, because a POSIX rename replaces an
    // existing target by itself.
    if (std::remove(QFile::encodeName(previous).constData()) != 0) {
        client->log(QVLogLevelError, QStringLiteral("Could not remove old log file %1: %2")
                                         .arg(previous, QString::fromLocal8Bit(std::strerror(errno)))
                                         .toUtf8());
    }
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(previous).constData()) != 0) {
        client->log(QVLogLevelError, QStringLiteral("Could not roll over %1 to %2: %3")
                                         .arg(path, previous, QString::fromLocal8Bit(std::strerror(errno)))
                                         .toUtf8());
        return false;
    }
    return true;
}

void QVRedirectOutputToLogFile(platform::SystemLog* client)
{
    // Must come first: O_CREAT below creates the file but not a missing folder.
    platform::Paths::ensureFolder(platform::Paths::logsFolder());
    QVRollOverLogFile(client);
    // Text still buffered from before the switch would otherwise come out in the log file.
    quorvel_flush_standard_streams();
    const QByteArray path = QFile::encodeName(quorvel_log_file_path());
    // O_APPEND makes writes through either stream go to the end of the file. The copies made by
    // dup2 do not inherit O_CLOEXEC, so child processes keep their standard output and error. The
    // owner-only mode applies only when this call creates the file.
    const int file = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file < 0) {
        client->log(QVLogLevelError, QStringLiteral("Could not open log file %1: %2")
                                         .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno)))
                                         .toUtf8());
        return;  // output stays where it was
    }
    ::dup2(file, STDOUT_FILENO);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
}

QByteArray QVExecutableDigest(const char* programPath)
{
    // argv[0] is often a bare name found on the PATH: then the file is the running executable.
    const QString path = programPath && std::strchr(programPath, '/') ? QFile::decodeName(programPath)
                                                                      : QStringLiteral("/proc/self/exe");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QFile executable(path);
    // With a null programPath nothing is opened, and the result is the digest of no data.
    if (programPath && executable.open(QIODevice::ReadOnly)) {
        // An empty file, or one that cannot be mapped, is read through the device instead.
        if (const uchar* bytes = executable.size() > 0 ? executable.map(0, executable.size()) : nullptr)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(bytes), executable.size()));
        else
            hash.addData(&executable);
    }
    return hash.result();
}

QByteArray QVCommandLineLogLine(int argc, char** argv)
{
    constexpr qsizetype BufferSize = 4096;
    const QByteArray digest = QVExecutableDigest(argc > 0 ? argv[0] : nullptr);
    QByteArray line("VELK Quorvel executed with command line: ");
    for (int i = 0; i < argc; ++i)
        line += QByteArray(argv[i]) + ' ';
    // Four bytes become eight digits, so 0a 1b 2c 3d is written 0A1B2C3D. They come last, so a
    // command line that exceeds the limit loses them first.
    line += digest.left(4).toHex().toUpper();
    // The buffer's last two bytes are kept for the line break the client adds and the end.
    return line.left(BufferSize - 2);
}

void QVLogCommandLine(int argc, char** argv, platform::SystemLog* client)
{
    client->log(QVLogLevelInformation, QVCommandLineLogLine(argc, argv));
}

namespace {

// A terminate handler must not return, hence the abort after reporting. The exception pointer is
// null when terminate was called with no exception being handled.
[[noreturn]] void terminateWithReport()
{
    QVUncaughtExceptionHandler(std::current_exception());
    std::abort();
}

}  // namespace

void QVInstallUncaughtExceptionHandler()
{
    std::set_terminate(&terminateWithReport);
}

void QVUncaughtExceptionHandler(const std::exception_ptr& exception)
{
    // Logged before the hand-over, so the line is already out if the reporter itself fails.
    QVLogFunction(QVLogLevelInformation, "Quorvel is terminating due to an unhandled error condition (exception)");
    QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()->applicationException(exception);
}
