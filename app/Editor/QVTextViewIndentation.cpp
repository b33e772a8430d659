// QVTextView: indent and wrap settings, the indentation of a line from its node, and
// re-indenting lines and ranges.
//
// A line's indentation comes from the node its first non-blank character reports (the markup
// tags an element from its second character on, and a text node's value covers the "<" after
// it, so a line starting with a start tag reports the parent, a line of content its
// element). By node kind:
//   element, processing instruction, P inside its start tag   parent's level, name + 2
//   element, processing instruction, otherwise                 its level
//   attribute, namespace                                       element's parent's level, element name + 2
//   comment                                                    parent's level, 5 ("<!-- ")
//   text                                                       parent's level
//   DTD 1; entity, attribute, element, notation declarations 2; any other kind 0.
// A level is `indentSize` spaces (soft tabs) or one tab; the alignment is always spaces. A line
// starting with "</" takes the parent of its node; lines inside a CDATA section that began on
// an earlier line are left alone.
//
// Re-indenting ranges reads the node values of the installed markup result's text when it is
// the view's text, else those of the view's own storage (which follow every edit). It computes
// every line's indentation first, then makes one bulk change of the indentations that differ
// (one undo step that puts the old text back; colours and node values of the rest stay).
#include "app/Editor/QVTextView.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Model/QVXMLElement.h"
#include "app/Editor/QVTextViewWindowController.h"

#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <functional>

using platform::NotFound;
using platform::Range;

