// Reading back what the signal handler wrote, and the folder the reports may live in.
#include "platform/CrashCapture.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(CrashCapture, ParsesWhatTheHandlerWrites)
{
    const QByteArray written =
        "Process: Quorvel\nPID: 4242\nTime: 1444663800\nSignal: SIGBUS\nCode: -6\n"
        "Address: 0x7ffd1234\nBacktrace:\nquorvel(+0x1234) [0x55d0]\nlibc.so.6(+0x42) [0x7f00]\n";
    platform::CrashCapture::Report report;
    ASSERT_TRUE(platform::CrashCapture::parseReport(written, &report, nullptr));
    EXPECT_EQ(report.processName, "Quorvel");
    EXPECT_EQ(report.processID, 4242);
    EXPECT_EQ(report.timestamp.toSecsSinceEpoch(), 1444663800);
    EXPECT_EQ(report.signalName, "SIGBUS");
    EXPECT_EQ(report.signalCode, -6);
    EXPECT_EQ(report.address, 0x7ffd1234u);
    EXPECT_EQ(report.backtrace, QStringList({"quorvel(+0x1234) [0x55d0]", "libc.so.6(+0x42) [0x7f00]"}));

    // Cut short by the crash of the writer itself, or not a report at all.
    for (const QByteArray& damaged : {QByteArray("Process: Quorvel\nPID: 4242\n"),
                                      QByteArray("\x7f"
                                                 "ELF"),
                                      QByteArray("PID: 1\nTime: x\nSignal: SIGSEGV\n")}) {
        platform::Error error;
        EXPECT_FALSE(platform::CrashCapture::parseReport(damaged, &report, &error)) << damaged.constData();
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
}

TEST(CrashCapture, PendingReportsAndTheFolderTheyLiveIn)
{
    const QString folder = platform::Paths::crashReportsFolder();
    QDir(folder).removeRecursively();
    ASSERT_FALSE(platform::CrashCapture::privateFolder(nullptr).isEmpty());
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0);  // no group or other access

    const auto place = [&folder](const QString& name, const QByteArray& text) {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    };
    // An empty file of a running process (ours) is no report; one of a gone process is removed.
    place(QStringLiteral("Quorvel-%1.crash").arg(getpid()), "");
    place("Quorvel-2147483646.crash", "");
    EXPECT_FALSE(platform::CrashCapture::hasPendingReport());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("Quorvel-2147483646.crash")));
    place("Quorvel-2147483645.crash", "Process: Quorvel\n");
    place("notes.txt", "x");
    EXPECT_TRUE(platform::CrashCapture::pendingReportPath().endsWith("Quorvel-2147483645.crash"));
    platform::CrashCapture::purgePendingReport();
    EXPECT_FALSE(platform::CrashCapture::hasPendingReport());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("notes.txt")));

    // A folder that is a link elsewhere is refused: nothing is written through it.
    QDir(folder).removeRecursively();
    const QString elsewhere = folder + "-elsewhere";
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    platform::Error error;
    EXPECT_TRUE(platform::CrashCapture::privateFolder(&error).isEmpty());
    EXPECT_FALSE(platform::CrashCapture::enable(&error));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    QFile::remove(folder);
    QDir(elsewhere).removeRecursively();
}
