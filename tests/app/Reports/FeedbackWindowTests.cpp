// The feedback window: which tabs can send, what a send posts, and how the sheet ends.
#include "QVServices/QVSPreferences.h"
#include "app/Reports/QVFeedbackSubmission.h"
#include "app/Reports/QVFeedbackWindowController.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

// Drives the shared feedback window through its widgets. It first checks which tabs enable the
// Send button, then sends without a service address and reads the failure from the sheet, and
// finally reports a success by hand. Closing the sheet takes a different path after each result.
// The controller is one object for the whole process, so the steps build on each other and their
// order matters.
TEST(FeedbackWindow, SendsFromTheReportTabsOnly)
{
    // Set before the window is shown; the support tab's address box is expected to offer it.
    qputenv("EMAIL", "me@example.org");
    auto* controller = QVFeedbackWindowController::sharedFeedbackWindowController();
    controller->showWindow();
    EXPECT_EQ(controller->selectedTabIdentifier(), "Bug Report");
    EXPECT_TRUE(controller->bugReport().technicalData->toPlainText().contains("Quorvel Version:\t"));
    EXPECT_EQ(controller->supportRequest().emailComboBox->currentText(), "me@example.org");
    EXPECT_FALSE(controller->featureRequest().emailComboBox->isEnabled());
    // The address box follows the check box: it starts disabled here and a click turns it on.
    controller->featureRequest().emailCheckBox->click();
    EXPECT_TRUE(controller->featureRequest().emailComboBox->isEnabled());

    const struct {
        const char* tab;
        bool canSend;
    } tabs[] = {{"Bug Report", true},
                {"Feature Request", true},
                {"Support Request", true},
                {"Email", false},
                {"Twitter", false}};
    for (const auto& t : tabs) {
        controller->selectTab(t.tab);
        EXPECT_EQ(controller->sendButton()->isEnabled(), t.canSend) << t.tab;
    }

    // Without a service address the sheet says so and the window keeps the report.
    QVSPreferences::sharedPreferences()->defaults().setString(QString(), QVFeedbackSubmission::serviceAddressKey());
    controller->selectTab("Feature Request");
    controller->featureRequest().comments->setPlainText("More colours");
    controller->sendButton()->click();
    EXPECT_EQ(controller->submissionTitleTextField()->text(), "Submitting feature request to VELK...");
    EXPECT_TRUE(controller->submissionStatusTextField()->text().startsWith(
        "Could not submit feature request. No feedback service address is set."));
    controller->submissionCloseButton()->click();
    EXPECT_FALSE(controller->submissionWindow()->isVisible());
    EXPECT_TRUE(controller->window()->isVisible());
    // A failed send must not cost the user the text, so the comments are still there for another
    // try.
    EXPECT_EQ(controller->featureRequest().comments->toPlainText(), "More colours");

    // After a success the Close button closes the window too.
    controller->submissionWindow()->show();
    // Calls the delegate method directly, so no server is needed. The title still refers to the
    // feature request chosen above, and the status text names that kind.
    controller->feedbackSubmissionDidSucceed();
    EXPECT_EQ(controller->submissionStatusTextField()->text(), "Feature request successfully submitted. Thank you!");
    controller->submissionCloseButton()->click();
    EXPECT_FALSE(controller->window()->isVisible());
    qunsetenv("EMAIL");
}
