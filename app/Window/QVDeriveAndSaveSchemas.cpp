/*
 * Turns an XML text into a set of schema files in a folder the user picks, as a chain of callbacks
 * rather than one loop. start() derives once to make sure there is something to save before it
 * shows the panel; savePanelDidEnd() derives again and fills the queue of file names. nextSchema()
 * takes one name and stages its text, URL and encoding in members, which
 * confirmReplaceDerivedSchemaAlertDidEnd() has saveCurrentSchema() write before it queues the next
 * call. Every way out goes through finish(), which schedules the deletion, so the panel, alert and
 * timer callbacks hold the run through a QPointer.
 */
#include "app/Window/QVDeriveAndSaveSchemas.h"

#include "Converter/Entry/TRSchemaConverter.h"
#include "Converter/XSD/TRErrorReporter.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Grammar/QVXMLSpecification.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "app/Window/QVAlert.h"
#include "platform/StringEncoder.h"
#include "platform/xml/XMLTypes.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace {

// Returned by reference so that the setter and runSavePanel() share one runner, built on first
// use. An empty runner means the real dialog.
QVDeriveAndSaveSchemas::SavePanelRunner& installedSavePanelRunner()
{
    static QVDeriveAndSaveSchemas::SavePanelRunner runner;
    return runner;
}

void runSavePanel(QWidget* window, const QString& directory, const QString& fileName,
                  std::function<void(std::optional<QString>)> done)
{
    if (installedSavePanelRunner()) {
        installedSavePanelRunner()(window, directory, fileName, std::move(done));
        return;
    }
    // On the heap because open() returns while the panel is still up; the finished handler
    // disposes of it.
    auto* panel = new QFileDialog(window, QStringLiteral("Save Derived Schemas"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setLabelText(QFileDialog::LookIn,
                        QStringLiteral("Save Derived Schemas\n\nSelect the location to save the derived schemas to"));
    if (!directory.isEmpty())
        panel->setDirectory(directory);
    panel->selectFile(fileName);
    panel->setWindowModality(Qt::WindowModal);
    // The paths are read and the panel hidden before `done` runs, since `done` may put up an alert
    // on the same window. The panel is still emitting its signal here, hence deleteLater() and not
    // delete.
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, done = std::move(done)](int result) {
        const QStringList files = panel->selectedFiles();
        panel->hide();
        panel->deleteLater();
        // An accepted panel without a file counts as Cancel.
        done(result == QDialog::Accepted && !files.isEmpty() ? std::optional(files.front()) : std::nullopt);
    });
    panel->open();
}

const QString CouldNotCreate = QStringLiteral("Could Not Create New Document");
const QString CouldNotSave = QStringLiteral("Could Not Save Derived Schema");

}  // namespace

void QVDeriveAndSaveSchemas::setSavePanelRunner(SavePanelRunner runner)
{
    // Passing an empty function brings the dialog back.
    installedSavePanelRunner() = std::move(runner);
}

QVDeriveAndSaveSchemas* QVDeriveAndSaveSchemas::deriveAndSaveXMLSchemasForXMLSuggestedMainSchemaURLWindowDelegate(
    const QString& XML, const platform::URL& suggestedMainSchemaURL, QWidget* window,
    QVDeriveAndSaveSchemasDelegate* delegate, const QString& windowTitle)
{
    auto* run = new QVDeriveAndSaveSchemas(XML, suggestedMainSchemaURL, window, delegate, windowTitle);
    // The run may already be finished when this returns, for example when the text yields no
    // schema. The answered pointer then stays valid only until the event loop carries out the
    // deferred deletion.
    run->start();
    return run;
}

// The window is held weakly and reads as null once it is destroyed. The delegate is a plain
// pointer: it may be null, but otherwise must outlive the run.
QVDeriveAndSaveSchemas::QVDeriveAndSaveSchemas(const QString& XML, const platform::URL& suggestedMainSchemaURL,
                                               QWidget* window, QVDeriveAndSaveSchemasDelegate* delegate,
                                               const QString& windowTitle)
    : m_XML(XML),
      m_mainSchemaFilename(suggestedMainSchemaURL.lastPathComponent()),
      m_suggestedMainSchemaURL(suggestedMainSchemaURL),
      m_window(window),
      m_windowTitle(windowTitle),
      m_delegate(delegate)
{
    // This only reports; start() tests the same condition and ends the run before anything is
    // derived.
    if (m_mainSchemaFilename.isEmpty())
        QVReportInternalError("%@",
                              QStringLiteral("suggestedMainSchemaURL must include a filename to be used for "
                                             "the main schema"));
}

QVDeriveAndSaveSchemas::~QVDeriveAndSaveSchemas() = default;

