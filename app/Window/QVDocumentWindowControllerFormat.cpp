// QVDocumentWindowController: formatting and XHTML conversion of the whole text, and the save
// panel's accessory (file format, encoding, hidden files).
//
// A format is one undo step: coalescing is broken before and after it. The formatter indents
// by the window's own indent settings, so no re-indentation follows (only an indent size too
// large for one level of the formatter is re-indented afterwards, joining the step). Automatic markup is off while the text is
// replaced and always comes back on (a scope guard), so a failure never leaves a window that
// no longer colours itself; a failure is reported as one.
#include "QVServices/QVSLog.h"
#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Formatter/QVHTMLParser.h"
#include "QVXML/Markup/QVMutableAttributedStringExtensions.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Document/QVDocument.h"
#include "app/QVPreferences.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "platform/StringEncoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>

#include <exception>

namespace {

// Indent sizes up to this are one level of the formatter's own indentation.
constexpr quint64 LargestFormatterIndentSize = 64;

// One row for each command. The rows drive the menu, the test for a known command and its
// execution, so a new row reaches all three.
struct FormatCommand {
    const char* command;
    const char* title;
    bool html;
    // Strict holds the result back when the source has problems and lets the user decide.
    // Otherwise the result is used in spite of them.
    bool strict;
    // Read for the plain format commands. The XHTML conversion passes true itself, whatever its
    // row says.
    bool checkForMarkup;
};

constexpr FormatCommand FormatCommands[] = {
    {"qvFormat", "Format", false, true, true},
    {"qvFormatIgnoringErrors", "Format Ignoring Errors", false, false, true},
    {"qvForceFormat", "Force Format", false, true, false},
    {"qvForceFormatIgnoringErrors", "Force Format Ignoring Errors", false, false, false},
    {"qvConvertToXHTML", "Convert to XHTML", true, true, true},
    {"qvConvertToXHTMLIgnoringErrors", "Convert to XHTML Ignoring Errors", true, false, true},
};

struct EncodingItem {
    const char* title;
    platform::StringEncoding encoding;
};

// Read in both directions: from title to encoding when the user chooses, and from encoding to
// title when a panel opens. Titles and encodings must therefore each stay unique.
const EncodingItem EncodingItems[] = {
    {"MacRoman", platform::MacOSRomanStringEncoding},
    {"ISO-8859-1 (Latin 1)", platform::ISOLatin1StringEncoding},
    {"ISO-8859-1 (Windows)", platform::WindowsCP1252StringEncoding},
    {"UTF-8", platform::UTF8StringEncoding},
    {"UTF-16 (Big Endian)", platform::UTF16BigEndianStringEncoding},
    {"UTF-16 (Little Endian)", platform::UTF16LittleEndianStringEncoding},
};

// These titles are also the keys by which qvSetFormat() recognises the choice, so the combo box
// and the comparison have to use the same constants.
const QString TextFormatTitle = QStringLiteral("Text");
const QString XMLPropertyListTitle = QStringLiteral("Apple Property List (XML)");
const QString BinaryPropertyListTitle = QStringLiteral("Apple Property List (Binary)");

// Switches automatic markup off for its lifetime and on again, with a full markup, on every
// way out. The markup request carries the new text when it is known to be the whole text
// (shared, so the markup thread need not put it together from the view's pieces).
class AutomaticMarkupPause {
public:
    explicit AutomaticMarkupPause(QVDocumentWindowController& controller) : m_controller(controller)
    {
        m_controller.disableAutomaticMarkup();
    }
    ~AutomaticMarkupPause()
    {
        QVMarkupExchange* markup = m_controller.markupExchange();
        // A null text means that none was set, after a veto, an exception or a pending
        // re-indentation, for instance. Markup is then switched on with a full run that reads the
        // view itself.
        if (m_wholeText.isNull() || !markup) {
            m_controller.enableAutomaticMarkup(true);
            return;
        }
        // False leaves out the full run that would come with switching on, because the next line
        // asks for one with the known text. True would mark the document up twice.
        m_controller.enableAutomaticMarkup(false);
        markup->markupDocumentAtOnceWithText(m_wholeText);
    }
    // A copy would switch markup on again at its own end, while the first pause was still meant to
    // hold.
    AutomaticMarkupPause(const AutomaticMarkupPause&) = delete;
    AutomaticMarkupPause& operator=(const AutomaticMarkupPause&) = delete;

