// The feedback window: tabs for a bug report, a feature request and a support request (each
// with comments and an optional e-mail address; bug and support reports also with technical
// data), plus the "Email" and "Twitter" tabs that send nothing. Sending shows a sheet with
// progress and the outcome; success closes the window, failure keeps it for another attempt.
// One shared window; main thread only.
#pragma once

#include "app/Reports/QVFeedbackSubmissionDelegate.h"
#include "app/Window/QVAnimatedWindowController.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;

class QVFeedbackWindowController : public QVAnimatedWindowController, public QVFeedbackSubmissionDelegate {
    Q_OBJECT

public:
    static QVFeedbackWindowController* sharedFeedbackWindowController();

    struct KindViews {
        QTextEdit* comments = nullptr;
        QCheckBox* emailCheckBox = nullptr;
        QComboBox* emailComboBox = nullptr;
        QTextEdit* technicalData = nullptr;  // bug and support reports only
    };

    // Refills the window when it is hidden, then shows it.
    void showWindow() override;

    QTabWidget* tabView() const { return m_tabView; }
    // The identifier of the selected tab ("Bug Report", ..., "Twitter").
    QString selectedTabIdentifier() const;
    void selectTab(const QString& identifier);
    const KindViews& bugReport() const { return m_bugReport; }
    const KindViews& featureRequest() const { return m_featureRequest; }
    const KindViews& supportRequest() const { return m_supportRequest; }
    QPushButton* sendButton() const { return m_sendButton; }
    QDialog* submissionWindow() const { return m_submissionWindow; }
    QLabel* submissionTitleTextField() const { return m_submissionTitleTextField; }
    QLabel* submissionStatusTextField() const { return m_submissionStatusTextField; }
    QPushButton* submissionCloseButton() const { return m_submissionCloseButton; }

    void sendFeedback();
    void closeFeedbackSubmissionSheet();

    void feedbackSubmissionDidSucceed() override;
    void feedbackSubmissionDidFailWithError(const platform::Error& error) override;

private:
    QVFeedbackWindowController();
    QWidget* makeReportTab(KindViews& views, bool technicalData);
    void fillBugReportComments();
    void fillEmailBoxes();
    void fillTechnicalData();
    void tabViewDidSelectTab();
    void showSubmissionSheet(const QString& title);
    // "bug report", "feature request" or "support request" by the selected tab.
    QString selectedKindName() const;

    QWidget* m_feedbackEntryView = nullptr;
    QTabWidget* m_tabView = nullptr;
    KindViews m_bugReport;
    KindViews m_featureRequest;
    KindViews m_supportRequest;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_dontSendButton = nullptr;
    QDialog* m_submissionWindow = nullptr;
    QLabel* m_submissionTitleTextField = nullptr;
    QProgressBar* m_submissionProgressIndicator = nullptr;
    QLabel* m_submissionStatusTextField = nullptr;
    QPushButton* m_submissionCloseButton = nullptr;
    bool m_close = false;
};
