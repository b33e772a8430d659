/*
 * Builds the entry widgets and the submission sheet once, in the constructor, and takes them
 * through a report's life. buildEntryView lays the widgets out and runModal waits in a nested
 * event loop. sendReport turns the fields into a report through the subclass's makeReport; one of
 * the two feedbackSubmission callbacks then records the outcome in m_close, which
 * closeSubmissionSheet reads to let the subclass finish or to leave the entry view up for another
 * try. m_loop points to the waiting loop during runModal, and close uses it to end the wait.
 */
#include "app/Reports/QVReportWindowController.h"

#include "QVServices/QVSLog.h"
#include "app/Shell/QVApplicationObject.h"
#include "platform/Format.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "0"
#endif

QVReportWindowController::QVReportWindowController(const QString& title, const QString& kindName) : m_kindName(kindName)
{
    window()->setWindowTitle(title);
    // Lets eventFilter see the window's Close event before the window handles it.
    window()->installEventFilter(this);
    m_entryView = new QWidget;
    m_commentsTextView = new QPlainTextEdit;
    m_technicalDataTextView = new QPlainTextEdit;
    m_technicalDataTextView->setReadOnly(true);
    m_technicalDataTextView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_emailCheckBox = new QCheckBox(QStringLiteral("Include my e-mail address:"));
    m_emailComboBox = new QComboBox;
    m_emailComboBox->setEditable(true);
    m_emailComboBox->setEnabled(false);
    m_sendButton = new QPushButton(QStringLiteral("Send Report"));
    m_sendButton->setDefault(true);
    m_dontSendButton = new QPushButton(QStringLiteral("Don't Send"));
    // toggled, unlike clicked, also fires when code changes the box, so the combo box is enabled
    // in step with it either way.
    connect(m_emailCheckBox, &QCheckBox::toggled, this, &QVReportWindowController::includeEmailCheckBoxClicked);
    connect(m_sendButton, &QPushButton::clicked, this, &QVReportWindowController::sendReport);
    connect(m_dontSendButton, &QPushButton::clicked, this, &QVReportWindowController::close);

    // The submission sheet.
    m_submissionWindow = new QDialog(window(), Qt::Sheet);
    // Blocks input to the entry window while the sheet is up, so Send cannot be pressed again
    // during a request.
    m_submissionWindow->setWindowModality(Qt::WindowModal);
    m_submissionTitleTextField = new QLabel(platform::format("Submitting %@...", kindName));
    m_submissionProgressIndicator = new QProgressBar;
    m_submissionStatusTextField = new QLabel;
    m_submissionStatusTextField->setWordWrap(true);
    m_submissionCloseButton = new QPushButton(QStringLiteral("Close"));
    connect(m_submissionCloseButton, &QPushButton::clicked, this, &QVReportWindowController::closeSubmissionSheet);
    auto* sheetLayout = new QVBoxLayout(m_submissionWindow);
    sheetLayout->addWidget(m_submissionTitleTextField);
    sheetLayout->addWidget(m_submissionProgressIndicator);
    sheetLayout->addWidget(m_submissionStatusTextField);
    sheetLayout->addWidget(m_submissionCloseButton, 0, Qt::AlignRight);
    // Escape or the window manager's close button act as the Close button.
    connect(m_submissionWindow, &QDialog::rejected, this, [this] {
        // The dialog is already hidden when rejected arrives, so isVisible would be false for the
        // button in both cases. isHidden tells whether the button itself was hidden, which
        // sendReport does for as long as no outcome is known.
        if (!m_submissionCloseButton->isHidden())
            closeSubmissionSheet();
        else
            m_submissionWindow->show();  // the request still runs
    });
    populateEmailComboBox();
}

QVReportWindowController::~QVReportWindowController()
{
    if (m_loop)
        m_loop->quit();
}

// The entry widgets were created without a parent; laying them out here makes them children of
// m_entryView. Call it once, as a widget does not take a second layout. Spare height goes to
// comments and technical data in the ratio 2 to 3.
void QVReportWindowController::buildEntryView(const QString& heading, QPushButton* extraButton)
{
    auto* layout = new QVBoxLayout(m_entryView);
    auto* headingLabel = new QLabel(heading);
    headingLabel->setWordWrap(true);
    layout->addWidget(headingLabel);
    layout->addWidget(new QLabel(QStringLiteral("Comments:")));
    layout->addWidget(m_commentsTextView, 2);
    auto* email = new QHBoxLayout;
    email->addWidget(m_emailCheckBox);
    email->addWidget(m_emailComboBox, 1);
    layout->addLayout(email);
    layout->addWidget(new QLabel(QStringLiteral("Technical data:")));
    layout->addWidget(m_technicalDataTextView, 3);
    auto* buttons = new QHBoxLayout;
    if (extraButton)
        buttons->addWidget(extraButton);
    buttons->addStretch(1);
    buttons->addWidget(m_dontSendButton);
    buttons->addWidget(m_sendButton);
    layout->addLayout(buttons);
    m_entryView->resize(620, 520);
    setContentViewAnimateFixTopLeftCorner(m_entryView, true, false);
    m_commentsTextView->setFocus();
}