    void setWholeText(const QString& text) { m_wholeText = text; }

private:
    QVDocumentWindowController& m_controller;
    QString m_wholeText;
};

}  // namespace

// --- Formatting ---------------------------------------------------------------------------

bool QVDocumentWindowController::formatAllowUndoStrictCheckForMarkupError(bool html, bool allowUndo, bool strict,
                                                                          bool checkForMarkup, platform::Error* error)
{
    window();
    setSynchronousActivityLabel(QStringLiteral("Formatting..."));
    synchronousActivityDidProgressToStageOf(-1, -1);
    // A destructor reports the end of the activity, so the label does not stay up after an early
    // return or an exception.
    struct ProgressEnd {
        QVDocumentWindowController& c;
        ~ProgressEnd() { c.synchronousActivityDidProgressToStageOf(0, 0); }
    } progressEnd{*this};

    try {
        platform::Error problem;
        const QString source = XMLText();
        const bool ownIndent = m_text->indentSize() <= LargestFormatterIndentSize;
        // An indent size of 4 with soft tabs gives four spaces, and with hard tabs one tab
        // character. A size of 100 is above the limit, so the formatter uses its default and the
        // text is re-indented further down.
        const QString indent = !ownIndent           ? QVFormatter::DefaultIndent
            : m_text->usesSoftTabs()                ? QString(qsizetype(m_text->indentSize()), u' ')
                                                    : QStringLiteral("\t");
        const QString result = html
            ? QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(source, checkForMarkup, &problem, indent)
            : QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(source, checkForMarkup, &problem, indent);
        // An empty result counts as a failure even when the formatter named no problem, since
        // using it would wipe the document. An error is made up in that case, so that the caller
        // has something to show.
        if (result.isEmpty()) {
            if (problem.isNull())
                problem = platform::Error(
                    QStringLiteral("QVFormatterErrorDomain"), 0,
                    {{platform::LocalizedDescriptionKey, QStringLiteral("The formatter gave back no text.")}});
            platform::setError(error, problem);
            return false;
        }
        // True together with a set error means that a result exists but was held back and the text
        // is untouched. Callers must test the error as well as the return value. In a run that is
        // not strict the problem is dropped and the text is replaced.
        if (strict && !problem.isNull()) {
            platform::setError(error, problem);
            return true;
        }

        // Measured before the replacement: the range has to cover the old text, whose length
        // usually differs from that of the result.
        const platform::Range all{0, m_text->textStorage().length()};
        if (allowUndo)
            m_text->breakUndoCoalescing();
        {
            // The inner block ends the pause before the re-indentation below, so automatic markup
            // is back on by the time the new text is marked up synchronously.
            AutomaticMarkupPause pause(*this);
            const auto constants = QVXMLConstants::sharedConstants();
            // The new text starts in the plain colour, and in the editor font if there is one. It
            // is readable until markup has coloured it.
            platform::TextAttributes attributes{{platform::ForegroundColourAttributeName,
                                                 QVariant::fromValue(constants->colour(QVSchemeColour::ValidXML))}};
            if (constants->editorFont)
                attributes =
                    attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*constants->editorFont));
            bool replaced = false;
            if (allowUndo) {
                // The change point asks the view (the veto and the undo step), replaces and
                // tells the view the text changed.
                replaced = m_text->changePoint().changeTextInRangeReplacementString(all, result, &attributes);
            } else {
                // This path goes round the change point, so there is no veto and no undo step. The
                // counter is raised for just the time of the replacement.
                ++m_textChange;
                m_text->textStorage().replaceCharacters(all, result, attributes);
                --m_textChange;
                replaced = true;
            }
            // A veto is not an error. The return value is true and no error is set, so the callers
            // show no alert, and the pause still switches markup on again as the block is left.
            if (!replaced) {
                updateLineNumberDocument();
                return true;
            }
            // Re-indenting afterwards changes it again: the thread then reads the text itself.
            if (ownIndent)
                pause.setWholeText(result);
            // The node recorded here belongs to the old text, which is gone.
            QVMutableAttributedStringExtensions::setInnermostIncompleteNode(m_text->textStorage(), nullptr);
        }
        // A size beyond the formatter's re-indents on a markup of the new text (the indenter
        // reads its nodes).
        if (!ownIndent) {
            markupDocumentSynchronously();
            m_text->indentAllBreakUndoCoalescing(false);
        }
        // Old positions mean nothing in the reformatted text, so the cursor goes to the start and
        // is scrolled into view.
        m_text->setSelectedRange(platform::Range{0, 0});
        m_text->ensureCursorVisible();
        if (allowUndo)
            m_text->breakUndoCoalescing();
        updateLineNumberDocument();
        return true;
    } catch (const std::exception& exception) {
        // By the time this runs, unwinding has already ended the markup pause. Code 1 tells an
        // exception from the empty result above, which has code 0.
        QVLog(QVLogLevelInformation, "caught uncaught exception %@!", QString::fromUtf8(exception.what()));
        platform::setError(error,
                           platform::Error(QStringLiteral("QVFormatterErrorDomain"), 1,
                                           {{platform::LocalizedDescriptionKey, QString::fromUtf8(exception.what())}}));
        return false;
    }
}

