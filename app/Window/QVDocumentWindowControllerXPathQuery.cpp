// The XPath query panel's actions: queries run on the current markup result's tree (never the
// text view's live one), synchronously on the main thread; the message and progress bar are
// repainted every S results (S = count / 100 above 100 results), so a large result set costs
// about 100 repaints.
//
// A result's line is its own text in the window's coloured text (the markup result the query
// ran on), so listing 10,000 results marks nothing up again; a node without a range there is
// serialised and marked up on its own.
//
// XQuery has no engine here: an expression whose node evaluation gives neither nodes nor an
// error (a number, string or boolean) is handed to the model's XQuery entry, which evaluates
// it as XPath 1.0 and answers the scalar.
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVXPathQueryPanel.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/QVXMLConstants.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <variant>

using platform::Range;

namespace {

const QString SelectFirstTip = QStringLiteral("Click to select the first query result in the document window");
const QString SelectAllTip = QStringLiteral("Click to select all query results in the document window");
const QString ModifiedTip = QStringLiteral(
    "The document has been modified since the query was last executed. Re-run the query to bring the results up to "
    "date.");

// Only a count of exactly 1 drops the plural, so zero reads "0 results found."
QString resultsFound(quint64 count)
{
    return QStringLiteral("%1 result%2 found.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

// Without a configured editor font the system's fixed-pitch font stands in. The italic form is
// used for error text, the upright one for results.
QFont editorFont(bool oblique)
{
    QFont font = QVXMLConstants::editorFont() ? QVXMLConstants::editorFont()->toQFont()
                                              : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setItalic(oblique);
    return font;
}

// A value's description: numbers without a fraction print as integers, booleans as 1 or 0.
QString descriptionOfResult(const QVXMLResult& value)
{
    // Writes the fewest digits that read back as the same double: 3.0 gives "3" and 2.5 gives
    // "2.5".
    if (const auto* number = std::get_if<double>(&value))
        return QString::number(*number, 'g', QLocale::FloatingPointShortest);
    if (const auto* string = std::get_if<QString>(&value))
        return *string;
    if (const auto* boolean = std::get_if<bool>(&value))
        return *boolean ? QStringLiteral("1") : QStringLiteral("0");
    // The three tests above have returned for the other kinds of value, so a node is expected
    // here; std::get throws if the variant holds something else. A null node gives an empty
    // string.
    const QVXMLNodePtr& node = std::get<QVXMLNodePtr>(value);
    return node ? node->XMLString() : QString();
}

// Appends `node`'s text in its markup colours: its own characters in the window's coloured
// text when the node has a range there (the colours are already made), else its
// serialisation marked up on its own. False when there is none.
bool appendMarkedUpNodeText(const QVXMLNode& node, const QVMarkedUpText* coloured, QVXPathQueryPanel* panel)
{
    const Range range = node.range();
    // The whole range must fit inside the coloured text: with 50 characters, location 40 and
    // length 10 pass, but location 45 and length 10 do not. Empty ranges and ranges that don't fit
    // go to the serialisation below.
    if (coloured && !range.isNotFound() && range.length > 0 && range.location + range.length <= coloured->length()) {
        const QStringView text(coloured->string());
        // Copies one colour run at a time, clipped to the node. For a node at 10 to 30 and a run
        // covering 5 to 15, the first pass appends 10 to 15 and the next starts at 15.
        for (quint64 at = range.location; at < range.location + range.length;) {
            Range run;
            const platform::Colour colour = coloured->foregroundColourAtIndex(at, &run);
            // Where no run is reported, a single character is taken with the colour returned for
            // it.
            const quint64 end = std::min(run.isNotFound() ? at + 1 : run.location + run.length,
                                         range.location + range.length);
            panel->appendResultsText(text.mid(qsizetype(at), qsizetype(end - at)), colour);
            // Moves on by at least one character, so a run that ends at or before the current
            // position can't keep the loop from finishing.
            at = std::max(end, at + 1);
        }
        return true;
    }
    const std::optional<platform::AttributedString> text = QVXML::markedUpXMLStringForNode(node);
    if (!text)
        return false;
    // The same run-by-run copy, but over the node's own serialisation, so positions start at 0 and
    // are unrelated to the window's text. A run without a usable colour takes the colour of valid
    // markup.
    text->enumerateAttributesInRange(
        Range{0, text->length()}, [&](Range run, const platform::TextAttributes& attributes) {
            const QVariant colour = attributes.value(platform::ForegroundColourAttributeName);
            panel->appendResultsText(QStringView(text->string()).mid(qsizetype(run.location), qsizetype(run.length)),
                                     colour.canConvert<platform::Colour>() ? colour.value<platform::Colour>()
                                                                           : QVXMLConstants::validXMLColour());
        });
    return true;
}

}  // namespace

// Creates the panel on first use, with the document window as its parent, and returns that same
// panel afterwards. The connections sit inside the creation branch because repeating them would
// run each action several times per click.
QVXPathQueryPanel* QVDocumentWindowController::xpathQueryWindow()
{
    if (!m_xpathQueryWindow) {
        m_xpathQueryWindow = new QVXPathQueryPanel(m_window.get());
        connect(m_xpathQueryWindow, &QVXPathQueryPanel::queryRequested, this, [this] { qvXPathQuery(); });
        connect(m_xpathQueryWindow, &QVXPathQueryPanel::selectFirstRequested, this,
                [this] { qvSelectFirstXPathQueryResult(); });
        connect(m_xpathQueryWindow, &QVXPathQueryPanel::selectAllRequested, this,
                [this] { qvSelectAllXPathQueryResults(); });
    }
    return m_xpathQueryWindow;
}

// Closes a visible panel; otherwise prepares it from the caret position and brings it to the
// front.
void QVDocumentWindowController::qvShowHideXPathQuery()
{
    QVXPathQueryPanel* panel = xpathQueryWindow();
    if (panel->isVisible()) {
        panel->close();
        return;
    }
    // A node at the caret replaces the expression with its path, and the old results go because
    // they belong to another expression. Without such a node, the previous expression, results and
    // button states stay as they were.
    if (const QVXMLRef<QVXMLNode> node = m_text->nodeAtCursor()) {
        panel->setExpression(node->XPath());
        panel->clearResults();
        panel->message()->clear();
        m_xpathQueryResults.reset();
        m_xpathQueryResultsDocument.reset();
        panel->progress()->hide();
        panel->selectFirstResult()->setEnabled(false);
        panel->selectAllResults()->setEnabled(false);
    }
    const QVPreferences* preferences = QVPreferences::sharedPreferences();
    panel->setWindowOpacity(preferences ? preferences->XPathWindowAlpha() : 1.0);
    panel->setWindowTitle(QStringLiteral("XPath for %1").arg(displayName()));
    panel->show();
    panel->raise();
    panel->activateWindow();
}

// Clears the previous run, evaluates the expression, then shows one of four outcomes: a query
// error, an error from the XQuery entry, scalar values, or nodes. Only the last two count as
// success, and only nodes are kept for the two selection buttons.
void QVDocumentWindowController::qvXPathQuery()
{
    QVXPathQueryPanel* panel = xpathQueryWindow();
    QPushButton* buttons[] = {panel->selectFirstResult(), panel->selectAllResults()};
    panel->clearResults();
    m_xpathQueryResults.reset();
    m_xpathQueryResultsDocument.reset();
    panel->message()->setText(QStringLiteral("Executing query..."));
    panel->progress()->setRange(0, 0);  // indeterminate
    panel->progress()->setValue(0);
    panel->progress()->show();
    // The buttons stay hidden while the query runs and come back at the end, enabled only if there
    // are nodes to select.
    for (QPushButton* button : buttons) {
        button->setEnabled(false);
        button->hide();
    }
    // The query blocks the event loop, so the panel is painted at once; a scheduled update would
    // not appear until the work was over.
    if (panel->isVisible())
        panel->repaint();

    // Set and reset together with the results, so the two members refer to the same run.
    m_xpathQueryResultsDocument = m_xml ? m_xml->document() : nullptr;
    const QString expression = panel->expression();
    platform::Error error;
    std::optional<QVXMLNodeArray> nodes;
    if (m_xpathQueryResultsDocument)
        nodes = m_xpathQueryResultsDocument->nodesForXPathIncludeNamespaceNodesError(expression, true, &error);
    else
        error = platform::errorWithDescription(QStringLiteral("QVXML"), 1,
                                               QStringLiteral("The document has not been read yet."));
    bool succeeded = false;
    // A missing document also ends here, since its error was made just above; the next branch can
    // therefore use the document without a test. An empty node array is not a failure: it takes
    // the last branch and reports 0 results.
    if (!nodes && !error.isNull()) {
        panel->setResultsPlainText(error.localizedDescription(), editorFont(true),
                                   QVXMLConstants::invalidXMLColour().toQColor());
        panel->message()->setText(QStringLiteral("This XPath query is not valid for this document."));
    } else if (!nodes) {
        // Neither nodes nor an error: a number, string or boolean.
        platform::Error queryError;
        const std::optional<std::vector<QVXMLResult>> values =
            m_xpathQueryResultsDocument->objectsForXQueryError(expression, &queryError);
        if (!values) {
            panel->setResultsPlainText(queryError.localizedDescription(), editorFont(true),
                                       QVXMLConstants::invalidXMLColour().toQColor());
            panel->message()->setText(QStringLiteral("This XQuery expression could not be evaluated."));
        } else {
            // One line per value, each with its own line end, so an empty string still shows as a
            // blank line.
            QString text;
            for (const QVXMLResult& value : *values)
                text += descriptionOfResult(value) + QLatin1Char('\n');
            panel->setResultsPlainText(text, editorFont(false), QVXMLConstants::validXMLColour().toQColor());
            panel->message()->setText(resultsFound(values->size()));
            succeeded = true;
        }
    } else {
        const quint64 count = nodes->size();
        // The results are collected as one text (a line per result) and shown at the end.
        panel->beginResultsText(editorFont(false));
        // The progress bar counts in int, so a larger count is capped at INT_MAX.
        panel->progress()->setRange(0, int(std::min<quint64>(count, INT_MAX)));
        if (panel->isVisible())
            panel->repaint();
        // The division rounds down: 250 results give a step of 2 and 125 repaints, while 199 give
        // a step of 1 and 199 repaints. The step is never 0, which the remainder test in the loop
        // depends on.
        const quint64 step = count > 100 ? count / 100 : 1;
        static const QString operation = QStringLiteral("-[QVDocumentWindowController qvXPathQuery:]");
        // The local shared pointer keeps the coloured text alive for the whole loop. It may be
        // null, in which case each node is serialised instead. m_xml itself is set here, because
        // the document came from it.
        const std::shared_ptr<QVMarkedUpText> coloured = m_xml->attributedString();
        const platform::Colour lineEndColour = QVXMLConstants::validXMLColour();
        for (quint64 i = 1; i <= count; ++i) {
            panel->message()->setText(QStringLiteral("Processing result %1 of %2...").arg(i).arg(count));
            // Shows the results finished so far, so the bar reaches its maximum only after the
            // loop.
            panel->progress()->setValue(int(i - 1));
            if (i % step == 0)
                panel->redrawProgressNow();
            // Results are stored on the first pass, so an empty array leaves the member reset and
            // the buttons disabled. Setting the tips here also replaces the "modified" tip left by
            // an earlier document change.
            if (i == 1) {
                m_xpathQueryResults = *nodes;
                panel->selectFirstResult()->setEnabled(true);
                panel->selectFirstResult()->setToolTip(SelectFirstTip);
                panel->selectAllResults()->setEnabled(true);
                panel->selectAllResults()->setToolTip(SelectAllTip);
            }
            // One node's failure is reported and the others still appear.
            try {
                // A null entry adds no line but is still part of the total in the final message.
                if (const QVXMLNodePtr& node = (*nodes)[i - 1]) {
                    // The line end follows only when text was appended, so a node that can't be
                    // marked up leaves no blank line.
                    if (appendMarkedUpNodeText(*node, coloured.get(), panel))
                        panel->appendResultsText(u"\n", lineEndColour);
                }
            } catch (...) {
                QVErrorRecoveryAttempter::reportCaughtException(operation, __LINE__, this, std::current_exception());
            }
        }
        panel->message()->setText(QStringLiteral("Marking up results..."));
        panel->progress()->setValue(panel->progress()->maximum());
        if (panel->isVisible())
            panel->repaint();
        // Closes the text opened by beginResultsText; the appended results are shown at this
        // point, so it has to come after the last append.
        panel->endResultsText();
        panel->message()->setText(resultsFound(count));
        succeeded = true;
    }
    // Expressions that failed to evaluate stay out of the history.
    if (succeeded)
        panel->addExpressionToHistory(expression);
    panel->progress()->hide();
    // Scalar results never fill the member, so after a number, string or boolean the buttons
    // return disabled: there is no range to select.
    const bool haveNodes = m_xpathQueryResults && !m_xpathQueryResults->empty();
    for (QPushButton* button : buttons) {
        button->setEnabled(haveNodes);
        button->show();
    }
    if (panel->isVisible())
        panel->repaint();
}

// Shared end of both selection actions. With no ranges the text selection is left alone, but the
// window still comes to the front.
void QVDocumentWindowController::selectXPathResultRanges(const std::vector<Range>& ranges)
{
    if (!ranges.empty()) {
        // Raised around the selection and the scrolling it needs, and lowered again before the
        // update. Being a count and not a flag, it can nest; each increment needs its decrement.
        ++m_textSelectionChange;
        m_text->setSelectedRanges(ranges);
        m_text->ensureCursorVisible();
        --m_textSelectionChange;
        m_text->update(nullptr);
    }
    m_window->raise();
    m_window->activateWindow();
}

void QVDocumentWindowController::qvSelectFirstXPathQueryResult()
{
    // Looks at the first result alone: if that node has no range in the text, nothing is selected,
    // even when later results have one.
    std::vector<Range> ranges;
    if (m_xpathQueryResults && !m_xpathQueryResults->empty() && m_xpathQueryResults->front()) {
        const Range range = m_xpathQueryResults->front()->range();
        if (!range.isNotFound())
            ranges.push_back(range);
    }
    selectXPathResultRanges(ranges);
}

void QVDocumentWindowController::qvSelectAllXPathQueryResults()
{
    // Gathers ranges in result order and skips null nodes and nodes without a range.
    std::vector<Range> ranges;
    if (m_xpathQueryResults)
        for (const QVXMLNodePtr& node : *m_xpathQueryResults)
            if (node && !node->range().isNotFound())
                ranges.push_back(node->range());
    selectXPathResultRanges(ranges);
}

// Tests the member instead of calling xpathQueryWindow(), which would create a panel merely
// because the document changed.
void QVDocumentWindowController::xpathQueryDocumentDidChange()
{
    if (!m_xpathQueryWindow)
        return;
    // The stored nodes and their ranges describe the text before the change. The listed results
    // stay on screen, and the disabled buttons' tip says why they can't be used until the next
    // run.
    m_xpathQueryResults.reset();
    m_xpathQueryResultsDocument.reset();
    for (QPushButton* button : {m_xpathQueryWindow->selectFirstResult(), m_xpathQueryWindow->selectAllResults()}) {
        button->setEnabled(false);
        button->setToolTip(ModifiedTip);
    }
}