// Works on m_XML and the current m_mainSchemaFilename. False means the alert has already been
// shown, so callers only finish; m_schemas changes on success alone.
bool QVDeriveAndSaveSchemas::derive()
{
    // The converter reads past what does not parse: such a text is a failed derivation.
    platform::Error parseError;
    if (!QVXMLDocument::documentWithXMLStringOptionsError(m_XML, 0, &parseError)) {
        QVLog(QVLogLevelInformation, "error creating schema");
        QVAlert::alertSheetForWindowMessageTitleDetailsError(
            m_window, QStringLiteral("Could Not Derive Schema"),
            QStringLiteral("Quorvel was unable to derive a schema for %1.").arg(m_windowTitle), &parseError);
        return false;
    }
    // A new reporter for each derivation, so errors of the first pass cannot fail the second.
    const TRErrorReporterPtr reporter = TRErrorReporter::errorReporter();
    std::optional<TRDerivedSchemas> schemas;
    try {
        schemas = TRSchemaConverter::deriveW3CXMLSchemaForXMLTextWithXSDFilenameErrorReporter(
            m_XML, m_mainSchemaFilename, reporter);
    } catch (const std::exception& exception) {
        // A character the writer cannot write is a failed derivation too.
        QVLogFunction(QVLogLevelInformation, "error creating schema: %s", exception.what());
        schemas.reset();
    }
    // A reported error, an exception (no value) and an empty set of schemas all count as the same
    // failure.
    if (reporter->hadError() || !schemas || schemas->isEmpty()) {
        QVLog(QVLogLevelInformation, "error creating schema");
        QVAlert::alertSheetForWindowMessageTitleDetailsError(
            m_window, QStringLiteral("Could Not Derive Schema"),
            QStringLiteral("Quorvel was unable to derive a schema for %1.").arg(m_windowTitle), nullptr);
        return false;
    }
    m_schemas = *schemas;
    return true;
}

void QVDeriveAndSaveSchemas::start()
{
    if (m_mainSchemaFilename.isEmpty() || !derive()) {
        finish();
        return;
    }
    // Only a file URL suggests a folder: "/docs/a.xsd" gives "/docs". A bare "a.xsd" gives none,
    // because absolutePath() would resolve it against the process's working directory.
    const QString path = m_suggestedMainSchemaURL.isFileURL() ? m_suggestedMainSchemaURL.path() : QString();
    const QString directory = path.contains(QLatin1Char('/')) ? QFileInfo(path).absolutePath() : QString();
    QPointer<QVDeriveAndSaveSchemas> self(this);
    runSavePanel(m_window, directory, m_mainSchemaFilename, [self](std::optional<QString> chosen) {
        if (self)
            self->savePanelDidEnd(chosen);
    });
}

void QVDeriveAndSaveSchemas::finish()
{
    // Safe to repeat. The object lives on until the event loop runs, and m_finished stops a
    // nextSchema() that arrives in between.
    if (m_finished)
        return;
    m_finished = true;
    deleteLater();
}

void QVDeriveAndSaveSchemas::savePanelDidEnd(const std::optional<QString>& path)
{
    if (!path) {
        finish();
        return;
    }
    m_mainSchemaURL = platform::URL::fileURLWithPath(*path);
    m_mainSchemaFilename = m_mainSchemaURL.lastPathComponent();
    // The main file's name is written into the other files' references: derive again.
    if (!derive()) {
        finish();
        return;
    }
    // QMap keys come sorted, so files are written in name order and the main schema is not
    // necessarily first.
    m_pendingFilenames = m_schemas.keys();
    nextSchema();
}

bool QVDeriveAndSaveSchemas::isSafeSchemaFileName(const QString& fileName)
{
    // Expects the percent-decoded name: "%2E%2E" must arrive as ".." to be caught. Dots are
    // compared as a whole name, so "a..b.xsd" passes while "a/b.xsd" does not.
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..")
        && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'))
        && !fileName.contains(QChar(0));
}