void QVDocumentWindowController::qvFormatStrictCheckForMarkup(bool strict, bool checkForMarkup)
{
    platform::Error error;
    // There are three outcomes: false brings an alert, true with an error brings the question
    // below, and true without one is the end. With a strict run on a faulty document the text
    // stays, the user picks "Format", and the second run replaces it.
    if (!formatAllowUndoStrictCheckForMarkupError(false, true, strict, checkForMarkup, &error)) {
        alertSheetWithMessageTitleDetailsError(QStringLiteral("Unable to format document"), QString(), &error);
        return;
    }
    if (strict && !error.isNull()) {
        // "Don't Format" is the default button, so the careless answer leaves the text alone. The
        // second run is not strict and so cannot ask again.
        queryAlertSheetWithMessageTitleDetailsErrorQuestionDefaultButtonAlternateButtonDidEnd(
            QStringLiteral("Errors encountered formatting document"), QString(), &error,
            QStringLiteral("Would you like to format the document anyway?"), QStringLiteral("Don't Format"),
            QStringLiteral("Format"), [this, checkForMarkup](int code) {
                // "Format" formats despite the errors, keeping the first run's choice.
                if (code == 0)
                    qvFormatStrictCheckForMarkup(false, checkForMarkup);
            });
    }
}

void QVDocumentWindowController::qvConvertToXHTMLStrict(bool strict)
{
    platform::Error error;
    // Takes the same course as the plain format, with the HTML parser in place of the formatter.
    // The check for markup is fixed to true, as there is no forced conversion.
    if (!formatAllowUndoStrictCheckForMarkupError(true, true, strict, true, &error)) {
        alertSheetWithMessageTitleDetailsError(QStringLiteral("Unable to convert document to XHTML"), QString(),
                                               &error);
        return;
    }
    if (strict && !error.isNull()) {
        queryAlertSheetWithMessageTitleDetailsErrorQuestionDefaultButtonAlternateButtonDidEnd(
            QStringLiteral("Errors encountered converting document to XHTML"), QString(), &error,
            QStringLiteral("Would you like to convert the document anyway?"), QStringLiteral("Don't Convert"),
            QStringLiteral("Convert"), [this](int code) {
                // Code 0 is the alternate button, "Convert".
                if (code == 0)
                    qvConvertToXHTMLStrict(false);
            });
    }
}

bool QVDocumentWindowController::respondsToFormatCommand(const QString& command) const
{
    // Reload is missing from the table because it belongs to the File menu, so it is named
    // separately here. performFormatCommand() must accept exactly the same commands.
    return std::any_of(std::begin(FormatCommands), std::end(FormatCommands),
                       [&](const FormatCommand& c) { return command == QLatin1String(c.command); })
        || command == QLatin1String("qvReload");
}

// False means that the command is not one of these. True means that it was taken up, even if
// formatting failed, because the user has then been told by an alert.
bool QVDocumentWindowController::performFormatCommand(const QString& command)
{
    if (command == QLatin1String("qvReload")) {
        qvReload();
        return true;
    }
    for (const FormatCommand& c : FormatCommands) {
        if (command != QLatin1String(c.command))
            continue;
        if (c.html)
            qvConvertToXHTMLStrict(c.strict);
        else
            qvFormatStrictCheckForMarkup(c.strict, c.checkForMarkup);
        return true;
    }
    return false;
}

