// The clipboard: the view's rich and plain copies (the RTF read back by unrtf), cut, the
// XPath of the node at the cursor, and table rows as HTML, tab-separated and plain text.
#include "LiveMarkupTestSupport.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"
#include "app/Editor/QVRTFWriter.h"
#include "app/Window/QVTableClipboard.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

using platform::Range;
using QuorvelTest::setWithCaret;

namespace {

QString blanksAsOne(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("[ ]+"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

// The text unrtf reads from `rtf`, one line a paragraph; a null string when unrtf is missing
// or fails. unrtf's text output knows no characters beyond ASCII: a configuration of our own
// has it write them as "&#N;" (UTF-16 units), which are decoded here. unrtf writes a run of
// blanks as one, so runs of blanks are compared as one.
QString readBackRTF(const QByteArray& rtf)
{
    static const QTemporaryDir configuration;
    const QString conf = configuration.filePath(QStringLiteral("qvtext.conf"));
    if (!QFile::exists(conf)) {
        QFile system(QStringLiteral("/usr/share/unrtf/text.conf"));
        QFile own(conf);
        if (!system.open(QIODevice::ReadOnly) || !own.open(QIODevice::WriteOnly))
            return QString();
        own.write(system.readAll() + "unisymbol_print\n\t&#%;\n");
    }
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("-P"), configuration.path(), QStringLiteral("-t"),
                                          QStringLiteral("qvtext")});
    if (!unrtf.waitForStarted(5000))
        return QString();
    unrtf.write(rtf);
    unrtf.closeWriteChannel();
    if (!unrtf.waitForFinished(10000) || unrtf.exitCode() != 0)
        return QString();
    // A comment block of "###" lines and a rule open the text.
    QStringList lines = QString::fromUtf8(unrtf.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) {
        return line.startsWith(QLatin1String("###")) || line == QLatin1String("-----------------");
    });
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString text = lines.join(QLatin1Char('\n'));
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    QString decoded;
    qsizetype at = 0;
    for (auto match = reference.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        decoded += QStringView(text).mid(at, m.capturedStart() - at);
        decoded += QChar(char16_t(m.captured(1).toUInt()));
        at = m.capturedEnd();
    }
    decoded += QStringView(text).mid(at);
    return blanksAsOne(decoded);
}
QStringList clipboardFormats()
{
    QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();
    formats.sort();
    return formats;
}

class ClipboardTest : public QuorvelTest::EditorFixture {
protected:
    void show(const QString& text)
    {
        live.reset();
        view = std::make_unique<QVTextView>();
        setWithCaret(*view, text);
        live = std::make_unique<QuorvelTest::LiveMarkup>(*view);
    }
    std::unique_ptr<QVTextView> view;
    std::unique_ptr<QuorvelTest::LiveMarkup> live;
};

}  // namespace

// The RTF keeps each run's colour and the characters beyond ASCII; unrtf reads the text back.
TEST(QVRTFWriter, ColoursEscapesAndLineEndsReadBack)
{
    platform::AttributedString text(QStringLiteral("<a x=\"{\\}\">caf\u00e9 \U0001F600!</a>\r\nnext\tline"));
    text.addAttribute(platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::rgba(1, 0, 0)),
                      Range{0, 2});
    text.addAttribute(platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::rgba(0, 0, 1)),
                      Range{3, 8});
    const QByteArray rtf = QVRTFWriter::RTFFromAttributedString(text, platform::Font{QStringLiteral("Mono"), 11});
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.contains("\\red255\\green0\\blue0;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\red0\\green0\\blue255;"));
    EXPECT_TRUE(rtf.contains("\\fs22"));  // half points
    EXPECT_TRUE(rtf.contains("\\{\\\\\\}"));
    EXPECT_TRUE(rtf.contains("{\\u233?}"));
    EXPECT_TRUE(rtf.contains("{\\u-10179?}{\\u-8704?}"));  // U+1F600 as its two UTF-16 units
    EXPECT_TRUE(rtf.contains("\\par\nnext\\tab line"));  // CR LF is one paragraph end
    for (const char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    const QString back = readBackRTF(rtf);
    ASSERT_FALSE(back.isNull()) << "unrtf is needed (scripts/install-deps test)";
    // (unrtf writes a tab as a line end of its own.)
    EXPECT_TRUE(back.startsWith(QStringLiteral("<a x=\"{\\}\">caf\u00e9 \U0001F600!</a>\nnext"))) << back.toStdString();
}

