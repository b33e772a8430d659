// QVDocumentWindowController: the gutter's highlight of the selected lines, the cursor-location
// pop-up (line and column, character, range) and the XPath path of the selected node.
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVGutterView.h"
#include "app/Window/QVPathControl.h"
#include "app/Window/QVXMLNodeDataSource.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/QVXMLConstants.h"

#include <QComboBox>

#include <algorithm>
#include <map>

namespace {

using platform::NotFound;
using platform::Range;

// Where the row that shows exactly `digits` begins: only the first occurrence counts, and only
// when it fills a whole row. -1 when the number is not shown.
qsizetype rowShowing(const QString& gutter, const QString& digits)
{
    const qsizetype at = gutter.indexOf(digits);
    if (at < 0)
        return -1;
    const qsizetype end = at + digits.size();
    const bool startsRow = at == 0 || gutter.at(at - 1) == QLatin1Char('\n');
    const bool endsRow = end == gutter.size() || gutter.at(end) == QLatin1Char('\n');
    return startsRow && endsRow ? at : -1;
}

// The colour of a node's name in the path, by its kind.
QColor colourOfXPathName(const QVXMLNode& node)
{
    platform::TextAttributes markup;
    switch (node.kind()) {
    case QVXMLNodeKind::Element:
        markup = QVXMLConstants::elementMarkupDictionary();
        break;
    case QVXMLNodeKind::Attribute:
        markup = QVXMLConstants::attributeNameMarkupDictionary();
        break;
    case QVXMLNodeKind::Namespace:
        markup = QVXMLConstants::namespaceNameMarkupDictionary();
        break;
    case QVXMLNodeKind::ProcessingInstruction:
        markup = QVXMLConstants::processingInstructionMarkupDictionary();
        break;
    case QVXMLNodeKind::Comment:
        markup = QVXMLConstants::commentMarkupDictionary();
        break;
    default:
        markup = QVXMLConstants::textMarkupDictionary();
        break;
    }
    const QVariant colour = markup.value(platform::ForegroundColourAttributeName);
    return colour.canConvert<platform::Colour>() ? colour.value<platform::Colour>().toQColor() : QColor();
}

}  // namespace

// --- Gutter -----------------------------------------------------------------------------------

void QVDocumentWindowController::updateLineNumberDocument()
{
    if (m_lineNumbers)
        m_lineNumbers->updateLineNumbers();
}

Range QVDocumentWindowController::gutterHighlightRange(const QString& gutter, quint64 line, quint64 last)
{
    // The last numbered row bounds the search: lines below it are not shown. Rows are read
    // from the end in place (the gutter is redone on every scroll).
    for (qsizetype end = gutter.size(); end >= 0;) {
        const qsizetype start = end > 0 ? gutter.lastIndexOf(QLatin1Char('\n'), end - 1) + 1 : 0;
        bool ok = false;
        const quint64 shown = QStringView(gutter).sliced(start, end - start).toULongLong(&ok);
        if (ok) {
            last = std::min(last, shown);
            break;
        }
        if (start == 0)
            break;
        end = start - 1;
    }
    qsizetype start = -1;
    qsizetype end = -1;
    for (quint64 l = last; l >= line && l > 0; --l) {
        const qsizetype row = rowShowing(gutter, QString::number(l));
        if (row < 0) {
            if (end >= 0)
                break;
            continue;
        }
        if (end < 0) {
            // The row with its bullet rows, up to the next number's row.
            const qsizetype next = gutter.indexOf(QString::number(l + 1), row);
            end = next < 0 ? gutter.size() : next;
        }
        start = row;
    }
    if (start < 0)
        return Range{NotFound, 0};
    return Range{quint64(start), quint64(end - start)};
}

void QVDocumentWindowController::setCursorLocationForIndexLineColumn(quint64 index, quint64 line, quint64 column)
{
    if (!m_cursorLocation || !m_text)
        return;
    // One caret move reports its place more than once (a scroll renews the gutter first), and
    // each new item text resizes the pop-up: items change only when their text does.
    const QString place = QStringLiteral("%1:%2").arg(line).arg(column);
    const QString character = QString::number(index + 1);
    if (m_cursorLocation->itemText(0) != place || m_cursorLocation->itemText(1) != character) {
        setCursorLocationItemText(0, place);
        setCursorLocationItemText(1, character);
        qvLineColumnCharacterSelectionChanged();
    }

    // The rows of the selected lines that the gutter shows.
    const Range selection = m_text->selectedRange();
    quint64 last = line;
    if (!selection.isNotFound() && selection.length > 0) {
        quint64 lastColumn = 0;
        last = m_text->lineNumberFromBlocksForLocationColumn(selection.location + selection.length - 1, &lastColumn);
    }
    // The rows are searched again only for other lines or another gutter text.
    const QString& gutter = m_lineNumbers->gutterText();
    if (!m_gutterHighlightShown || m_gutterHighlightShown->line != line || m_gutterHighlightShown->last != last
        || m_gutterHighlightShown->gutter != gutter)
        m_gutterHighlightShown = GutterHighlightShown{gutter, line, last, gutterHighlightRange(gutter, line, last)};
    const Range found = m_gutterHighlightShown->range;
    m_previousLineNumberRange = found;
    m_lineNumbers->setHighlightRange(found, gutterTextHighlightColour().toQColor());
    if (!m_lineNumbers->toolTip().isEmpty())
        m_lineNumbers->setToolTip(QString());
}

