/*
 * Runs the feedback window, whose tabs collect a bug report, a feature request or a support
 * request, and the sheet that follows a submission. showWindow prefills the views when the window
 * opens, sendFeedback builds a QVFeedback from the selected tab with this controller as delegate,
 * and one of the two delegate methods then settles the sheet. The selected tab's object name
 * decides what is sent and how the result is worded. The hidden or shown state of the sheet's
 * Close button tells whether a request is still running, and m_close whether closing the sheet
 * also closes the window.
 */
#include "app/Reports/QVFeedbackWindowController.h"

#include "QVServices/QVSLog.h"
#include "app/Reports/QVFeedback.h"
#include "app/Reports/QVReportWindowController.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Each string is at once the tab's title, its identifier and the source of the wording in the
// result messages, so changing one changes all three.
const QString BugReportTab = QStringLiteral("Bug Report");
const QString FeatureRequestTab = QStringLiteral("Feature Request");
const QString SupportRequestTab = QStringLiteral("Support Request");

// A template among the resources (HTML: Qt reads no RTF); null with `error` set when missing.
QString loadTemplate(const QString& name, QString* error)
{
    QFile file(platform::Paths::resourcesFolder() + QLatin1Char('/') + name + QStringLiteral(".html"));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = platform::format("%@: %@", file.fileName(), file.errorString());
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// insertText takes the string literally, so a '<' in a log line stays a character even in a view
// that was filled from HTML.
void appendPlain(QTextEdit* view, const QString& text)
{
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

}  // namespace

QVFeedbackWindowController* QVFeedbackWindowController::sharedFeedbackWindowController()
{
    static QVFeedbackWindowController* shared = new QVFeedbackWindowController;
    return shared;
}

QVFeedbackWindowController::QVFeedbackWindowController()
{
    window()->setWindowTitle(QStringLiteral("Quorvel Feedback"));
    m_feedbackEntryView = new QWidget;
    m_tabView = new QTabWidget;
    const auto addTab = [this](QWidget* page, const QString& identifier) {
        page->setObjectName(identifier);  // the tab's identifier
        m_tabView->addTab(page, identifier);
    };
    addTab(makeReportTab(m_bugReport, true), BugReportTab);
    addTab(makeReportTab(m_featureRequest, false), FeatureRequestTab);
    addTab(makeReportTab(m_supportRequest, true), SupportRequestTab);
    auto* email = new QLabel(QStringLiteral("You can also write to us by e-mail; your mail program keeps a copy of "
                                            "what you send."));
    email->setWordWrap(true);
    addTab(email, QStringLiteral("Email"));
    auto* twitter = new QLabel(QStringLiteral("Follow Quorvel's news and tell us what you think in public."));
    twitter->setWordWrap(true);
    addTab(twitter, QStringLiteral("Twitter"));
    // Connected only after the tabs are in place: adding the first tab already emits
    // currentChanged, and the slot uses m_sendButton, which is created just below.
    connect(m_tabView, &QTabWidget::currentChanged, this, &QVFeedbackWindowController::tabViewDidSelectTab);

    m_sendButton = new QPushButton(QStringLiteral("Send"));
    m_sendButton->setDefault(true);
    m_dontSendButton = new QPushButton(QStringLiteral("Don't Send"));
    connect(m_sendButton, &QPushButton::clicked, this, &QVFeedbackWindowController::sendFeedback);
    connect(m_dontSendButton, &QPushButton::clicked, window(), &QWidget::close);
    auto* layout = new QVBoxLayout(m_feedbackEntryView);
    layout->addWidget(m_tabView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_dontSendButton);
    buttons->addWidget(m_sendButton);
    layout->addLayout(buttons);
    m_feedbackEntryView->resize(620, 520);
    setContentViewAnimateFixTopLeftCorner(m_feedbackEntryView, true, false);

    m_submissionWindow = new QDialog(window(), Qt::Sheet);
    m_submissionWindow->setWindowModality(Qt::WindowModal);
    m_submissionTitleTextField = new QLabel;
    m_submissionProgressIndicator = new QProgressBar;
    m_submissionStatusTextField = new QLabel;
    m_submissionStatusTextField->setWordWrap(true);
    m_submissionCloseButton = new QPushButton(QStringLiteral("Close"));
    connect(m_submissionCloseButton, &QPushButton::clicked, this,
            &QVFeedbackWindowController::closeFeedbackSubmissionSheet);
    // Escape or the title bar can dismiss the sheet without its button. By then the sheet itself
    // is hidden, so isVisible() would be false for the button in either case; isHidden() tells
    // whether the button was hidden explicitly, which sendFeedback does for as long as the request
    // runs.
    connect(m_submissionWindow, &QDialog::rejected, this, [this] {
        if (!m_submissionCloseButton->isHidden())
            closeFeedbackSubmissionSheet();
        else
            m_submissionWindow->show();  // the request still runs
    });
    auto* sheet = new QVBoxLayout(m_submissionWindow);
    sheet->addWidget(m_submissionTitleTextField);
    sheet->addWidget(m_submissionProgressIndicator);
    sheet->addWidget(m_submissionStatusTextField);
    sheet->addWidget(m_submissionCloseButton, 0, Qt::AlignRight);
}

// Fills `views` with the tab's widgets and returns the page for the caller to insert. Without
// technical data, views.technicalData is left untouched, so code that walks over the kinds must
// leave the feature request out when it uses that field.
QWidget* QVFeedbackWindowController::makeReportTab(KindViews& views, bool technicalData)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    views.comments = new QTextEdit;
    views.comments->document()->setDocumentMargin(4);
    layout->addWidget(new QLabel(QStringLiteral("Comments:")));
    layout->addWidget(views.comments, 2);
    views.emailCheckBox = new QCheckBox(QStringLiteral("Include my e-mail address:"));
    views.emailComboBox = new QComboBox;
    views.emailComboBox->setEditable(true);
    // Starts disabled to match the unchecked box; from then on the toggled signal keeps the two in
    // step.
    views.emailComboBox->setEnabled(false);
    QComboBox* combo = views.emailComboBox;
    QCheckBox* check = views.emailCheckBox;
    connect(check, &QCheckBox::toggled, combo, [combo, check] { combo->setEnabled(check->isChecked()); });
    auto* email = new QHBoxLayout;
    email->addWidget(views.emailCheckBox);
    email->addWidget(views.emailComboBox, 1);
    layout->addLayout(email);
    if (technicalData) {
        views.technicalData = new QTextEdit;
        views.technicalData->document()->setDocumentMargin(4);
        layout->addWidget(new QLabel(QStringLiteral("Technical data:")));
        layout->addWidget(views.technicalData, 1);
    }
    return page;
}