// A copy puts the plain text and RTF on the clipboard, only plain text for the plain forms;
// an empty selection copies the caret's whole line, and cut then removes it (one undo step).
TEST_F(ClipboardTest, CopyFormsAndCuttingTheCaretsLine)
{
    show(QStringLiteral("<r>\r\n  <a>x|y</a>\r\n</r>"));
    view->copy();
    EXPECT_EQ(clipboardFormats(), (QStringList{QStringLiteral("application/rtf"), QStringLiteral("text/plain"),
                                               QStringLiteral("text/rtf")}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("  <a>xy</a>\r\n"));
    const QByteArray rtf = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
    EXPECT_EQ(readBackRTF(rtf), QStringLiteral("<a>xy</a>"));
    // The markup's colours come along: the element's colour is in the table.
    EXPECT_TRUE(rtf.contains("\\cf2"));

    view->setSelectedRange(Range{6, 0});
    view->cutPlainText();
    EXPECT_EQ(clipboardFormats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(view->string(), QStringLiteral("<r>\r\n</r>"));
    view->textViewUndoManager()->undo();
    EXPECT_EQ(view->string(), QStringLiteral("<r>\r\n  <a>xy</a>\r\n</r>"));

    // Several selected ranges are copied one after the other with nothing between them.
    view->setSelectedRanges({Range{0, 3}, Range{18, 4}});
    view->copyPlainText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("<r></r>"));
    view->cut();
    EXPECT_EQ(view->string(), QStringLiteral("\r\n  <a>xy</a>\r\n"));

    // The keys go the same way; a line without a line end is copied to the text's end.
    view->setSelectedRange(Range{5, 0});
    QTest::keySequence(view.get(), QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("  <a>xy</a>\r\n"));
}

// The XPath copied for a node selects that same node again, for nodes of every kind that has
// one; a caret outside every node copies nothing.
TEST_F(ClipboardTest, CopiedXPathSelectsTheSameNodeAgain)
{
    show(QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n <a k=\"v\">t<!--c--></a>\n <a><b/>u<?p d?></a>\n</r>\n"));
    const QVXMLRef<QVXMLDocument> document = live->xml()->document();
    ASSERT_TRUE(document);
    int checked = 0;
    for (const QString& mark : {QStringLiteral("k="), QStringLiteral(">t"), QStringLiteral("c-->"),
                                QStringLiteral("<b/>"), QStringLiteral("u<?"), QStringLiteral("p d"),
                                QStringLiteral("a><b")}) {
        const quint64 at = quint64(view->string().indexOf(mark)) + 1;
        view->setSelectedRange(Range{at, 0});
        const QVXMLRef<QVXMLNode> node = view->nodeAtCursor();
        ASSERT_TRUE(node) << mark.toStdString();
        QGuiApplication::clipboard()->clear();
        view->copyCurrentXPath();
        const QString xpath = QGuiApplication::clipboard()->text();
        ASSERT_FALSE(xpath.isEmpty()) << mark.toStdString();
        platform::Error error;
        const auto found = document->nodesForXPathError(xpath, &error);
        ASSERT_TRUE(found) << xpath.toStdString();
        ASSERT_EQ(found->size(), 1u) << xpath.toStdString();
        EXPECT_EQ(found->front().get(), node.get()) << xpath.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 7);
}

TEST(QVTableClipboard, EscapingAndListDescriptions)
{
    EXPECT_EQ(QVTableClipboard::escapeHTMLEntities(QStringLiteral("a<b&c")), QStringLiteral("a&lt;b&amp;c"));
    EXPECT_EQ(QVTableClipboard::escapeHTMLEntities(QStringLiteral("&lt;'\">")),
              QStringLiteral("&amp;lt;&apos;&quot;&gt;"));
    EXPECT_EQ(QVTableClipboard::arrayDescription({}), QStringLiteral("()"));
    EXPECT_EQ(QVTableClipboard::arrayDescription({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("(a, b)"));
}

// Rows in index order, columns in the order shown; the title prefix only with two or more
// columns; rich cells replace the HTML with RTF, indented by the row's depth in an outline.
TEST(QVTableClipboard, SelectedRowsAsHTMLTabsAndPlainText)
{
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Kind"), QStringLiteral("Message")});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            model.setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
    model.item(2, 2)->setText(QStringLiteral("a<b"));
    QTableView table;
    table.setModel(&model);
    table.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::unique_ptr<QMimeData> data(QVTableClipboard::mimeDataForSelectedRows(table, true));
    EXPECT_EQ(data->text(), QStringLiteral("Line: \tr0c0\nKind: \tr0c1\nMessage: \tr0c2\n\n\n"
                                           "Line: \tr2c0\nKind: \tr2c1\nMessage: \ta<b\n\n\n"));
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("text/tab-separated-values"))),
              QStringLiteral("r0c0\tr0c1\tr0c2\t\nr2c0\tr2c1\ta<b\t"));
    EXPECT_EQ(data->html(), QStringLiteral("<html><body><table>\n<tr><td>r0c0</td><td>r0c1</td><td>r0c2</td></tr>\n"
                                           "<tr><td>r2c0</td><td>r2c1</td><td>a&lt;b</td></tr>\n"
                                           "</table></body></html>"));
    EXPECT_FALSE(data->hasFormat(QStringLiteral("text/rtf")));

    // The copy key of a table copies its rows (with the title prefix).
    QVTableClipboard::installCopyKey(&table);
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(&table, QKeySequence::Copy);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Line: \tr0c0\n")));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/tab-separated-values")));

    // A column moved by the user is copied where it is shown.
    table.horizontalHeader()->moveSection(2, 0);
    data.reset(QVTableClipboard::mimeDataForSelectedRows(table, false));
    EXPECT_TRUE(data->text().startsWith(QStringLiteral("r0c2\nr0c0\nr0c1\n\n\n")));

    // One column: no prefix even when asked; rich text at depth 2 is indented by six spaces.
    QStandardItemModel tree;
    auto* top = new QStandardItem(QStringLiteral("top"));
    auto* middle = new QStandardItem(QStringLiteral("middle"));
    auto* deep = new QStandardItem;
    deep->setData(QVariant::fromValue(platform::AttributedString(QStringLiteral("deep"))), Qt::DisplayRole);
    middle->appendRow(deep);
    top->appendRow(middle);
    tree.appendRow(top);
    QTreeView outline;
    outline.setModel(&tree);
    outline.expandAll();
    outline.selectionModel()->select(deep->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    outline.selectionModel()->select(top->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    data.reset(QVTableClipboard::mimeDataForSelectedRows(outline, true));
    EXPECT_EQ(data->text(), QStringLiteral("top\n\n\ndeep\n\n\n"));
    EXPECT_FALSE(data->hasHtml());
    const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.contains("      deep\\par")) << rtf.constData();
    EXPECT_EQ(readBackRTF(rtf), QStringLiteral("deep"));
}
