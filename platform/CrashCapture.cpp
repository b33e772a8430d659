/*
 * Records a fatal signal in a file opened while the process is still healthy, and finds and
 * decodes such files in a later run. enable() prepares what handleSignal needs in file-scope
 * variables and only then installs the handlers; disable() undoes this, handlers first.
 * handleSignal writes "Key: value" lines and a backtrace, and parseReport reads that same layout,
 * so the two must change together. On the reading side pendingReportPath picks a file for
 * loadPendingReport and purgePendingReport.
 */
#include "platform/CrashCapture.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The index in this list is also the index into g_previous. A signal added here needs its own case
// in signalName.
constexpr int CapturedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int SignalCount = sizeof(CapturedSignals) / sizeof(CapturedSignals[0]);

// State read by the handler: set up before the handlers go in, never freed.
int g_fd = -1;
// Holds g_headerLength bytes and no terminator, so it is written with writeAll and not writeText.
char g_header[256];
size_t g_headerLength = 0;
char g_path[4096];
struct sigaction g_previous[SignalCount];
bool g_enabled = false;
// Set once and not cleared: a second captured signal, such as a fault while the report is being
// written, goes straight to the default action.
volatile sig_atomic_t g_handling = 0;

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "SIGUNKNOWN";
    }
}

// ---- async-signal-safe helpers: no allocation, no locks, no stdio ----