void QVFeedbackWindowController::showWindow()
{
    // Prefilling happens only when the window opens, so calling this while it is visible brings it
    // forward without wiping what the user has typed. Comments on a feature or support request are
    // not reset even on reopening.
    if (!window()->isVisible()) {
        // This must come before fillTechnicalData: it replaces the whole text of the bug report
        // comments, to which the other may append a template error.
        fillBugReportComments();
        fillEmailBoxes();
        fillTechnicalData();
        selectTab(BugReportTab);
        m_bugReport.comments->setFocus();
    }
    QVAnimatedWindowController::showWindow();
    window()->raise();
    window()->activateWindow();
}

void QVFeedbackWindowController::fillBugReportComments()
{
    QVLog(QVLogLevelInformation, "collecting Quorvel logs for submission in a bug report");
    // Credentials in URLs are removed before the log text enters an editable view, from where it
    // is sent as it stands.
    QString logs = QVReportWindowController::withoutURLCredentials(quorvel_log_file_tail());
    if (logs.isEmpty()) {
        QVLog(QVLogLevelInformation, "unable to load Quorvel logs");
        logs = QStringLiteral("[Unable to load Quorvel logs]");
    }
    QString error;
    const QString text = loadTemplate(QStringLiteral("Bug Report"), &error);
    // A missing template does not stop the report: its error message takes the template's place,
    // and the logs are appended in both cases.
    if (text.isNull()) {
        QVLog(QVLogLevelInformation, "unable to load the bug report template file: %@", error);
        m_bugReport.comments->setPlainText(platform::format("Unable to load bug report template: %@", error));
    } else {
        m_bugReport.comments->setHtml(text);
    }
    appendPlain(m_bugReport.comments, logs);
}

void QVFeedbackWindowController::fillEmailBoxes()
{
    const QStringList addresses = QVReportWindowController::userEmailAddresses();
    if (addresses.isEmpty())
        return;
    for (const KindViews* views : {&m_bugReport, &m_featureRequest, &m_supportRequest}) {
        for (const QString& address : addresses) {
            // The lists persist between openings, so an address is added only if it is not there
            // yet.
            if (views->emailComboBox->findText(address) < 0)
                views->emailComboBox->addItem(address);
        }
        // Puts the first address back on each opening, replacing one the user had typed or chosen.
        // The check box keeps its state.
        views->emailComboBox->setCurrentText(addresses.first());
    }
}

void QVFeedbackWindowController::fillTechnicalData()
{
    const QString versions =
        QVReportWindowController::operatingSystemVersionLine() + QVReportWindowController::applicationVersionLine();
    QString error;
    const QString text = loadTemplate(QStringLiteral("Technical Data"), &error);
    if (text.isNull()) {
        QVLog(QVLogLevelInformation, "unable to load the technical data template file: %@", error);
        // Shown in the bug report's comments only, while both technical data views below are still
        // given the version lines.
        appendPlain(m_bugReport.comments, platform::format("Unable to load technical data template: %@", error));
    }
    for (const KindViews* views : {&m_bugReport, &m_supportRequest}) {
        // Text from an earlier opening has to go, or the version lines would pile up beneath it.
        if (text.isNull())
            views->technicalData->clear();
        else
            views->technicalData->setHtml(text);
        appendPlain(views->technicalData, versions);
    }
}