namespace {

// A line's indentation longer than this is not written: a size near the largest valid one
// (2,147,483,646) would ask for gigabytes per line.
constexpr quint64 MaximumIndentLength = 1 << 20;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The start of the line that holds `location` (a location inside a CR LF pair belongs to the
// line the pair ends; the end of the text belongs to the last line).
quint64 lineStartOf(const platform::TextBuffer& text, quint64 location)
{
    location = std::min(location, text.length());
    quint64 before = location;
    if (location > 0 && location < text.length() && text.at(qsizetype(location)) == u'\n'
        && text.at(qsizetype(location) - 1) == u'\r')
        --before;
    return quint64(text.lastIndexOfAny(QVTextView::LineBreakCharacters, qsizetype(before)) + 1);
}

// The end of that line, its line break included.
quint64 lineEndOf(const platform::TextBuffer& text, quint64 location)
{
    const quint64 end = QVTextView::endOfCurrentLineFromLocation(text, std::min(location, text.length()));
    return QVTextView::skipLineBreakAtLocation(text, end == NotFound ? text.length() : end);
}

using NodeLookup = std::function<QVXMLRef<QVXMLNode>(quint64)>;

struct LineIndent {
    Range oldIndent{NotFound, 0};
    QString newIndent;
};

struct IndentEdit {
    Range oldIndent;
    QString newIndent;
    qint64 change() const { return qint64(newIndent.size()) - qint64(oldIndent.length); }
};

// The node's level (the document 0, the root element 1) counted along the model's own parent
// links: the platform's count would first build the platform tree of the whole document, which
// costs more than re-indenting it. A node whose links do not reach a document (a detached one)
// is asked for its own count.
// Whether the text of `range` is `string`, without copying it out.
bool textInRangeIs(const platform::TextBuffer& text, Range range, const QString& string)
{
    if (range.length != quint64(string.size()))
        return false;
    bool same = true;
    text.forEachPiece(range, [&](QStringView piece, quint64 location) {
        same = piece == QStringView(string).mid(qsizetype(location - range.location), piece.size());
        return same;
    });
    return same;
}

quint64 modelLevel(const QVXMLNode& node)
{
    quint64 level = 0;
    const QVXMLNode* top = &node;
    for (const QVXMLNode* parent = node.parentNode(); parent; parent = parent->parentNode()) {
        ++level;
        top = parent;
    }
    return top->kind() == QVXMLNodeKind::Document ? level : node.level();
}

}  // namespace

// --- Settings ---------------------------------------------------------------------------------

void QVTextView::setIndentSize(quint64 size)
{
    if (size == m_indentSize)
        return;
    m_indentSize = size;
    setTextTabs();
}

QTextOption QVTextView::applyIndentAndWrapSettingsTo(const QTextOption* option) const
{
    QTextOption result = option ? *option : document()->defaultTextOption();
    result.setTabs({});
    result.setTabStopDistance(qreal(m_indentSize) * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    result.setWrapMode(m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WrapAnywhere);
    return result;
}

void QVTextView::applyTextOption(const QTextOption& option)
{
    // The first visible line stays at the top.
    const int first = firstVisibleBlock().blockNumber();
    setTabStopDistance(option.tabStopDistance());
    setWordWrapMode(option.wrapMode());
    verticalScrollBar()->setValue(first);
}

void QVTextView::setTextTabs()
{
    const QTextOption current = document()->defaultTextOption();
    const QTextOption wanted = applyIndentAndWrapSettingsTo(&current);
    if (wanted.tabStopDistance() != current.tabStopDistance() || wanted.wrapMode() != current.wrapMode())
        applyTextOption(wanted);
}

void QVTextView::setLineWrap(bool wrap)
{
    if (wrap == m_lineWrap)
        return;
    m_lineWrap = wrap;
    const int first = firstVisibleBlock().blockNumber();
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(first);
}

void QVTextView::setWordWrap(bool wrap)
{
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    setTextTabs();
}

// --- One line ---------------------------------------------------------------------------------

QString QVTextView::indentForNodeInStringAtLocationDocumentOffsetIndentSpaces(const QVXMLNode& node, quint64 location,
                                                                              quint64 documentOffset,
                                                                              quint64 indentSpaces) const
{
    const quint64 position = location + documentOffset;
    const quint64 ownLevel = modelLevel(node);
    const quint64 parentLevel = ownLevel > 0 ? ownLevel - 1 : 0;
    quint64 level = 0;
    quint64 extra = 0;
    switch (node.kind()) {
    case QVXMLNodeKind::Element:
    case QVXMLNodeKind::ProcessingInstruction: {
        const Range opening = node.openingTagRange();
        // Unsigned: a position before the tag counts as outside it.
        if (position - opening.location < opening.length) {
            level = parentLevel;
            extra = quint64(node.name().size()) + 2;
        } else {
            level = ownLevel;
        }
        break;
    }
    case QVXMLNodeKind::Attribute:
    case QVXMLNodeKind::Namespace: {
        level = parentLevel > 0 ? parentLevel - 1 : 0;
        const QVXMLNodePtr element = node.parent();
        extra = element ? quint64(element->name().size()) + 2 : 0;
        break;
    }
    case QVXMLNodeKind::Comment:
        level = parentLevel;
        extra = 5;
        break;
    case QVXMLNodeKind::Text: level = parentLevel; break;
    case QVXMLNodeKind::DTD: level = 1; break;
    case QVXMLNodeKind::EntityDeclaration:
    case QVXMLNodeKind::AttributeDeclaration:
    case QVXMLNodeKind::ElementDeclaration:
    case QVXMLNodeKind::NotationDeclaration: level = 2; break;
    default: break;
    }
    if (m_softTabs) {
        if (indentSpaces > 0 && level > (MaximumIndentLength - std::min(extra, MaximumIndentLength)) / indentSpaces)
            return QString();
        return QString(qsizetype(level * indentSpaces + extra), QLatin1Char(' '));
    }
    if (level + extra > MaximumIndentLength)
        return QString();
    return QString(qsizetype(level), QLatin1Char('\t')) + QString(qsizetype(extra), QLatin1Char(' '));
}

namespace {

// The indentation of the line holding `location`; false when none is computed.
bool computeLineIndent(const QVTextView& view, const platform::TextBuffer& text, quint64 location,
                       const NodeLookup& nodeAt, LineIndent& result)
{
    const quint64 length = text.length();
    const quint64 lineStart = lineStartOf(text, location);
    quint64 first = lineStart;
    while (first < length && isBlank(text.at(qsizetype(first))))
        ++first;
    QVXMLRef<QVXMLNode> node = nodeAt(first);
    if (node && node->kind() == QVXMLNodeKind::Text && node->isCDATA()) {
        const Range range = node->range();
        if (!range.isNotFound() && range.location < first)
            return false;
    }
    if (node && node->kind() == QVXMLNodeKind::Text)
        node = node->parent();
    if (node && first + 1 < length && text.at(qsizetype(first)) == u'<' && text.at(qsizetype(first) + 1) == u'/')
        node = node->parent();
    if (!node)
        return false;
    const QString indent =
        view.indentForNodeInStringAtLocationDocumentOffsetIndentSpaces(*node, first, 0, view.indentSize());
    if (indent.isNull())
        return false;
    result.oldIndent = Range{lineStart, first - lineStart};
    result.newIndent = indent;
    return true;
}

}  // namespace

bool QVTextView::indentLineAtLocationOldLineRangeChangeInLineLengthOldIndentRangeNewIndentString(
    quint64 location, Range* oldLineRange, qint64* changeInLineLength, Range* oldIndentRange,
    QString* newIndentString) const
{
    const platform::TextBuffer& text = m_textStorage->string();
    if (oldLineRange) {
        const quint64 start = lineStartOf(text, location);
        *oldLineRange = Range{start, lineEndOf(text, location) - start};
    }
    if (changeInLineLength)
        *changeInLineLength = 0;
    LineIndent line;
    if (!computeLineIndent(
            *this, text, location, [this](quint64 at) { return nodeAt(at); }, line))
        return false;
    if (changeInLineLength)
        *changeInLineLength = qint64(line.newIndent.size()) - qint64(line.oldIndent.length);
    if (oldIndentRange)
        *oldIndentRange = line.oldIndent;
    if (newIndentString)
        *newIndentString = line.newIndent;
    return true;
}

bool QVTextView::indentLineAtLocation(quint64 location)
{
    if (location == NotFound)
        return false;
    Range indent;
    QString string;
    if (!indentLineAtLocationOldLineRangeChangeInLineLengthOldIndentRangeNewIndentString(location, nullptr, nullptr,
                                                                                         &indent, &string))
        return false;
    if (m_textStorage->string().substring(indent) == string)
        return false;
    return changeTextInRangeReplacementString(indent, string);
}

// --- Ranges -----------------------------------------------------------------------------------

bool QVTextView::textInRangesMatchesAttributedStrings(const std::vector<Range>& ranges,
                                                      const QStringList& strings) const
{
    if (qsizetype(ranges.size()) != strings.size())
        return false;
    for (size_t i = 0; i < ranges.size(); ++i)
        if (m_textStorage->string().substring(ranges[i]) != strings[qsizetype(i)])
            return false;
    return true;
}

void QVTextView::indentCurrentSelection()
{
    indentRangesBreakUndoCoalescing(selectedRanges(), true);
    breakUndoCoalescing();  // a command is one undo step
}

void QVTextView::indentAllBreakUndoCoalescing(bool breakUndo)
{
    indentRangesBreakUndoCoalescing({Range{0, m_textStorage->length()}}, breakUndo);
    if (breakUndo)
        breakUndoCoalescing();
}

bool QVTextView::indentRangesBreakUndoCoalescing(const std::vector<Range>& ranges, bool breakUndo)
{
    if (ranges.empty())
        return false;
    const platform::TextBuffer& text = m_textStorage->string();
    QVTextViewWindowController* controller = m_documentWindowController;
    std::vector<Range> selection = selectedRanges();
    const bool same = selection == ranges;

    // The node values: the markup result's text when it is this text, else the storage's.
    NodeLookup nodeAt = [this](quint64 at) { return QVAttributedStringExtensions::nodeAt(*m_textStorage, at); };
    if (controller) {
        const std::shared_ptr<QVMarkedUpText> marked = controller->markupAttributedString();
        if (marked && marked->length() == text.length() && text == QStringView(marked->string()))
            nodeAt = [marked](quint64 at) { return QVAttributedStringExtensions::nodeAt(*marked, at); };
        controller->setSynchronousActivityLabel(QStringLiteral("Indenting..."));
    }

    // Whole lines, sorted, overlapping ones merged (two carets in one line are one line).
    std::vector<Range> sorted;
    for (const Range& range : ranges)
        if (!range.isNotFound() && range.location <= text.length())
            sorted.push_back(range);
    std::sort(sorted.begin(), sorted.end(), [](Range a, Range b) { return a.location < b.location; });
    std::vector<Range> blocks;
    for (const Range& range : sorted) {
        const quint64 start = lineStartOf(text, range.location);
        const quint64 end = lineEndOf(text, range.length == 0 ? range.location : range.end() - 1);
        if (!blocks.empty() && start <= blocks.back().end())
            blocks.back().length = std::max(blocks.back().end(), end) - blocks.back().location;
        else
            blocks.push_back(Range{start, end - start});
    }

    // Every line's indentation, from the last line to the first.
    std::vector<IndentEdit> edits;  // descending locations
    bool computed = false;
    quint64 linesWalked = 0;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        const double stages = double(std::clamp<quint64>(block->length / 25000, 1, 100));
        double done = 0;
        quint64 at = block->length > 0 ? block->end() - 1 : block->location;
        for (;;) {
            const quint64 lineStart = lineStartOf(text, at);
            try {
                LineIndent line;
                if (computeLineIndent(*this, text, lineStart, nodeAt, line)) {
                    computed = true;
                    if (!textInRangeIs(text, line.oldIndent, line.newIndent))
                        edits.push_back(IndentEdit{line.oldIndent, line.newIndent});
                }
            } catch (...) {
                QVReportCaughtException();
            }
            ++linesWalked;
            if (controller && block->length > 0) {
                const double reached = std::floor(double(block->end() - lineStart) * stages / double(block->length));
                if (reached > done) {
                    done = reached;
                    controller->synchronousActivityDidProgressToStageOf(done, stages);
                }
            }
            if (lineStart <= block->location || lineStart == 0)
                break;
            at = lineStart - 1;
        }
    }
    if (controller)
        controller->synchronousActivityDidProgressToStageOf(-1, -1);
    if (breakUndo)
        breakUndoCoalescing();

    // Where each selected range stands in the text before the change.
    struct Place {
        quint64 lineStart;
        bool oneLine;
    };
    std::vector<Place> places;
    for (const Range& range : selection) {
        const quint64 lineStart = range.isNotFound() ? 0 : lineStartOf(text, range.location);
        places.push_back({lineStart, range.length == 0 || lineStartOf(text, range.end() - 1) == lineStart});
    }

    if (!edits.empty()) {
        // One bulk change of the indentations that differ: one undo step over the span from
        // the first to the last, colours and node values of the rest in place.
        std::vector<Range> ranges;
        QStringList strings;
        ranges.reserve(edits.size());
        strings.reserve(qsizetype(edits.size()));
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            ranges.push_back(edit->oldIndent);
            strings.append(edit->newIndent);
        }
        const bool automaticMarkupOff = linesWalked > 1 && controller;
        if (automaticMarkupOff)
            controller->disableAutomaticMarkup();
        changeTextInRangesInBulk(ranges, strings);
        if (automaticMarkupOff)
            controller->enableAutomaticMarkup(true);
        if (controller)
            controller->scheduleDocumentValidationOrSchemaDerivation();
    }