void writeAll(const char* text, size_t length)
{
    while (length > 0) {
        // write() may take only part of the text, so the loop advances by what was taken and
        // repeats an interrupted call.
        const ssize_t written = write(g_fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void writeText(const char* text)
{
    writeAll(text, strlen(text));
}

void writeNumber(unsigned long long value, unsigned base, bool negative = false)
{
    char digits[32];
    // Digits are filled in from the end, lowest first: 255 in base 16 stores f twice and leaves at
    // on 30. The do loop gives zero its one digit, and stopping at index 1 keeps a place for the
    // sign.
    size_t at = sizeof(digits);
    do {
        digits[--at] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0 && at > 1);
    if (negative)
        digits[--at] = '-';
    writeAll(digits + at, sizeof(digits) - at);
}

void handleSignal(int signal, siginfo_t* info, void*)
{
    if (!g_handling) {
        g_handling = 1;
        if (g_fd >= 0) {
            writeAll(g_header, g_headerLength);
            writeText("Time: ");
            writeNumber(static_cast<unsigned long long>(time(nullptr)), 10);
            writeText("\nSignal: ");
            writeText(signalName(signal));
            writeText("\nCode: ");
            const long long code = info ? info->si_code : 0;
            // writeNumber takes an unsigned value, so the sign travels apart: a code of -6 is
            // passed as 6 with negative set.
            writeNumber(static_cast<unsigned long long>(code < 0 ? -code : code), 10, code < 0);
            writeText("\nAddress: 0x");
            writeNumber(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16);
            writeText("\nBacktrace:\n");
            void* frames[128];
            const int count = backtrace(frames, 128);
            // Writes straight to the descriptor, where backtrace_symbols would call malloc,
            // perhaps in the middle of a crash inside malloc.
            backtrace_symbols_fd(frames, count, g_fd);
            fsync(g_fd);
        }
    }
    // The default action ends the process (and leaves a core where the system keeps them).
    ::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and takes effect on
    // return, with the default action. The actions in g_previous are not called.
    raise(signal);
}

void removeOwnFileAtExit()
{
    CrashCapture::disable();
}

bool processIsGone(qint64 pid)
{
    // Signal 0 only tests for existence. Just ESRCH counts as gone, since EPERM means the process
    // runs under another user. Zero and negative numbers are ruled out first because kill reads
    // them as process groups.
    return pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

QRegularExpression reportName()
{
    return QRegularExpression(QStringLiteral("^Quorvel-(\\d+)\\.crash$"));
}

}  // namespace

QString CrashCapture::privateFolder(Error* error)
{
    const QString folder = Paths::crashReportsFolder();
    Paths::ensureFolder(folder);
    struct stat status {};
    const QByteArray path = QFile::encodeName(folder);
    // lstat does not follow links, so a symlink in the folder's place fails S_ISDIR even when it
    // points to a directory.
    if (lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid()) {
        setError(error,
                 errorWithDescription(
                     POSIXErrorDomain, EPERM,
                     QStringLiteral("The crash report folder %1 is not a folder of this user.").arg(folder)));
        return QString();
    }
    // Tests the group and other bits: 0755 & 077 is 055, so chmod runs, while 0700 gives 0 and
    // skips it.
    if ((status.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0) {
        setError(
            error,
            errorWithDescription(POSIXErrorDomain, errno,
                                 QStringLiteral("The crash report folder %1 cannot be made private.").arg(folder)));
        return QString();
    }
    return folder;
}

bool CrashCapture::enable(Error* error)
{
    if (g_enabled)
        return true;
    const QString folder = privateFolder(error);
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(QStringLiteral("%1/Quorvel-%2.crash").arg(folder).arg(getpid()));
    // Equality is refused too, because the memcpy below also copies the terminator.
    if (size_t(path.size()) >= sizeof(g_path))
        return setError(error, errorWithDescription(POSIXErrorDomain, ENAMETOOLONG, QStringLiteral("Path too long.")));
    unlink(path.constData());  // a file of an earlier process that had our pid
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return setError(
            error,
            errorWithDescription(POSIXErrorDomain, errno,
                                 QStringLiteral("Cannot open %1: %2")
                                     .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno)))));
    memcpy(g_path, path.constData(), size_t(path.size()) + 1);
    const QByteArray header = QStringLiteral("Process: %1\nPID: %2\n").arg(Paths::bundleName()).arg(getpid()).toUtf8();
    g_headerLength = std::min(size_t(header.size()), sizeof(g_header));
    memcpy(g_header, header.constData(), g_headerLength);
    // Must be set before the handlers go in, as handleSignal writes nothing while it is -1. From
    // here disable() closes the descriptor.
    g_fd = fd;

    // The first backtrace loads the unwinder, which allocates: never in the handler.
    void* frames[4];
    backtrace(frames, 4);

    // A stack overflow leaves no stack for the handler: give it its own.
    static constexpr size_t StackSize = 64 * 1024;
    stack_t stack{};
    stack.ss_sp = malloc(StackSize);
    stack.ss_size = StackSize;
    if (stack.ss_sp)
        sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < SignalCount; ++i)
        sigaction(CapturedSignals[i], &action, &g_previous[i]);
    // Outlives disable(), so turning capture on again does not register the exit step twice; a
    // failed atexit is retried by the next enable().
    static bool registered = false;
    if (!registered)
        registered = std::atexit(&removeOwnFileAtExit) == 0;
    g_enabled = true;
    return true;
}

void CrashCapture::disable()
{
    if (!g_enabled)
        return;
    // The handlers come out before the descriptor closes, so that handleSignal cannot write to a
    // closed one.
    for (int i = 0; i < SignalCount; ++i)
        sigaction(CapturedSignals[i], &g_previous[i], nullptr);
    close(g_fd);
    g_fd = -1;
    struct stat status {};
    // A file with content is a crash report and stays for a later run.
    if (stat(g_path, &status) == 0 && status.st_size == 0)
        unlink(g_path);
    g_enabled = false;
}

bool CrashCapture::isEnabled()
{
    return g_enabled;
}

QString CrashCapture::pendingReportPath()
{
    const QString folder = privateFolder(nullptr);
    if (folder.isEmpty())
        return QString();
    QString oldest;
    QDateTime oldestTime;
    const QRegularExpression name = reportName();
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // Our own file is in use only while capture is on; otherwise a file with our pid may be an
        // earlier process's report.
        if (pid == getpid() && g_enabled)
            continue;
        if (entry.size() == 0) {
            // An empty file of a running process is the one it holds open for its own crash, so it
            // must stay.
            if (processIsGone(pid))
                QFile::remove(entry.filePath());  // ended without a crash but without its exit steps
            continue;
        }
        if (oldest.isEmpty() || entry.lastModified() < oldestTime) {
            oldest = entry.filePath();
            oldestTime = entry.lastModified();
        }
    }
    return oldest;
}

