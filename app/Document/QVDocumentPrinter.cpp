/*
 * Turns a text into printed pages in two steps. Layout fills a text document at the printer's
 * resolution, colours it from the markup, then records each printed line with its top, height and
 * label, and the index at which each page starts. Printing walks those records page by page,
 * painting first the text and then the labels from the same line tops, which keeps the two columns
 * level. The records hold handles into the text document, so they are valid only until the next
 * layout.
 */
#include "app/Document/QVDocumentPrinter.h"

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/QVXMLConstants.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

namespace {

// Falls back to the system's fixed-width font when no editor font is set.
QFont editorFont()
{
    const auto font = QVXMLConstants::editorFont();
    return font ? font->toQFont() : QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

}  // namespace

QVDocumentPrinter::QVDocumentPrinter(QString text, std::shared_ptr<QVXML> markup)
    : m_text(std::move(text)), m_markup(std::move(markup))
{}

void QVDocumentPrinter::layOut(QPaintDevice* device, double numberWidth, double textWidth, double pageHeight)
{
    (void)numberWidth;
    // Measures the text in the pixels of the target device; with screen metrics the line widths
    // and heights would not match the printed page.
    m_document.documentLayout()->setPaintDevice(device);
    m_document.setDefaultFont(editorFont());
    // With a margin the text would start below and to the right of the position the painting code
    // computes.
    m_document.setDocumentMargin(0);
    QTextOption option = m_document.defaultTextOption();
    // Breaks between words where possible, and inside a word that is wider than the column, so
    // that nothing runs past the right edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    // CR, LF and CR LF each make one block, as they each end one line.
    m_document.setPlainText(m_text);
    // Has to follow setPlainText, which replaces the content together with its character formats.
    applyColours();
    m_document.setTextWidth(textWidth);

    m_lines.clear();
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const double blockTop = m_document.documentLayout()->blockBoundingRect(block).top();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            // A line's y counts from the top of its block, so the block's top is added: a line at
            // 15 in a block at 60 has its top at 75.
            const QTextLine line = layout->lineAt(i);
            m_lines.push_back({blockTop + line.y(), line.height(),
                               i == 0 ? QString::number(block.blockNumber() + 1) : QString(QChar(0x2022)), block, i});
        }
    }
    m_pageStarts.clear();
    double pageTop = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const PrintedLine& line = m_lines[i];
        // A line whose bottom would pass the page's end starts the next page. With a page height
        // of 100 and lines of 30, the line at 90 would end at 120, so it opens page two and tops
        // are then measured from 90. A line taller than a page still gets a page, and the one
        // after it starts another.
        if (m_pageStarts.empty() || (line.top + line.height - pageTop > pageHeight && i > m_pageStarts.back())) {
            m_pageStarts.push_back(i);
            pageTop = line.top;
        }
    }
}

void QVDocumentPrinter::applyColours()
{
    if (!m_markup || !m_markup->attributedString())
        return;
    const QVMarkedUpText& marked = *m_markup->attributedString();
    // Model positions count CR LF as two; the text document holds one separator for it.
    std::vector<quint64> pairs;
    for (qsizetype i = 0; i + 1 < m_text.size(); ++i)
        if (m_text[i] == QLatin1Char('\r') && m_text[i + 1] == QLatin1Char('\n'))
            pairs.push_back(quint64(i));
    // Takes off one for each CR LF pair that starts before the position. In "ab", CR LF, "cd" the
    // pair starts at 2, so "c" moves from 4 to 3, while CR and LF both map to 2, the single
    // separator.
    auto documentPosition = [&](quint64 model) {
        return int(model - quint64(std::lower_bound(pairs.begin(), pairs.end(), model) - pairs.begin()));
    };
    QTextCursor cursor(&m_document);
    const quint64 length = quint64(m_text.size());
    for (quint64 at = 0; at < length;) {
        platform::Range run{at, 0};
        const platform::Colour colour = marked.foregroundColourAtIndex(at, &run);
        // At least one character is covered even if the reported run is empty, so the loop always
        // advances; the upper bound keeps the cursor inside the text.
        const quint64 end = std::min(length, std::max(at + 1, run.location + run.length));
        QTextCharFormat format;
        format.setForeground(colour.toQColor());
        cursor.setPosition(documentPosition(at));
        cursor.setPosition(documentPosition(end), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
        at = end;
    }
}

QString QVDocumentPrinter::lineNumberDocument() const
{
    QStringList labels;
    for (const PrintedLine& line : m_lines)
        labels << line.label;
    return labels.join(QLatin1Char('\n'));
}

bool QVDocumentPrinter::printToPrinter(QPrinter& printer)
{
    // Fit to the page width, centred neither way: the printable rectangle from its top left.
    printer.setFullPage(false);
    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution());
    // Of 1000 printable pixels, 100 go to the numbers and 900 to the text.
    const double numberWidth = printable.width() / 10;
    const double textWidth = printable.width() - numberWidth;
    layOut(&printer, numberWidth, textWidth, printable.height());

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QFont font = editorFont();
    // One space's width keeps the right-aligned labels off the text.
    const double gap = QFontMetricsF(font, &printer).horizontalAdvance(QLatin1Char(' '));
    for (size_t page = 0; page < m_pageStarts.size(); ++page) {
        if (page > 0)
            printer.newPage();
        const size_t first = m_pageStarts[page];
        const size_t last = page + 1 < m_pageStarts.size() ? m_pageStarts[page + 1] : m_lines.size();
        const double top = m_lines[first].top;

        // Line by line, so that a page holds only its own lines (a clip would hide the rest
        // but still put their text on the page).
        painter.save();
        painter.setPen(QColor(Qt::black));
        for (size_t i = first; i < last; ++i) {
            const PrintedLine& line = m_lines[i];
            const double blockTop = m_document.documentLayout()->blockBoundingRect(line.block).top();
            // Drawing a line adds its own y, so only the block's offset is passed. If a page
            // starts at 90 with a line at 30 inside a block at 60, the offset is -30 and the line
            // lands at 0.
            line.block.layout()->lineAt(line.lineInBlock).draw(&painter, QPointF(numberWidth, blockTop - top));
        }
        painter.restore();

        painter.save();
        painter.setFont(font);
        painter.setPen(QColor(Qt::lightGray));
        for (size_t i = first; i < last; ++i) {
            const PrintedLine& line = m_lines[i];
            painter.drawText(QRectF(0, line.top - top, numberWidth - gap, line.height), Qt::AlignRight | Qt::AlignTop,
                             line.label);
        }
        painter.restore();
    }
    return painter.end();
}
