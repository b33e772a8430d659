/*
 * Checks what happens after an internal error or an unhandled exception: log lines, a note kept
 * for the next run, a preference flag and an error record handed to a presentation handler. The
 * Reporter fixture swaps in a log sink and a handler that append to globals, and each test reports
 * something and then reads those globals. Two tests go further: one reports from a worker thread
 * while the main thread runs its event loop, and one lets a child process report and exit before
 * its parent reads the note.
 */
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVException.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSPreferences.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// The sink and the handler are plain functions without captures, so what they receive has to live
// in globals. SetUp empties both lists before each test.
QStringList g_lines;
QList<platform::Error> g_presented;
// Thread that ran the latest presentation. SetUp does not reset it, so it says something only
// after a presentation in the same test.
QThread* g_presentedOn = nullptr;

void capture(int, const QByteArray& line) { g_lines << QString::fromUtf8(line); }
void present(const platform::Error& e)
{
    g_presented << e;
    g_presentedOn = QThread::currentThread();
}

class Reporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lines.clear();
        g_presented.clear();
        quorvel_log_client->setSink(capture, false);
        QVErrorRecoveryAttempter::setPresentationHandler(present);
    }
    // The handlers are global to the process, so they are put back here, or later tests would go
    // on writing into these lists.
    void TearDown() override
    {
        quorvel_log_client->setSink(nullptr, true);
        QVErrorRecoveryAttempter::setPresentationHandler(nullptr);
    }
    QVErrorRecoveryAttempter* reporter() { return QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter(); }
    // True if a captured line contains the fragment. The match is case-sensitive and ignores level
    // and order.
    bool logged(const QString& fragment) const
    {
        return std::any_of(g_lines.begin(), g_lines.end(), [&](const QString& l) { return l.contains(fragment); });
    }
};

}  // namespace

TEST_F(Reporter, InternalErrorIsLoggedRecordedAndPresented)
{
    // The flag has to be unset at this point; otherwise the check after the report would pass
    // whether or not the report set it.
    EXPECT_FALSE(QVSPreferences::unhandledErrorEncounteredOnPreviousInvocation());
    // The argument is unsigned long to match %lu. The text comes out as "node kind 3" with the
    // source position before it and "!" after it; the pattern below accepts any line number, so
    // moving this call does not break the test.
    QVReportInternalError("node kind %lu", 3UL);

    ASSERT_GE(g_lines.size(), 2);
    EXPECT_TRUE(g_lines[0].contains("-[QVErrorRecoveryAttempter applicationError:]:"));
    EXPECT_TRUE(g_lines[0].contains(QRegularExpression("  FATAL ERROR \\[.*ErrorRecoveryAttempterTests.cpp:\\d+\\] "
                                                       "Reporter_InternalErrorIsLoggedRecordedAndPresented_Test::TestBody "
                                                       "node kind 3!$")));
    EXPECT_TRUE(logged("current backtrace:\n"));
    EXPECT_TRUE(QVSPreferences::unhandledErrorEncounteredOnPreviousInvocation());
    EXPECT_TRUE(QVErrorRecoveryAttempter::crashReportInfo().startsWith("Unhandled error: FATAL ERROR ["));

    ASSERT_EQ(g_presented.size(), 1);
    EXPECT_EQ(g_presented[0].code, -1);
    EXPECT_EQ(g_presented[0].domain, QVErrorDomain);
    EXPECT_TRUE(g_presented[0].localizedDescription().startsWith("FATAL ERROR"));
    EXPECT_FALSE(g_presented[0].localizedFailureReason().isEmpty());

    // A second report is logged and presented too; the note keeps the first text.
    const QString firstNote = QVErrorRecoveryAttempter::crashReportInfo();
    // The first report is the one nearest the cause, so later reports must not replace it in the
    // note even though they are logged and shown.
    reporter()->applicationError(QStringLiteral("second"));
    EXPECT_EQ(g_presented.size(), 2);
    EXPECT_EQ(QVErrorRecoveryAttempter::crashReportInfo(), firstNote);
}

// A null text is written as "(null)" in the note, while the presented record carries no user info
// at all. The handler is still called once.
TEST_F(Reporter, AReportWithoutTextPresentsAnEmptyRecord)
{
    reporter()->applicationError(QString());
    EXPECT_EQ(QVErrorRecoveryAttempter::crashReportInfo(), "Unhandled error: (null).");
    ASSERT_EQ(g_presented.size(), 1);
    EXPECT_TRUE(g_presented[0].userInfo.isEmpty());
}