void QVDeriveAndSaveSchemas::nextSchema()
{
    if (m_finished)
        return;
    if (!m_window) {  // the document window went away meanwhile
        finish();
        return;
    }
    // An empty queue means success, because a failed or declined file ends the run before the next
    // call is queued.
    if (m_pendingFilenames.isEmpty()) {
        if (m_delegate)
            m_delegate->didSaveDerivedSchemasWithMainSchemaURL(m_mainSchemaURL);
        finish();
        return;
    }
    const QString fileName = m_pendingFilenames.takeFirst();
    platform::Error error;
    const auto document = QVXMLSpecification::documentForSchemaWithFilenameInSchemasError(fileName, m_schemas, &error);
    const QString text = document
        ? document->XMLStringWithOptions(platform::XMLNodeOptions::PreserveAll | platform::XMLNodeOptions::PrettyPrint)
        : QString();
    if (text.isEmpty()) {
        QVAlert::alertSheetForWindowMessageTitleDetailsError(
            m_window, CouldNotCreate,
            QStringLiteral("Quorvel was unable to create a new document with the schema derived for %1.")
                .arg(m_windowTitle),
            &error);
        finish();
        return;
    }
    // The name comes from the document's namespace prefixes: it must stay inside the folder.
    const QString decoded =
        platform::URL::percentDecode(fileName).isNull() ? fileName : platform::URL::percentDecode(fileName);
    // All files go beside the main one: with "/out/main.xsd" chosen, "x.xsd" becomes "/out/x.xsd".
    const QDir folder = QFileInfo(m_mainSchemaURL.path()).absoluteDir();
    const QString target = folder.absoluteFilePath(decoded);
    if (!isSafeSchemaFileName(decoded) || QFileInfo(target).absolutePath() != folder.absolutePath()) {
        QVAlert::alertSheetForWindowMessageTitleDetailsError(
            m_window, CouldNotSave,
            QStringLiteral("Quorvel was unable to determine a suitable URL to save derived schema %1 to.")
                .arg(fileName),
            nullptr);
        finish();
        return;
    }
    // Kept in members because the answer to the replace question can come after this method has
    // returned.
    m_currentSchemaText = text;
    m_currentSchemaURL = platform::URL::fileURLWithPath(target);
    const platform::StringEncoding encoding =
        QVSEncodingUtils::stringEncodingForCharSetName(document->characterEncoding());
    // An encoding name that is not recognised falls back to UTF-8.
    m_currentSchemaEncoding = encoding == platform::InvalidStringEncoding ? platform::UTF8StringEncoding : encoding;

    // The main file is left out because the save panel asks about replacing it.
    if (decoded != m_mainSchemaFilename && QFileInfo::exists(target)) {
        QPointer<QVDeriveAndSaveSchemas> self(this);
        QVAlert::
            alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
                m_window, QStringLiteral("\"%1\" already exists. Do you want to replace it?").arg(decoded),
                QStringLiteral("A file or folder with the same name already exists in the folder %1. Replacing it will "
                               "overwrite its current contents.")
                    .arg(folder.dirName()),
                QStringLiteral("Replace"), QStringLiteral("Cancel"), QString(), true, nullptr, nullptr,
                [self](QVAlert&, int returnCode) {
                    if (self)
                        self->confirmReplaceDerivedSchemaAlertDidEnd(returnCode);
                });
        return;
    }
    // With nothing to ask, the file takes the same path as an answer of "Replace".
    confirmReplaceDerivedSchemaAlertDidEnd(QVAlert::DefaultReturn);
}

void QVDeriveAndSaveSchemas::confirmReplaceDerivedSchemaAlertDidEnd(int returnCode)
{
    // Declining one file ends the whole run, so the names still queued are not written. A failed
    // save has shown its own alert.
    if (returnCode != QVAlert::DefaultReturn || !saveCurrentSchema()) {
        finish();
        return;
    }
    QPointer<QVDeriveAndSaveSchemas> self(this);
    // Going through the event loop lets the window handle events between files and keeps the stack
    // from growing with each schema. The timer dies with the run.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->nextSchema();
    });
}

bool QVDeriveAndSaveSchemas::saveCurrentSchema()
{
    if (m_currentSchemaText.isEmpty() || m_currentSchemaURL.isNull())
        return false;
    const QString path = m_currentSchemaURL.path();
    // Text and URL are taken out before writing, so a second call without newly staged text stops
    // at the check above.
    const QString text = std::exchange(m_currentSchemaText, QString());
    m_currentSchemaURL = platform::URL();
    QString reason;
    if (writeTextAtomically(text, path, m_currentSchemaEncoding, &reason))
        return true;
    // Carries the reason to the alert as the error's description.
    const platform::Error error(platform::CocoaErrorDomain, 512, {{platform::LocalizedDescriptionKey, reason}});
    QVAlert::alertSheetForWindowMessageTitleDetailsError(
        m_window, CouldNotSave,
        QStringLiteral("Quorvel was unable to save the schema derived for %1.").arg(m_windowTitle), &error);
    return false;
}

bool QVDeriveAndSaveSchemas::writeTextAtomically(const QString& text, const QString& path,
                                                 platform::StringEncoding encoding, QString* reason)
{
    QByteArray bytes;
    // Encoding comes before any step that touches the disk, so unencodable text does not cost an
    // existing link its place.
    if (!platform::encodeStrictly(text, encoding, &bytes)) {
        *reason = QStringLiteral("The schema cannot be written in %1.")
                      .arg(platform::IANACharSetNameForStringEncoding(encoding));
        return false;
    }
    // A link in the file's place is replaced, never followed out of the folder.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        *reason = QStringLiteral("%1: the link in its place cannot be replaced.").arg(path);
        return false;
    }
    QSaveFile file(path);
    // A short write counts as a failure. Without a successful commit() the temporary file is
    // discarded and the target keeps its contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *reason = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
