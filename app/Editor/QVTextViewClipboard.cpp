// QVTextView: what the view puts on the clipboard. A copy is rich (the plain characters and
// RTF in the document's colours, which the window copies into the text first) or plain; the
// XPath of the node at the cursor is plain text. Plain text keeps the document's own line
// ends (CR LF stays two characters).
#include "app/Editor/QVTextView.h"

#include "QVXML/Model/QVXMLNode.h"
#include "app/Editor/QVRTFWriter.h"
#include "app/Editor/QVTextViewWindowController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

using platform::NotFound;
using platform::Range;

namespace {

platform::Font clipboardFontFor(const QFont& font)
{
    platform::Font result;
    result.name = font.family();
    result.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
    result.bold = font.bold();
    return result;
}

void putOnClipboard(QMimeData* data)
{
    // Every write replaces what the clipboard held, with no owner.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

}  // namespace

QMimeData* QVTextView::mimeDataForAttributedString(const platform::AttributedString& text, const QFont& font)
{
    auto* data = new QMimeData;
    data->setText(text.string());
    const QByteArray rtf = QVRTFWriter::RTFFromAttributedString(text, clipboardFontFor(font));
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
    return data;
}

void QVTextView::copy()
{
    if (selectedRange().length == 0)
        selectLine();
    copyRanges(selectedRanges());
}

void QVTextView::copyPlainText()
{
    if (selectedRange().length == 0)
        selectLine();
    copyPlainTextRanges(selectedRanges());
}

namespace {

// Removes the selected ranges, last first, as one undo step of its own.
void deleteSelectedRangesOf(QVTextView& view)
{
    std::vector<Range> ranges = view.selectedRanges();
    std::sort(ranges.begin(), ranges.end(), [](Range a, Range b) { return a.location < b.location; });
    view.breakUndoCoalescing();
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        if (!range->isNotFound() && range->length > 0)
            view.changeTextInRangeReplacementString(*range, QString());  // a refusal skips the range
    view.breakUndoCoalescing();
}

}  // namespace

void QVTextView::cut()
{
    copy();
    deleteSelectedRangesOf(*this);
}

void QVTextView::cutPlainText()
{
    copyPlainText();
    deleteSelectedRangesOf(*this);
}

void QVTextView::copyRange(Range range)
{
    copyRanges({range});
}

void QVTextView::copyRanges(const std::vector<Range>& ranges)
{
    if (m_documentWindowController)
        for (const Range& range : ranges)
            if (!range.isNotFound())
                m_documentWindowController->markupRangeRestoreSelection(range, true);
    copyAttributedString(attributedSubstringFromRanges(ranges));
}

platform::AttributedString QVTextView::attributedSubstringFromRanges(const std::vector<Range>& ranges) const
{
    platform::AttributedString text;
    for (const Range& range : ranges) {
        const Range clipped = sanitiseRange(range);
        if (!clipped.isNotFound() && clipped.length > 0)
            text.append(m_textStorage->attributedSubstring(clipped));
    }
    return text;
}

void QVTextView::copyAttributedString(const platform::AttributedString& text)
{
    putOnClipboard(mimeDataForAttributedString(text, font()));
}

void QVTextView::copyPlainTextRange(Range range)
{
    copyPlainTextRanges({range});
}

void QVTextView::copyPlainTextRanges(const std::vector<Range>& ranges)
{
    QString text;
    for (const Range& range : ranges) {
        const Range clipped = sanitiseRange(range);
        if (!clipped.isNotFound())
            text += m_textStorage->string().substring(clipped);
    }
    copyPlainTextString(text);
}

void QVTextView::copyPlainTextString(const QString& string)
{
    auto* data = new QMimeData;
    data->setText(string);
    putOnClipboard(data);
}

void QVTextView::copyCurrentXPath()
{
    const QVXMLRef<QVXMLNode> node = nodeAtCursor();
    if (node)
        copyPlainTextString(node->XPath());
}

QMimeData* QVTextView::createMimeDataFromSelection() const
{
    // Drags and Qt's own copy carry the same forms as the view's copy.
    return mimeDataForAttributedString(attributedSubstringFromRanges(selectedRanges()), font());
}

bool QVTextView::performClipboardKey(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return true;
    }
    if (event == QKeySequence::Cut) {
        cut();
        return true;
    }
    return false;
}