void QVDocumentWindowController::qvLineColumnCharacterSelectionChanged()
{
    // The tool tip shows the other form.
    m_cursorLocation->setToolTip(m_cursorLocation->itemText(m_cursorLocation->currentIndex() != 0 ? 0 : 1));
}

void QVDocumentWindowController::textViewDidChangeSelection()
{
    if (m_cursorLocation && m_text) {
        const QString range = platform::stringFromRange(m_text->selectedRange());
        if (m_cursorLocation->itemText(2) != range)
            setCursorLocationItemText(2, range);
        if (m_cursorLocation->itemData(2, Qt::ToolTipRole).toString() != QLatin1String("Range"))
            m_cursorLocation->setItemData(2, QStringLiteral("Range"), Qt::ToolTipRole);
    }
    if (m_textChange > 0 || m_textSelectionChange > 0 || !m_text)
        return;
    ++m_outlineSelectionChange;
    m_text->update(this);
    --m_outlineSelectionChange;
}

// --- XPath path -------------------------------------------------------------------------------

void QVDocumentWindowController::setCurrentXPathForNode(const QVXMLRef<QVXMLNode>& node)
{
    if (!m_xpathControl)
        return;
    QVNodeXPathCache& positions = m_XMLDocumentDataSource->positions();
    const QString path = node ? positions.XPathForNode(node.get()) : QString();
    std::vector<QVPathControl::Cell> cells;
    // A path without steps (the XML declaration, the DTD) makes no cells. Built from the node
    // up, then turned round (a deep node has hundreds of ancestors); one colour per kind.
    std::map<QVXMLNodeKind, QColor> colours;
    for (const QVXMLNode* n = path.isEmpty() ? nullptr : node.get(); n && n->kind() != QVXMLNodeKind::Document;
         n = n->parentNode()) {
        auto colour = colours.find(n->kind());
        if (colour == colours.end())
            colour = colours.emplace(n->kind(), colourOfXPathName(*n)).first;
        cells.push_back(QVPathControl::Cell{QString(), colour->second, QString()});
    }
    std::reverse(cells.begin(), cells.end());
    // Each ancestor's path is a leading part of the node's: one step per cell. Names and
    // positions hold no "/", so the steps split there. A cell's title is its step, as the
    // node's XPath name is (computed from the cached path: no scan of the siblings).
    std::vector<qsizetype> ends;
    for (qsizetype i = 1; i < path.size(); ++i)
        if (path.at(i) == QLatin1Char('/'))
            ends.push_back(i);
    ends.push_back(path.size());
    const bool prefixes = path.startsWith(QLatin1Char('/')) && ends.size() == cells.size();
    if (prefixes) {
        // Cells cut from the part the last path shares with this one are kept as they are (no
        // new strings: a deep node's path has hundreds of steps).
        const std::vector<QVPathControl::Cell>& shown = m_xpathControl->cells();
        qsizetype common = 0;
        while (common < path.size() && common < m_xpathShown.size() && path.at(common) == m_xpathShown.at(common))
            ++common;
        qsizetype from = 1;  // after the leading "/"
        for (size_t i = 0; i < cells.size(); from = ends[i] + 1, ++i) {
            const bool same = i < shown.size() && ends[i] <= common
                && (ends[i] == m_xpathShown.size() || m_xpathShown.at(ends[i]) == QLatin1Char('/'));
            cells[i].title = same ? shown[i].title : path.mid(from, ends[i] - from);
            cells[i].XPath = same ? shown[i].XPath : path.left(ends[i]);
        }
        m_xpathShown = path;
    } else {
        m_xpathShown.clear();
        const QVXMLNode* n = node.get();
        for (size_t i = cells.size(); i-- > 0; n = n ? n->parentNode() : nullptr) {
            cells[i].XPath = positions.XPathForNode(n);
            cells[i].title = cells[i].XPath.mid(cells[i].XPath.lastIndexOf(QLatin1Char('/')) + 1);
        }
    }
    m_xpathControl->setCells(std::move(cells));
    if (m_xpathControl->toolTip() != path)
        m_xpathControl->setToolTip(path);
    m_xpathControl->show();
}

void QVDocumentWindowController::qvXPathControlClicked(const QString& xpath)
{
    const QVXMLRef<QVXMLDocument> document = XMLDocument();
    if (document && !xpath.isEmpty()) {
        const auto nodes = document->nodesForXPathIncludeNamespaceNodesError(xpath, true, nullptr);
        if (nodes && !nodes->empty() && nodes->front())
            m_text->setSelectedRange(nodes->front()->range());
    }
    m_text->setFocus();
}
