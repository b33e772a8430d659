#include "app/Editor/QVTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

void show(QPlainTextEdit& view, int width)
{
    view.resize(width, 300);
    view.show();
    QCoreApplication::processEvents();
}

// Each block's lines as "start,start,...", blocks one a line; every block laid out first.
QString lineStarts(QTextDocument* document)
{
    QString starts;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            starts += QString::number(block.layout()->lineAt(i).textStart()) + QLatin1Char(',');
        starts += QLatin1Char('\n');
    }
    return starts;
}

// The same text in a stock plain-text view with the view's font, wrapping and width.
struct Stock {
    Stock(const QVTextView& view, int width)
    {
        edit.setFont(view.font());
        edit.document()->setDefaultFont(view.document()->defaultFont());
        edit.setWordWrapMode(view.wordWrapMode());
        edit.setLineWrapMode(view.lineWrapMode());
        edit.setPlainText(view.document()->toPlainText());
        show(edit, width);
    }
    QPlainTextEdit edit;
};

}  // namespace

TEST(QVTextViewWrapLayout, LinesBreakWhereQtBreaksThem)
{
    const QString longLine = QString(300, u'x');
    const QString words = QStringLiteral("<p>") + QStringLiteral("some words of text ").repeated(20) + QStringLiteral("</p>");
    const QString astral = QString::fromUtf8("\xF0\x9D\x84\x9E").repeated(100);  // U+1D11E, two units each
    const struct Case {
        const char* name;
        QString text;
    } cases[] = {
        {"short lines", QStringLiteral("<a>\r\n  <b/>\r\n</a>\r\n")},
        {"one long line", longLine},
        {"words", words + QStringLiteral("\n") + words},
        {"astral", astral + QStringLiteral("\r") + longLine},
        {"empty", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVTextView view(nullptr, c.text);
        show(view, 260);
        Stock stock(view, 260);
        EXPECT_EQ(lineStarts(view.document()), lineStarts(stock.edit.document()));
        EXPECT_EQ(view.document()->lineCount(), stock.edit.document()->lineCount());

        // An edit inside one block wraps it again (more lines, then fewer).
        for (const QString& insertion : {longLine, QString()}) {
            QTextCursor cursor(view.document());
            QTextCursor stockCursor(stock.edit.document());
            if (insertion.isEmpty()) {
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                stockCursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            }
            cursor.insertText(insertion);
            stockCursor.insertText(insertion);
            QCoreApplication::processEvents();
            EXPECT_EQ(lineStarts(view.document()), lineStarts(stock.edit.document()));
            EXPECT_EQ(view.document()->lineCount(), stock.edit.document()->lineCount());
        }
    }
}

TEST(QVTextViewWrapLayout, AFarJumpMeasuresNoOtherBlock)
{
    // Qt's own layout, asked for a block it once found widest and that is narrower now,
    // measures every block again and narrows the document to the widest one it has laid out;
    // wrapped lines keep the document as wide as the view.
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("<e n=\"%1\">line %1</e>\n").arg(i);
    QVTextView view(nullptr, text);
    show(view, 500);
    view.resize(520, 300);
    QCoreApplication::processEvents();
    const qreal width = view.document()->documentLayout()->frameBoundingRect(nullptr).width();
    ASSERT_GT(width, 0);
    view.gotoLine(2900);
    view.ensureCursorVisible();
    view.viewport()->repaint();
    EXPECT_EQ(view.document()->documentLayout()->documentSize().width(), width);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.textCursor().blockNumber(), 2899);
}

TEST(QVTextViewWrapLayout, UnwrappedLinesKeepTheirHorizontalRange)
{
    QVTextView view(nullptr, QStringLiteral("short\n") + QString(400, u'x') + QStringLiteral("\nshort"));
    view.setLineWrap(false);
    show(view, 200);
    EXPECT_EQ(view.document()->lineCount(), 3);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
}
