// The error-report window: errors from worker threads wait for it to close while the main
// thread runs on, later errors join the window that shows, and the restart path.
#include "app/Reports/QVErrorRecoveryAttempterWithGUI.h"
#include "app/Reports/QVErrorReporterWindowController.h"
#include "platform/Error.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

platform::Error error(const QString& description, const QString& reason = QString())
{
    return platform::errorWithDescription(QStringLiteral("test"), -1, description, reason);
}

// Runs `step` on the main thread every few milliseconds while the window shows modally,
// until it answers true.
class WhileModal {
public:
    explicit WhileModal(std::function<bool(QVErrorReporterWindowController*)> step)
    {
        auto* controller = QVErrorReporterWindowController::sharedErrorReporterWindowController();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, controller, step] {
            if (controller->isRunningModally() && step(controller))
                m_timer.stop();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

}  // namespace

TEST(ErrorReporterThread, WorkersWaitForTheOneWindowWhileTheMainThreadRuns)
{
    QVErrorRecoveryAttempterWithGUI reporter;
    std::atomic<int> returned{0};
    // Turns of the main thread's loop seen while both workers wait and the window shows.
    int turnsWhileBlocked = 0;
    bool visible = false;
    QString technicalData;
    WhileModal check([&](QVErrorReporterWindowController* controller) {
        technicalData = controller->technicalDataTextView()->toPlainText();
        if (!technicalData.contains("first failure") || !technicalData.contains("second failure"))
            return false;
        visible = controller->window()->isVisible();
        if (returned == 0 && ++turnsWhileBlocked < 3)
            return false;
        controller->close();
        return true;
    });

    std::thread first([&] {
        reporter.presentError(error("first failure"));
        ++returned;
    });
    std::thread second([&] {
        reporter.presentError(error("second failure"));
        ++returned;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned == 2; }, 10000));
    first.join();
    second.join();

    EXPECT_TRUE(visible);
    EXPECT_EQ(turnsWhileBlocked, 3);
    EXPECT_FALSE(QVErrorReporterWindowController::sharedErrorReporterWindowController()->window()->isVisible());
    // One window: whichever worker came second had its error appended to the first's text.
    EXPECT_GE(technicalData.indexOf("first failure"), 0);
    EXPECT_GE(technicalData.indexOf("second failure"), 0);
    EXPECT_EQ(technicalData.count("Quorvel Version:"), 1);
}

TEST(ErrorReporter, FormatErrorJoinsDescriptionAndReason)
{
    const struct {
        const char* description;
        const char* reason;
        const char* expected;
    } cases[] = {
        {"It broke", "Because.", "It broke\n\nBecause."},
        {"", "Because.", "Because."},
        {"It broke", "", "It broke"},
    };
    for (const auto& c : cases) {
        QVariantMap info;
        info.insert(platform::LocalizedDescriptionKey, QString::fromUtf8(c.description));
        if (*c.reason)
            info.insert(platform::LocalizedFailureReasonKey, QString::fromUtf8(c.reason));
        EXPECT_EQ(QVErrorReporterWindowController::formatError(platform::Error("test", 1, info)),
                  QString::fromUtf8(c.expected))
            << c.description << "|" << c.reason;
    }
}

TEST(ErrorReporter, SuccessfulSubmissionLeadsToRestart)
{
    int restarts = 0;
    QVErrorReporterWindowController::setRestartHandler([&] { ++restarts; });
    bool restartSheetShown = false;
    WhileModal steps([&](QVErrorReporterWindowController* controller) {
        controller->submissionWindow()->show();
        controller->feedbackSubmissionDidSucceed();
        EXPECT_EQ(controller->submissionStatusTextField()->text(), "Error report successfully submitted. Thank you!");
        QTest::mouseClick(controller->submissionCloseButton(), Qt::LeftButton);
        restartSheetShown = controller->restartWindow()->isVisible();
        controller->restartWindow()->findChild<QPushButton*>()->click();
        return true;
    });
    QVErrorRecoveryAttempterWithGUI().presentError(error("restart me"));
    QVErrorReporterWindowController::setRestartHandler(nullptr);

    EXPECT_TRUE(restartSheetShown);
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(QVErrorReporterWindowController::sharedErrorReporterWindowController()->window()->isVisible());
}

TEST(ErrorReporter, FailedSubmissionKeepsTheWindow)
{
    bool stillShown = false;
    WhileModal steps([&](QVErrorReporterWindowController* controller) {
        controller->submissionWindow()->show();
        controller->feedbackSubmissionDidFailWithError(error("offline"));
        EXPECT_TRUE(controller->submissionStatusTextField()->text().startsWith("Could not submit error report."));
        QTest::mouseClick(controller->submissionCloseButton(), Qt::LeftButton);
        stillShown = controller->window()->isVisible() && !controller->restartWindow()->isVisible();
        controller->close();
        return true;
    });
    QVErrorRecoveryAttempterWithGUI().presentError(error("keep me"));
    EXPECT_TRUE(stillShown);
}

TEST(ErrorReporter, ReportsCarryNoURLCredentials)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"opening URL https://ann:s3cret@example.org/a.xml...", "opening URL https://example.org/a.xml..."},
        {"ftp://bob@host/x and http://h/p?u=a@b", "ftp://host/x and http://h/p?u=a@b"},
        {"mail a@b.org, file:///tmp/a@b.xml", "mail a@b.org, file:///tmp/a@b.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVReportWindowController::withoutURLCredentials(QString::fromUtf8(c.text)), c.expected) << c.text;
}