QStringList QVReportWindowController::userEmailAddresses()
{
    // An unset variable and one holding only spaces both give an empty list.
    const QString email = qEnvironmentVariable("EMAIL").trimmed();
    return email.isEmpty() ? QStringList() : QStringList{email};
}

QString QVReportWindowController::operatingSystemVersionLine()
{
    return platform::format("OS X Version:   \t%@\n", QSysInfo::prettyProductName());
}

QString QVReportWindowController::applicationVersionLine()
{
    return platform::format("Quorvel Version:\t%@\n", QString::fromLatin1(QUORVEL_VERSION));
}

QString QVReportWindowController::withoutURLCredentials(const QString& text)
{
    // A scheme, "//", then anything up to the last '@' before the authority ends.
    static const QRegularExpression userInfo(QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.-]*://)[^/?#@\\s]*@"));
    QString result = text;
    return result.replace(userInfo, QStringLiteral("\\1"));
}

void QVReportWindowController::populateEmailComboBox()
{
    // Skips an address already in the box, so filling it again adds no duplicates.
    for (const QString& address : userEmailAddresses()) {
        if (m_emailComboBox->findText(address) < 0)
            m_emailComboBox->addItem(address);
    }
    if (m_emailComboBox->count() > 0)
        m_emailComboBox->setCurrentIndex(0);
}

void QVReportWindowController::includeEmailCheckBoxClicked()
{
    m_emailComboBox->setEnabled(m_emailCheckBox->isChecked());
}

void QVReportWindowController::whenClosed(std::function<void()> done)
{
    m_whenClosed.push_back(std::move(done));
}

void QVReportWindowController::runModal()
{
    if (auto* application = QVApplicationObject::shared())
        application->useRestrictedMenuBar();
    // Must be set before the window is shown; Qt ignores a change of modality on a visible window.
    window()->setWindowModality(Qt::ApplicationModal);
    showWindow();
    window()->raise();
    window()->activateWindow();
    QEventLoop loop;
    // Set before exec, so that close, called from an event handled inside the loop, can find the
    // loop and quit it.
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
}

void QVReportWindowController::close()
{
    m_submissionWindow->hide();
    window()->hide();
    if (auto* application = QVApplicationObject::shared())
        application->useStandardMenuBar();
    // quit only marks the loop to end. runModal resumes after this call has returned, so the
    // callbacks below run before the code that follows runModal.
    if (m_loop)
        m_loop->quit();
    // Waiting callers go on only now, after the window has gone.
    std::vector<std::function<void()>> done;
    // Emptying the member first means each callback runs once, and one that calls whenClosed again
    // registers for the next session without disturbing this iteration.
    done.swap(m_whenClosed);
    for (auto& callback : done)
        callback();
}

bool QVReportWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // The window's close button ends the modal session like Don't Send.
    if (watched == window() && event->type() == QEvent::Close && window()->isVisible()) {
        event->ignore();
        close();
        return true;
    }
    return QVAnimatedWindowController::eventFilter(watched, event);
}

void QVReportWindowController::sendReport()
{
    m_submissionProgressIndicator->setRange(0, 0);  // indeterminate
    m_submissionStatusTextField->clear();
    // Besides taking the button away, this is the mark by which the rejected handler knows that a
    // request is running.
    m_submissionCloseButton->hide();
    m_submissionWindow->show();
    // An address left in the combo box is not sent while the box is unchecked.
    const QString email = m_emailCheckBox->isChecked() ? m_emailComboBox->currentText() : QString();
    // Sending comes last, so even an outcome reported at once would find the sheet already reset.
    makeReport(m_commentsTextView->toPlainText(), email, m_technicalDataTextView->toPlainText()).send();
}

void QVReportWindowController::feedbackSubmissionDidSucceed()
{
    m_submissionProgressIndicator->setRange(0, 100);
    m_submissionProgressIndicator->setValue(100);
    QString kind = m_kindName;
    // Needs a non-empty kind name. Works on a copy: "crash report" becomes "Crash report" here and
    // stays lower-case for the other messages.
    kind[0] = kind[0].toUpper();
    m_submissionStatusTextField->setText(platform::format("%@ successfully submitted. Thank you!", kind));
    m_submissionCloseButton->show();
    m_close = true;
}

void QVReportWindowController::feedbackSubmissionDidFailWithError(const platform::Error& error)
{
    QVLog(QVLogLevelInformation, "could not submit %@: %@", m_kindName, error.description());
    // A range other than 0 to 0 ends the indeterminate animation.
    m_submissionProgressIndicator->setRange(0, 100);
    m_submissionProgressIndicator->setValue(0);
    QString status = platform::format("Could not submit %@.", m_kindName);
    const QString reason = error.localizedDescription();
    if (!reason.isEmpty())
        status += QLatin1Char(' ') + reason;
    m_submissionStatusTextField->setText(status);
    m_submissionCloseButton->show();
    // Closing the sheet now returns to the entry window with its text intact.
    m_close = false;
}

void QVReportWindowController::closeSubmissionSheet()
{
    // hide, unlike reject, does not emit rejected, so the handler in the constructor is not
    // entered again.
    m_submissionWindow->hide();
    if (m_close)
        submissionSheetDidEndAfterSuccess();
}