void QVDocumentWindowController::buildFormatMenu()
{
    QVCommandRouter& router = QVCommandRouter::sharedRouter();
    QMenu* menu = m_window->menuBar()->addMenu(QStringLiteral("Format"));
    for (const FormatCommand& c : FormatCommands) {
        QAction* action = router.actionForCommand(QString::fromLatin1(c.command));
        // An action whose text is still its command name has no title yet and gets the one from
        // the table. Any other text was set elsewhere and is kept.
        if (action->text() == QLatin1String(c.command))
            action->setText(QString::fromLatin1(c.title));
        menu->addAction(action);
    }
    router.watchMenu(menu);
    // Reload (back to the file as saved) in the File menu, after Close.
    for (QAction* item : m_window->menuBar()->actions()) {
        // The menu is found by its exact text, so the File menu must be in the bar before this
        // runs and must be titled "File" without a mnemonic. Otherwise Reload is left out without
        // a message.
        if (!item->menu() || item->text() != QLatin1String("File"))
            continue;
        QAction* reload = router.actionForCommand(QStringLiteral("qvReload"));
        reload->setText(QStringLiteral("Reload"));
        item->menu()->addAction(reload);
        break;
    }
}

// --- The save panel -------------------------------------------------------------------------

std::optional<quint64> QVDocumentWindowController::encodingForSavePanelTitle(const QString& title)
{
    // The match is exact. No value means that the title is not in the table, which
    // qvSetFileEncoding() reports to the user.
    for (const EncodingItem& item : EncodingItems)
        if (title == QLatin1String(item.title))
            return item.encoding;
    return std::nullopt;
}