// The description depends on what was thrown: our own exception supplies its text and backtrace, a
// thrown string is quoted, and a standard exception or a null pointer gets the general sentence.
TEST_F(Reporter, ExceptionsOfEachKind)
{
    struct Case {
        const char* name;
        std::exception_ptr thrown;
        QString description;  // a regular expression
        // Whether a log line with the exception's own backtrace is expected; just our exception
        // type records addresses.
        bool backtraceLine;
    };
    const Case cases[] = {
        {"our exception records its backtrace",
         std::make_exception_ptr(QVException(QStringLiteral("QVBad"), QStringLiteral("bad state"))),
         QStringLiteral("^bad state\n\nException backtrace:\n(.|\n)+"), true},
        {"a standard exception has no recorded addresses", std::make_exception_ptr(std::runtime_error("boom")),
         QStringLiteral("^Quorvel encountered an unexpected exception.\n\nException backtrace is unavailable.$"), false},
        {"a thrown string is an object but no exception", std::make_exception_ptr(QStringLiteral("oops")),
         QStringLiteral("^Quorvel encountered an unexpected exception: oops.\n\nException backtrace is unavailable.$"),
         false},
        {"no object", std::exception_ptr(),
         QStringLiteral("^Quorvel encountered an unexpected exception.\n\nException backtrace is unavailable.$"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are emptied for each case, or a backtrace line logged by the first case would
        // satisfy the search in the next ones.
        g_lines.clear();
        g_presented.clear();
        reporter()->applicationException(c.thrown);
        // ASSERT stops here if nothing was presented, because the checks below index the first
        // element.
        ASSERT_EQ(g_presented.size(), 1);
        EXPECT_TRUE(QRegularExpression(c.description).match(g_presented[0].localizedDescription()).hasMatch())
            << g_presented[0].localizedDescription().toStdString();
        EXPECT_TRUE(g_presented[0].localizedFailureReason().startsWith("Current application backtrace:\n"));
        EXPECT_EQ(logged("exception backtrace:\n"), c.backtraceLine);
        EXPECT_TRUE(logged("-[QVErrorRecoveryAttempter applicationException:display:]"));
    }
    // The list now holds just the lines of the last case, the null exception pointer, so this
    // checks the message for an exception without details.
    EXPECT_TRUE(logged("unhandled exception encountered; exception details are not available!"));
}

// One call leaves two kinds of line: one under the given operation name and line number, and one
// from the general exception path, which also presents the error.
TEST_F(Reporter, ACaughtExceptionIsLoggedUnderItsOperationAndReported)
{
    QVErrorRecoveryAttempter::reportCaughtException(QStringLiteral("Worker::run"), 12, nullptr,
                                                    std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_TRUE(logged("Worker::run:12"));
    EXPECT_TRUE(logged("caught uncaught exception boom!"));
    EXPECT_TRUE(logged("unhandled exception encountered: boom"));
    EXPECT_EQ(g_presented.size(), 1);
}

// Differs from the other exception path only in what the user sees: log, flag and note are still
// written, but the handler is not called.
TEST_F(Reporter, HeadlessExceptionLogsAndRecordsButShowsNothing)
{
    reporter()->headlessApplicationException(std::make_exception_ptr(std::runtime_error("quiet")));
    EXPECT_TRUE(g_presented.isEmpty());
    EXPECT_TRUE(logged("unhandled exception encountered: quiet"));
    EXPECT_TRUE(QVSPreferences::unhandledErrorEncounteredOnPreviousInvocation());
    EXPECT_EQ(QVErrorRecoveryAttempter::crashReportInfo(), "Unhandled exception: quiet");
}

TEST_F(Reporter, AWorkerWaitsForThePresentationOnTheMainThread)
{
    // Atomic because the worker sets it while the main thread polls it.
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()->applicationError(QStringLiteral("from a worker"));
        returned = true;
        EXPECT_EQ(g_presented.size(), 1);  // presented before the worker went on
    });
    // The main thread has to process events here, since the presentation runs on it and the worker
    // is blocked until it is done. Joining at once would leave both waiting for each other.
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return returned.load(); }));
    // The worker sets the flag before its own check, so the join is what guarantees that the check
    // has finished.
    worker.join();
    EXPECT_EQ(g_presentedOn, QThread::currentThread());
}

TEST(ReporterCrashNote, SurvivesARestart)
{
    // "fast" forks without re-running main, so the child shares this test's HOME.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The "previous run": a child process reports an error and dies.
    EXPECT_EXIT(
        {
            quorvel_log_client->setSink([](int, const QByteArray&) {}, false);
            QVErrorRecoveryAttempter::sharedErrorRecoveryAttempter()->errorWithDescriptionDetailsDisplay(
                QStringLiteral("lost state"), QString(), false);
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    // The child leaves through std::_Exit, which runs no destructors or exit handlers, so the note
    // must already have been stored when the reporting call returned. Taking the note also removes
    // it, and the second call gives null.
    EXPECT_EQ(QVErrorRecoveryAttempter::takeCrashReportInfoOfPreviousRun(), "Unhandled error: lost state.");
    EXPECT_TRUE(QVErrorRecoveryAttempter::takeCrashReportInfoOfPreviousRun().isNull());  // reported once
    EXPECT_TRUE(QVSPreferences::unhandledErrorEncounteredOnPreviousInvocation());
}
