// What the crash and error report windows share: the comments, the optional e-mail address
// and the technical data, the Send / Don't Send buttons, the submission sheet, and running
// the window modally until `close` ends the session. Main thread only.
#pragma once

#include "app/Reports/QVFeedback.h"
#include "app/Reports/QVFeedbackSubmissionDelegate.h"
#include "app/Window/QVAnimatedWindowController.h"

#include <QPointer>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class QVReportWindowController : public QVAnimatedWindowController, public QVFeedbackSubmissionDelegate {
    Q_OBJECT

public:
    ~QVReportWindowController() override;

    QPlainTextEdit* commentsTextView() const { return m_commentsTextView; }
    QPlainTextEdit* technicalDataTextView() const { return m_technicalDataTextView; }
    QCheckBox* emailCheckBox() const { return m_emailCheckBox; }
    QComboBox* emailComboBox() const { return m_emailComboBox; }
    QPushButton* sendButton() const { return m_sendButton; }
    QPushButton* dontSendButton() const { return m_dontSendButton; }
    QDialog* submissionWindow() const { return m_submissionWindow; }
    QLabel* submissionStatusTextField() const { return m_submissionStatusTextField; }
    QPushButton* submissionCloseButton() const { return m_submissionCloseButton; }
    QProgressBar* submissionProgressIndicator() const { return m_submissionProgressIndicator; }

    // True while the modal session runs.
    bool isRunningModally() const { return m_loop != nullptr; }
    // `done` runs once the current (or next) modal session has ended.
    void whenClosed(std::function<void()> done);

    // Closes the window, puts the standard menu bar back and stops the modal session.
    void close();
    void includeEmailCheckBoxClicked();
    // Shows the submission sheet and sends the report.
    void sendReport();
    // The sheet's Close button.
    void closeSubmissionSheet();

    void feedbackSubmissionDidSucceed() override;
    void feedbackSubmissionDidFailWithError(const platform::Error& error) override;

    // The addresses offered: $EMAIL when set (no address book on this platform).
    static QStringList userEmailAddresses();
    // "OS X Version:   \t%@\n" and "Quorvel Version:\t%@\n" with this system's values.
    static QString operatingSystemVersionLine();
    static QString applicationVersionLine();
    // `text` with the user names and passwords of the URLs in it removed ("scheme://user:pw@h"
    // becomes "scheme://h"): reports carry log lines, which may quote such URLs.
    static QString withoutURLCredentials(const QString& text);

protected:
    explicit QVReportWindowController(const QString& title, const QString& kindName);
    // The report of the subclass's kind from the window's fields.
    virtual QVFeedback makeReport(const QString& comments, const QString& email, const QString& technicalData) = 0;
    // After the sheet closed on a successful submission.
    virtual void submissionSheetDidEndAfterSuccess() = 0;
    // Shows the window and runs it modally until `close`.
    void runModal();
    // Lays the content view out with `extraButton` (may be null) left of the two buttons.
    void buildEntryView(const QString& heading, QPushButton* extraButton);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* m_entryView = nullptr;

private:
    void populateEmailComboBox();

    QString m_kindName;  // "crash report", "error report"
    QPlainTextEdit* m_commentsTextView = nullptr;
    QCheckBox* m_emailCheckBox = nullptr;
    QComboBox* m_emailComboBox = nullptr;
    QPlainTextEdit* m_technicalDataTextView = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_dontSendButton = nullptr;
    QDialog* m_submissionWindow = nullptr;
    QLabel* m_submissionTitleTextField = nullptr;
    QProgressBar* m_submissionProgressIndicator = nullptr;
    QLabel* m_submissionStatusTextField = nullptr;
    QPushButton* m_submissionCloseButton = nullptr;
    bool m_close = false;
    QEventLoop* m_loop = nullptr;
    std::vector<std::function<void()>> m_whenClosed;
};