QString QVFeedbackWindowController::selectedTabIdentifier() const
{
    QWidget* page = m_tabView->currentWidget();
    // Null when no page is current; that matches none of the tab names, so Send is disabled.
    return page ? page->objectName() : QString();
}

void QVFeedbackWindowController::selectTab(const QString& identifier)
{
    for (int i = 0; i < m_tabView->count(); ++i) {
        if (m_tabView->widget(i)->objectName() == identifier)
            m_tabView->setCurrentIndex(i);
    }
    // setCurrentIndex emits no signal if the tab was already current, so the Send button is
    // updated here explicitly. An unknown identifier leaves the selection as it was.
    tabViewDidSelectTab();
}

void QVFeedbackWindowController::tabViewDidSelectTab()
{
    const QString tab = selectedTabIdentifier();
    // The Email and Twitter tabs hold nothing that could be submitted.
    m_sendButton->setEnabled(tab == BugReportTab || tab == FeatureRequestTab || tab == SupportRequestTab);
}

QString QVFeedbackWindowController::selectedKindName() const
{
    return selectedTabIdentifier().toLower();
}

void QVFeedbackWindowController::showSubmissionSheet(const QString& title)
{
    m_submissionTitleTextField->setText(title);
    m_submissionWindow->show();
}

void QVFeedbackWindowController::sendFeedback()
{
    // The sheet is reset and shown before send(), because an unusable service address makes the
    // delegate's failure method run inside that call. Resetting afterwards would wipe its message
    // and hide the Close button for good. A range of 0 to 0 makes the bar show activity without a
    // percentage.
    m_submissionProgressIndicator->setRange(0, 0);
    m_submissionStatusTextField->clear();
    m_submissionCloseButton->hide();
    const QString tab = selectedTabIdentifier();
    // An unticked box gives a null string, which QVFeedback turns into its placeholder, even if an
    // address stands in the disabled field.
    const auto email = [](const KindViews& views) {
        return views.emailCheckBox->isChecked() ? views.emailComboBox->currentText() : QString();
    };
    if (tab == BugReportTab) {
        showSubmissionSheet(QStringLiteral("Submitting bug report to VELK..."));
        // The result of send() is not needed here, since a request that cannot start is reported
        // through the delegate as well.
        QVFeedback::feedbackBugReport(m_bugReport.comments->toPlainText(), email(m_bugReport),
                                      m_bugReport.technicalData->toPlainText(), this)
            .send();
    } else if (tab == FeatureRequestTab) {
        showSubmissionSheet(QStringLiteral("Submitting feature request to VELK..."));
        QVFeedback::feedbackFeatureRequest(m_featureRequest.comments->toPlainText(), email(m_featureRequest), this)
            .send();
    } else if (tab == SupportRequestTab) {
        showSubmissionSheet(QStringLiteral("Submitting support request to VELK..."));
        QVFeedback::feedbackSupportRequest(m_supportRequest.comments->toPlainText(), email(m_supportRequest),
                                           m_supportRequest.technicalData->toPlainText(), this)
            .send();
    } else {
        QVLog(QVLogLevelInformation,
              "the currently selected tab view does not support feedback submission from Quorvel");
    }
}

void QVFeedbackWindowController::feedbackSubmissionDidSucceed()
{
    m_submissionProgressIndicator->setRange(0, 100);
    m_submissionProgressIndicator->setValue(100);
    QString kind = selectedTabIdentifier();
    // Keeps the first letter and lowers the rest: "Bug Report" becomes "Bug report", fit to begin
    // the sentence. The name comes from the tab selected now, and the window-modal sheet keeps the
    // user from switching tabs in the meantime.
    kind = kind.left(1) + kind.mid(1).toLower();
    m_submissionStatusTextField->setText(platform::format("%@ successfully submitted. Thank you!", kind));
    m_submissionCloseButton->show();
    // The report has arrived, so closing the sheet now closes the feedback window with it.
    m_close = true;
}

void QVFeedbackWindowController::feedbackSubmissionDidFailWithError(const platform::Error& error)
{
    m_submissionProgressIndicator->setRange(0, 100);
    // Giving the bar a real range again ends the busy display, here at zero.
    m_submissionProgressIndicator->setValue(0);
    const QString status = platform::format("Could not submit %@.", selectedKindName());
    QVLog(QVLogLevelInformation, "%@ %@", status, error.description());
    m_submissionStatusTextField->setText(status + QLatin1Char(' ') + error.localizedDescription());
    m_submissionCloseButton->show();
    // Leaves the feedback window open behind the sheet, with the report's text intact for another
    // try.
    m_close = false;
}

void QVFeedbackWindowController::closeFeedbackSubmissionSheet()
{
    // hide() does not emit rejected, so this does not come back through the handler connected in
    // the constructor.
    m_submissionWindow->hide();
    if (m_close)
        window()->close();
}