// data must not be null. At most 1 << 20 bytes (1,048,576) are read, and the rest of a longer
// report is dropped.
bool CrashCapture::loadPendingReport(QByteArray* data, Error* error)
{
    const QString path = pendingReportPath();
    if (path.isEmpty())
        return setError(error,
                        errorWithDescription(POSIXErrorDomain, ENOENT, QStringLiteral("No crash report is pending.")));
    const QByteArray name = QFile::encodeName(path);
    const int fd = open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    QFile file;
    // Once open succeeds, AutoCloseHandle makes file the owner of the descriptor; until then it
    // has to be closed by hand.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            close(fd);
        return setError(error,
                        errorWithDescription(POSIXErrorDomain, errno, QStringLiteral("Cannot read %1.").arg(path)));
    }
    *data = file.read(1 << 20);
    return true;
}

bool CrashCapture::parseReport(const QByteArray& data, Report* report, Error* error)
{
    Report result;
    bool inBacktrace = false;
    bool haveSignal = false;
    bool havePID = false;
    for (const QByteArray& rawLine : data.split('\n')) {
        const QString line = QString::fromUtf8(rawLine);
        if (inBacktrace) {
            if (!line.isEmpty())
                result.backtrace.append(line);
            continue;
        }
        // For "Code: -6" colon is 4 and the value starts at 6. "Backtrace:" has no space after its
        // colon, so colon is -1 and left(-1) gives the whole line as the key.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        const QString key = line.left(colon);
        const QString value = colon < 0 ? QString() : line.mid(colon + 2);
        bool ok = true;
        if (line == QLatin1String("Backtrace:"))
            inBacktrace = true;
        else if (key == QLatin1String("Process"))
            result.processName = value;
        else if (key == QLatin1String("PID"))
            result.processID = value.toLongLong(&havePID);
        else if (key == QLatin1String("Time"))
            result.timestamp = QDateTime::fromSecsSinceEpoch(value.toLongLong(&ok));
        else if (key == QLatin1String("Signal"))
            haveSignal = !(result.signalName = value).isEmpty();
        else if (key == QLatin1String("Code"))
            result.signalCode = value.toLongLong(&ok);
        else if (key == QLatin1String("Address"))
            result.address = QString(value).remove(QLatin1String("0x")).toULongLong(&ok, 16);
        // A number that does not convert ends the loop, and the check below judges what was read
        // so far.
        if (!ok)
            break;
    }
    // Only pid, signal name and time are required. On failure *report is left untouched.
    if (!havePID || !haveSignal || !result.timestamp.isValid())
        return setError(
            error,
            errorWithDescription(CocoaErrorDomain, 259, QStringLiteral("The crash report is incomplete or damaged.")));
    *report = result;
    return true;
}

QString CrashCapture::renderReport(const Report& report)
{
    // The address is padded to 16 hex digits: 0x1f becomes 0x000000000000001f.
    QString text = QStringLiteral("Process:         %1 [%2]\nDate/Time:       %3\nException Type:  %4\n"
                                  "Exception Codes: %5 at 0x%6\n\nBacktrace:\n")
                       .arg(report.processName)
                       .arg(report.processID)
                       .arg(report.timestamp.toString(Qt::ISODate))
                       .arg(report.signalName)
                       .arg(report.signalCode)
                       .arg(report.address, 16, 16, QLatin1Char('0'));
    for (const QString& line : report.backtrace)
        text += line + QLatin1Char('\n');
    return text;
}

void CrashCapture::purgePendingReport()
{
    for (QString path = pendingReportPath(); !path.isEmpty(); path = pendingReportPath()) {
        // Giving up on a failed removal matters: the next scan would return the same path and the
        // loop would not end.
        if (!QFile::remove(path))
            return;
    }
}

}  // namespace platform