QWidget* QVDocumentWindowController::savePanelAccessoryView()
{
    // Built once and then lent to one panel after another, so the controls keep their state
    // between panels.
    if (m_savePanelAccessoryView)
        return m_savePanelAccessoryView;
    auto* view = new QWidget(window());
    // As a child of the window it would appear there. It stays hidden until a panel takes it in.
    view->hide();
    view->setObjectName(QStringLiteral("_savePanelAccessoryView"));
    auto* layout = new QGridLayout(view);
    m_savePanelFormat = new QComboBox(view);
    m_savePanelFormat->addItems({TextFormatTitle, XMLPropertyListTitle, BinaryPropertyListTitle});
    m_savePanelFileEncoding = new QComboBox(view);
    for (const EncodingItem& item : EncodingItems)
        m_savePanelFileEncoding->addItem(QString::fromLatin1(item.title));
    // The starting choice, which stands if there is no document or its encoding is not in the
    // table. The string must match a title in EncodingItems.
    m_savePanelFileEncoding->setCurrentText(QStringLiteral("UTF-8"));
    m_savePanelLineEnding = new QComboBox(view);
    m_savePanelLineEnding->addItems({QStringLiteral("Unix (LF)")});
    m_savePanelShowHiddenFiles = new QCheckBox(QStringLiteral("Show hidden files"), view);
    layout->addWidget(new QLabel(QStringLiteral("Format:"), view), 0, 0);
    layout->addWidget(m_savePanelFormat, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Encoding:"), view), 1, 0);
    layout->addWidget(m_savePanelFileEncoding, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Line endings:"), view), 2, 0);
    layout->addWidget(m_savePanelLineEnding, 2, 1);
    layout->addWidget(m_savePanelShowHiddenFiles, 3, 1);
    // The activated signal comes from a choice by the user and not from setCurrentText(). The
    // panel setup can therefore show the document's values without writing them back to it.
    connect(m_savePanelFormat, &QComboBox::activated, this, [this] { qvSetFormat(); });
    connect(m_savePanelFileEncoding, &QComboBox::activated, this, [this] { qvSetFileEncoding(); });
    connect(m_savePanelLineEnding, &QComboBox::activated, this, [this] { qvSetLineEndings(); });
    m_savePanelAccessoryView = view;
    return view;
}

bool QVDocumentWindowController::prepareSavePanel(QFileDialog* panel)
{
    // Our accessory needs the widget-based panel.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilters({});
    // This has to follow the switch to the widget-based panel, since the accessory is placed in
    // that panel's own grid layout.
    configureAccessoryViewForPanel(panel);
    return true;
}

void QVDocumentWindowController::configureAccessoryViewForPanel(QFileDialog* panel)
{
    // Comes first because it creates the check box and combo boxes that the rest of this method
    // fills in.
    QWidget* view = savePanelAccessoryView();
    const bool hidden = QVPreferences::showHiddenFiles();
    m_savePanelShowHiddenFiles->setChecked(hidden);
    const auto applyHidden = [panel](bool show) {
        // Just the Hidden flag is added or removed. The panel's other filter flags stay as they
        // were.
        panel->setFilter(show ? panel->filter() | QDir::Hidden : panel->filter() & ~QDir::Hidden);
    };
    applyHidden(hidden);
    m_savePanelShowHiddenFiles->disconnect(this);
    // The panel is the context, so the connection ends with it. The check box lives on, and a
    // later toggle would otherwise reach a deleted panel. Connecting after setChecked() keeps the
    // stored preference from being written back at once.
    connect(m_savePanelShowHiddenFiles, &QCheckBox::toggled, panel, [applyHidden](bool show) {
        applyHidden(show);
        QVPreferences::setShowHiddenFiles(show);
    });

    const qint32 format = m_document ? m_document->format() : QVDocumentFormatText;
    // Any format other than the two property lists is shown as text, and so is a missing document.
    m_savePanelFormat->setCurrentText(format == QVDocumentFormatXMLPropertyList          ? XMLPropertyListTitle
                                          : format == QVDocumentFormatBinaryPropertyList ? BinaryPropertyListTitle
                                                                                         : TextFormatTitle);
    if (m_document)
        for (const EncodingItem& item : EncodingItems)
            if (item.encoding == m_document->fileEncoding())
                m_savePanelFileEncoding->setCurrentText(QString::fromLatin1(item.title));

    // Into the panel's own layout, below its rows; back to the window when the panel ends, so
    // that it outlives the panel.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
        // rowCount() is the first free row. In a grid of four rows and three columns the accessory
        // goes into row 4 and spans all three columns. If the layout is not a grid, the panel
        // simply opens without the accessory.
        grid->addWidget(view, grid->rowCount(), 0, 1, grid->columnCount());
        view->show();
    }
    // The view or the window may be gone when the panel ends, so both are held weakly and tested
    // first.
    QPointer<QWidget> kept = view;
    QPointer<QWidget> owner = m_window.get();
    connect(panel, &QDialog::finished, this, [kept, owner] {
        if (kept && owner) {
            kept->hide();
            kept->setParent(owner);
        }
    });
}

void QVDocumentWindowController::qvSetFormat()
{
    if (!m_document)
        return;
    const QString title = m_savePanelFormat->currentText();
    // The choice is recognised by its title. A title that matches none of the three leaves the
    // document's format unchanged.
    if (title == TextFormatTitle)
        m_document->setFormat(QVDocumentFormatText);
    else if (title == BinaryPropertyListTitle)
        m_document->setFormat(QVDocumentFormatBinaryPropertyList);
    else if (title == XMLPropertyListTitle)
        m_document->setFormat(QVDocumentFormatXMLPropertyList);
}

void QVDocumentWindowController::qvSetFileEncoding()
{
    const QString title = m_savePanelFileEncoding->currentText();
    // The combo box is filled from the same table that is searched here, so the alert below comes
    // up only if the two no longer agree. Without a document the choice stays in the combo box.
    if (const auto encoding = encodingForSavePanelTitle(title)) {
        if (m_document)
            m_document->setFileEncoding(*encoding);
        return;
    }
    QVLog(QVLogLevelInformation, "unable to determine NSStringEncoding to use from currently selected encoding \"%@\"!",
          title);
    auto* alert = QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        QStringLiteral("This Mac doesn't support encoding files using \"%1\".").arg(title), QString(), QString(),
        QString(), QStringLiteral("Please choose a different encoding."), m_window.get());
    alert->runModal();
    // runModal() has returned, but the alert is deleted later, from the event loop, so events
    // still pending for it do no harm.
    alert->deleteLater();
}
