// Prints a document's text with a column of line numbers, as the document's print command
// does: the column takes a tenth of the printable width, right-aligned, in the editor font and
// light grey; the text fills the rest, wrapped at its width, coloured by the markup result
// when there is one. Each line of the text (CR, LF and CR LF each end one) gets its number on
// its first printed line and a bullet on each wrapped continuation, exactly beside it; pages
// break between printed lines, never through one.
//
// Threads: the main thread (Qt's text layout and painting).
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>
#include <vector>

class QPaintDevice;
class QPrinter;
class QVXML;

class QVDocumentPrinter {
public:
    // `markup` (may be null) colours the text; its text must be `text`.
    QVDocumentPrinter(QString text, std::shared_ptr<QVXML> markup);

    // False when the printer cannot be painted on.
    bool printToPrinter(QPrinter& printer);

    // The line-number column of the last layout: "%lu" for the first printed line of a text
    // line, U+2022 for each continuation, one entry per printed line, separated by "\n".
    QString lineNumberDocument() const;
    // The text as laid out (one block per line, coloured), for checks.
    const QTextDocument& laidOutText() const { return m_document; }
    // The number of pages of the last layout.
    int pageCount() const { return int(m_pageStarts.size()); }

    // Lays the text out for `device` with the given column widths and page height (device
    // pixels) and splits it into pages; printToPrinter calls it.
    void layOut(QPaintDevice* device, double numberWidth, double textWidth, double pageHeight);

private:
    struct PrintedLine {
        double top;  // in the laid-out text
        double height;
        QString label;
        QTextBlock block;  // the text line's block and its index in the block's layout
        int lineInBlock;
    };
    void applyColours();

    QString m_text;
    std::shared_ptr<QVXML> m_markup;
    QTextDocument m_document;
    std::vector<PrintedLine> m_lines;
    std::vector<size_t> m_pageStarts;  // index of each page's first line
};
