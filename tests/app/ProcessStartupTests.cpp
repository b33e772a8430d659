// The process's start-up: options, the log file's roll-over and redirection, the start-up line.
#include "app/QVProcessStartup.h"

#include "QVServices/QVSLog.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void writeFileOfSize(const QString& path, qint64 size, char fill)
{
    platform::Paths::ensureFolder(platform::Paths::logsFolder());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(size, fill));
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(ProcessStartup, OptionsMatchOverTheShorterLength)
{
    const struct {
        std::vector<const char*> arguments;
        bool noRedirect, help;
    } cases[] = {
        {{"/usr/bin/quorvel"}, false, false},
        {{"quorvel", "--help"}, false, true},
        {{"quorvel", "--he"}, false, true},
        {{"quorvel", "--help-settings"}, false, true},
        {{"quorvel", "--no-r"}, true, false},
        {{"quorvel", "--"}, true, false},  // matches both; no-redirect is tried first
        {{"quorvel", ""}, true, false},
        {{"quorvel", "--help", "--no-redirect"}, true, true},
        {{"quorvel", "file.xml"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        bool noRedirect = false, help = false;
        std::vector<char*> argv;
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        QVParseOptions(int(argv.size()), argv.data(), &noRedirect, &help);
        EXPECT_EQ(noRedirect, c.noRedirect);
        EXPECT_EQ(help, c.help);
    }
}

TEST(ProcessStartup, TheLogRollsOverFromItsThresholdOn)
{
    const QString log = quorvel_log_file_path();
    const QString previous = quorvel_previous_log_file_path();
    QFile::remove(previous);
    writeFileOfSize(log, QVLogFileRollOverSize - 1, 'a');
    EXPECT_FALSE(QVRollOverLogFile(quorvel_log_client));
    EXPECT_EQ(QFile(log).size(), QVLogFileRollOverSize - 1);
    EXPECT_FALSE(QFile::exists(previous));

    writeFileOfSize(log, QVLogFileRollOverSize, 'b');
    EXPECT_TRUE(QVRollOverLogFile(quorvel_log_client));
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(contentsOf(previous), QByteArray(QVLogFileRollOverSize, 'b'));

    // An older previous log gives way to the newer one.
    writeFileOfSize(log, QVLogFileRollOverSize + 10, 'c');
    EXPECT_TRUE(QVRollOverLogFile(quorvel_log_client));
    EXPECT_EQ(contentsOf(previous), QByteArray(QVLogFileRollOverSize + 10, 'c'));
}

TEST(ProcessStartup, OutputIsAppendedToAnOwnerOnlyLogFile)
{
    const QString log = quorvel_log_file_path();
    QFile::remove(log);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // the redirection is for good: only a child process can try it
        QVRedirectOutputToLogFile(quorvel_log_client);
        std::fprintf(stdout, "to standard output\n");
        std::fflush(stdout);
        std::fprintf(stderr, "to standard error\n");
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contentsOf(log), QByteArray("to standard output\nto standard error\n"));
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST(ProcessStartup, TheStartUpLineNamesTheArgumentsAndTheExecutablesFingerprint)
{
    char program[] = "/nonexistent/quorvel";
    char argument[] = "a b.xml";
    char* argv[] = {program, argument};
    // An executable that cannot be read is fingerprinted as empty input (SHA-256 e3b0c442...).
    EXPECT_EQ(QVCommandLineLogLine(2, argv),
              QByteArray("VELK Quorvel executed with command line: /nonexistent/quorvel a b.xml E3B0C442"));

    std::string longArgument(5000, 'x');
    char* longArgv[] = {program, longArgument.data()};
    EXPECT_EQ(QVCommandLineLogLine(2, longArgv).size(), 4094);
}

TEST(ProcessStartup, ABareProgramNameIsFingerprintedFromTheRunningExecutable)
{
    QFile self(QStringLiteral("/proc/self/exe"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray expected = QCryptographicHash::hash(self.readAll(), QCryptographicHash::Sha256);
    EXPECT_EQ(QVExecutableDigest("app_tests"), expected);
    char program[] = "quorvel";
    char* argv[] = {program};
    EXPECT_EQ(QVCommandLineLogLine(1, argv),
              "VELK Quorvel executed with command line: quorvel " + expected.left(4).toHex().toUpper());
    // A path is read as given, even one without a folder part ("./quorvel").
    EXPECT_EQ(QVExecutableDigest("./no-such-file"), QCryptographicHash::hash({}, QCryptographicHash::Sha256));
}
