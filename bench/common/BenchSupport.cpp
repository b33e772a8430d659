/*
 * Supplies the benchmarks with test input, clocks and child processes to measure. One group builds
 * or writes documents, takes options out of an argument list and finds medians; another reads this
 * process's own memory from /proc. The process runners share one shape: flush stdout, fork, let
 * the child work or exec, then collect what it left, either kernel accounting through wait4 or raw
 * bytes through a pipe. Failures come back as values, such as -1, false or a measure whose ok is
 * unset.
 */
#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QuorvelBench {

// Appends numbered chapters until the target is reached, so the result overshoots by at most one
// chapter and the closing tag. Only the chapter number varies, which makes equal sizes give equal
// bytes.
QByteArray generatedDocument(qint64 bytes)
{
    QByteArray out;
    // The slack holds the last chapter and the closing tag, so the buffer need not grow at the
    // end.
    out.reserve(bytes + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE book [\n  <!ENTITY product \"Quorvel\">\n]>\n"
           "<book xmlns=\"http://example.org/book\" xmlns:x=\"http://example.org/x\" version=\"1\">\n";
    qint64 n = 0;
    while (out.size() < bytes) {
        ++n;
        out += "  <chapter id=\"c" + QByteArray::number(n) + "\" x:level='2'>\n";
        out += "    <title>Chapter " + QByteArray::number(n) + " \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80</title>\n";
        out += "    <!-- comment " + QByteArray::number(n) + " -->\n";
        out += "    <para>Some text &amp; more text about &product; with <emph role=\"b\">emphasis</emph> "
               "and a reference &#x41;.</para>\n";
        out += "    <?render mode=\"fast\"?>\n";
        out += "    <code><![CDATA[if (a < b && c > d) return;]]></code>\n";
        out += "    <list><item n=\"1\"/><item n=\"2\"/><item n=\"3\">three</item></list>\n";
        out += "  </chapter>\n";
    }
    out += "</book>\n";
    return out;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // Three values give index 1; four give index 2.
    return values[values.size() / 2];
}

// A name that is the last argument has no number, so it stays in the list and the fallback is
// returned. Text that is not a number converts to 0 and is raised to 1.
qint64 takeNumberOption(QStringList& arguments, const QString& name, qint64 fallback)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return fallback;
    const qint64 number = qMax<qint64>(1, arguments.at(at + 1).toLongLong());
    // Name and number both go, so what remains can be read as file paths.
    arguments.remove(at, 2);
    return number;
}

QString writeTemporaryFile(const QString& name, const QByteArray& contents)
{
    const QString path = QDir::temp().filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(contents);
    return path;
}

double secondsToRun(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, arguments);
    // Waits without a time limit. A program that exits with a nonzero code still yields its time;
    // only a failed start or a crash gives -1.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

double bestSeconds(int repeats, const std::function<void()>& work)
{
    // Negative means no run yet, and is the answer when repeats is zero or less.
    double best = -1;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        const double s = t.nsecsElapsed() / 1e9;
        if (best < 0 || s < best)
            best = s;
    }
    return best;
}

// Finds a line such as "VmHWM:   2048 kB", cuts the field name, keeps the first word and
// multiplies by 1024, giving 2097152. The field must include its colon.
static qint64 statusField(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

qint64 peakResidentBytes() { return statusField("VmHWM:"); }
qint64 currentResidentBytes() { return statusField("VmRSS:"); }

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void useTemporaryHome(const QString& folder)
{
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_RUNTIME_DIR", "/.runtime"},
    };
    for (const auto& [name, relative] : folders) {
        const QString path = folder + QLatin1String(relative);
        QDir().mkpath(path);
        // Changes this process's environment, which later children inherit, so it has to happen
        // before code looks these folders up.
        qputenv(name, path.toUtf8());
    }
    // The runtime folder must be the user's alone, or the single-instance socket is not used.
    QFile::setPermissions(folder + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

ProcessMeasure command(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> words{program.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    // Pointers are taken only once the list of words is complete, since growing it could move the
    // strings they point into.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::fflush(stdout);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // The reference runs with the C library's stock allocator settings, whatever the
        // bench was started with (GLIBC_TUNABLES may tune ours).
        unsetenv("GLIBC_TUNABLES");
        execvp(argv[0], argv.data());
        // Reached only when exec fails; the nonzero status leaves ok false.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Reports usage for this one child, not a maximum over every child so far.
    wait4(pid, &status, 0, &usage);
    ProcessMeasure m;
    m.seconds = now() - start;
    m.peakMB = double(usage.ru_maxrss) / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

ProcessMeasure xmllint(const QStringList& options, const QString& path)
{
    return command(QStringLiteral("xmllint"), options + QStringList{path});
}

ProcessMeasure xmllintNoout(const QString& path) { return xmllint({QStringLiteral("--noout")}, path); }

bool runInChildProcess(const std::function<void()>& work, void* result, std::size_t size)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        work();
        [[maybe_unused]] const ssize_t written = write(fds[1], result, size);
        _exit(0);
    }
    // Without this the parent would keep the pipe open itself, and the read below would never end
    // if the child died without writing.
    close(fds[1]);
    const bool reported = read(fds[0], result, size) == ssize_t(size);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return reported;
}

}  // namespace QuorvelBench