    if (same) {
        // Carets and one-line ranges follow their line; longer ranges grow by their lines'
        // changes; every range moves by the changes before it.
        for (size_t i = 0; i < selection.size(); ++i) {
            Range& range = selection[i];
            if (range.isNotFound())
                continue;
            const quint64 lineStart = places[i].lineStart;
            const bool oneLine = places[i].oneLine;
            qint64 before = 0;
            qint64 within = 0;
            const IndentEdit* own = nullptr;
            const quint64 rangeEnd = range.length == 0 ? range.location : range.end();
            for (const IndentEdit& change : edits) {
                if (change.oldIndent.location < lineStart)
                    before += change.change();
                else if (change.oldIndent.location == lineStart)
                    own = &change;
                else if (change.oldIndent.location < rangeEnd)
                    within += change.change();
            }
            if (oneLine) {
                quint64 location = range.location;
                if (own)
                    location = location <= own->oldIndent.end()
                        ? own->oldIndent.location + quint64(own->newIndent.size())
                        : quint64(qint64(location) + own->change());
                range.location = quint64(qint64(location) + before);
            } else {
                const qint64 total = within + (own ? own->change() : 0);
                range.location = quint64(qint64(range.location) + before);
                range.length = quint64(std::max<qint64>(qint64(range.length) + total, 0));
            }
        }
    }
    for (Range& range : selection)
        range = sanitiseRange(range);
    setSelectedRanges(selection);
    ensureCursorVisible();
    if (controller)
        controller->synchronousActivityDidProgressToStageOf(0, 0);
    return computed;
}
