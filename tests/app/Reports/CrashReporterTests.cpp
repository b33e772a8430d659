// A real run of the editor crashes through its test-only trigger; the next launch's crash check
// finds the report in the private folder, shows it in the crash window and purges it.
#include "app/Reports/QVCrashReporter.h"
#include "app/Reports/QVCrashReporterWindowController.h"
#include "platform/CrashCapture.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString program()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("../app/quorvel");
}

// Reads the crash window while it runs modally, then closes it.
struct WindowTexts {
    QString comments;
    QString technicalData;
    QString selected;
};

const WindowTexts& closeCrashWindowWhenShown(QTimer& timer)
{
    static WindowTexts texts;
    texts = {};
    auto* controller = QVCrashReporterWindowController::sharedCrashReporterWindowController();
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [controller, &timer] {
        if (!controller->isRunningModally())
            return;
        texts.comments = controller->commentsTextView()->toPlainText();
        texts.technicalData = controller->technicalDataTextView()->toPlainText();
        texts.selected = controller->commentsTextView()->textCursor().selectedText();
        timer.stop();
        controller->close();
    });
    timer.start();
    return texts;
}

}  // namespace

TEST(CrashReporter, ACrashOfARealRunIsShownAtTheNextLaunchAndPurged)
{
    const QString folder = platform::Paths::crashReportsFolder();
    QDir(folder).removeRecursively();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVEL_TEST_CRASH", "SIGSEGV");
    environment.insert("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0");
    child.setProcessEnvironment(environment);
    child.start(program(), {"--no-redirect"});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Only our private folder holds the report, readable by us alone.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_EQ(files.first(), QStringLiteral("Quorvel-%1.crash").arg(pid));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(QFile::encodeName(QDir(folder).filePath(files.first())).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const QString reportPath = QDir(folder).filePath(files.first());
    QFile::copy(reportPath, reportPath + ".kept");

    QTimer timer;
    const WindowTexts& texts = closeCrashWindowWhenShown(timer);
    EXPECT_TRUE(QVCrashReporter::handlePendingCrashReport());
    EXPECT_TRUE(texts.technicalData.contains("Exception Type:  SIGSEGV")) << texts.technicalData.toStdString();
    EXPECT_TRUE(texts.technicalData.contains(QStringLiteral("Quorvel [%1]").arg(pid)));
    // The raw backtrace lines name our binary.
    EXPECT_TRUE(texts.technicalData.contains("quorvel(")) << texts.technicalData.toStdString();
    EXPECT_TRUE(texts.comments.startsWith(QVCrashReporterWindowController::prompt() + "\n\n\n"));
    EXPECT_EQ(texts.selected, QVCrashReporterWindowController::prompt());

    EXPECT_FALSE(platform::CrashCapture::hasPendingReport());
    EXPECT_FALSE(QVCrashReporter::handlePendingCrashReport());

    // The editor's own launch does the same: it logs the crash, purges the report and waits in
    // the crash window (which this test does not operate, so it ends the run).
    QFile::rename(reportPath + ".kept", reportPath);
    environment.remove("QUORVEL_TEST_CRASH");
    QProcess next;
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start(program(), {"--no-redirect"});
    ASSERT_TRUE(next.waitForStarted());
    const QByteArray expected = "Pending crash report indicates Quorvel crashed on ";
    QByteArray output;
    bool logged = false;
    for (int i = 0; i < 600 && !logged && next.state() == QProcess::Running; ++i) {
        next.waitForReadyRead(100);
        output += next.readAll();
        logged = output.contains(expected + "") && output.contains("with signal SIGSEGV");
    }
    EXPECT_TRUE(logged) << output.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(reportPath); }, 10000));
    EXPECT_EQ(next.state(), QProcess::Running);  // the modal window holds the launch
    next.kill();
    next.waitForFinished();
}

TEST(CrashReporter, TheSystemLogOfTheCrashMinuteOrTheNextIsPreferred)
{
    const QString folder = platform::Paths::crashReportsFolder();
    QDir(folder).removeRecursively();
    platform::Paths::ensureFolder(folder);
    const QDateTime crash = QDateTime(QDate(2015, 10, 12), QTime(23, 59, 50));
    const auto place = [&folder](const QString& name, const QByteArray& text) {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    };
    place("Quorvel_2015-10-12-2359_a.crash", "Process: Quorvel [999]\nanother process");
    place("Quorvel_2015-10-13-0000_b.crash", "Process: Quorvel [42]\nours, a minute later");
    platform::CrashCapture::Report report;
    report.processName = "Quorvel";
    report.processID = 42;
    report.timestamp = crash;
    EXPECT_EQ(QVCrashReporter::appleCrashReportForCapturedReport(report),
              "Process: Quorvel [42]\nours, a minute later");
    report.processID = 7;
    EXPECT_TRUE(QVCrashReporter::appleCrashReportForCapturedReport(report).isNull());
    QDir(folder).removeRecursively();
}
