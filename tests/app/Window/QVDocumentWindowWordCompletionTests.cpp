// Word completion (element names and templates of the siblings, file paths in attribute values)
// and the timing panel's caret-move measurement.
#include "WindowTestSupport.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVTimingPanel.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLNode.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using platform::Range;

namespace {

class WordCompletionTest : public WindowTest::WindowFixture {
protected:
    // A window of `text` with the caret at the "|" (removed), marked up.
    QVDocumentWindowController& windowWithCaret(QString text, const platform::URL& url = platform::URL())
    {
        const qsizetype caret = text.indexOf(QLatin1Char('|'));
        text.remove(caret, 1);
        QVDocumentWindowController& controller = openWindow(text);
        if (!url.isNull())
            controller.setDocumentURL(url);
        controller.markupDocumentSynchronously();
        controller.textView()->setSelectedRange(Range{quint64(caret), 0});
        return controller;
    }
    static QStringList wordsAtCaret(QVDocumentWindowController& controller, qint64* index)
    {
        QVTextView* view = controller.textView();
        return controller.textViewCompletionsForPartialWordRangeIndexOfSelectedItem(
            view, view->rangeForUserCompletion(), index);
    }
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
};

}  // namespace

TEST_F(WordCompletionTest, ElementNamesAndTemplatesOfTheSiblingsSortedWithTheOwnTemplatePreselected)
{
    QVDocumentWindowController& controller = windowWithCaret(
        QStringLiteral("<list><item n=\"1\"/><title/><item k=\"2\" n=\"3\"/><it|/><x><item/></x></list>"));
    qint64 index = 99;
    const quint64 beeps = QVBeep::count();
    const QStringList words = wordsAtCaret(controller, &index);
    // Names and templates once each; not <title> (another beginning), not the nested <item>.
    EXPECT_EQ(words,
              (QStringList{QStringLiteral("it"), QStringLiteral("item"), QStringLiteral("item k=\"\" n=\"\""),
                           QStringLiteral("item n=\"\"")}));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(QVBeep::count(), beeps);

    // The template of an element with attributes is preselected where it sorts.
    QVDocumentWindowController& withAttribute =
        windowWithCaret(QStringLiteral("<list><itemz/><item|  a=\"v\"/></list>"));
    EXPECT_EQ(wordsAtCaret(withAttribute, &index),
              (QStringList{QStringLiteral("item"), QStringLiteral("item a=\"\""), QStringLiteral("itemz")}));
    EXPECT_EQ(index, 1);
}

TEST_F(WordCompletionTest, NoWordsBeepOutsideElementsAndAttributes)
{
    // Text content gives no words, and so does a caret outside any node.
    for (const QString& text : {QStringLiteral("<a>te|xt</a>"), QStringLiteral("<a><!-- c|c --></a>")}) {
        QVDocumentWindowController& controller = windowWithCaret(text);
        qint64 index = 5;
        const quint64 beeps = QVBeep::count();
        Range range = controller.textView()->rangeForUserCompletion();
        if (range.isNotFound())
            range = controller.textView()->selectedRange();
        EXPECT_TRUE(
            controller.textViewCompletionsForPartialWordRangeIndexOfSelectedItem(controller.textView(), range, &index)
                .isEmpty())
            << text.toStdString();
        EXPECT_EQ(index, -1);
        EXPECT_EQ(QVBeep::count(), beeps + 1) << text.toStdString();
    }
}

TEST_F(WordCompletionTest, FilePathsInAnAttributeValue)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString dir = temporary.path();
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("lost")));
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("sub/deeper")));
    for (const char* name : {"local.txt", ".lore", "other.xml", "sub/low.png", "sub/.hidden"})
        touch(dir + QLatin1Char('/') + QLatin1String(name));
    const platform::URL documentURL = platform::URL::fileURLWithPath(dir + QStringLiteral("/doc.xml"));

    struct Case {
        QString value;
        QStringList words;  // {} for none (and a beep)
        bool titled = true;  // the document has a file
    };
    const QString d = dir;
    const Case cases[] = {
        // Entries of the folder beginning with the last component (hidden ones as well).
        {d + QStringLiteral("/lo"), {d + QStringLiteral("/local.txt"), d + QStringLiteral("/lost")}},
        {d + QStringLiteral("/.l"), {d + QStringLiteral("/.lore")}},
        // A folder: every entry, hidden ones included, files and folders.
        {d + QStringLiteral("/"),
         {d + QStringLiteral("/.lore"), d + QStringLiteral("/local.txt"), d + QStringLiteral("/lost"),
          d + QStringLiteral("/other.xml"), d + QStringLiteral("/sub")}},
        // Relative paths: looked up in the document's folder and offered as typed.
        {QStringLiteral("sub/"),
         {QStringLiteral("sub/.hidden"), QStringLiteral("sub/deeper"), QStringLiteral("sub/low.png")}},
        {QStringLiteral("./oth"), {QStringLiteral("./other.xml")}},
        {QStringLiteral("sub/lo"), {}, false},  // untitled: no folder to look in
        {QStringLiteral("lo"), {}},  // no folder at all
        {d + QStringLiteral("/missing/x"), {}},
        {d + QStringLiteral("/zz"), {}},
    };
    for (const Case& c : cases) {
        const QString text = QStringLiteral("<a href=\"%1|\"/>").arg(c.value);
        QVDocumentWindowController& controller = windowWithCaret(text, c.titled ? documentURL : platform::URL());
        qint64 index = 7;
        const quint64 beeps = QVBeep::count();
        EXPECT_EQ(wordsAtCaret(controller, &index), c.words) << c.value.toStdString();
        EXPECT_EQ(index, -1);
        EXPECT_EQ(QVBeep::count(), beeps + (c.words.isEmpty() ? 1 : 0)) << c.value.toStdString();
        // The value is left selected: it is what a chosen path replaces.
        const Range value = controller.textView()->selectedRange();
        EXPECT_EQ(controller.XMLText().mid(qsizetype(value.location), qsizetype(value.length)), c.value);
    }
}

TEST_F(WordCompletionTest, TheChosenWordReplacesThePartialWordAsOneUndoStep)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    touch(temporary.path() + QStringLiteral("/picture.png"));
    touch(temporary.path() + QStringLiteral("/pie.svg"));
    const platform::URL documentURL = platform::URL::fileURLWithPath(temporary.path() + QStringLiteral("/d.xml"));
    QVDocumentWindowController& controller =
        windowWithCaret(QStringLiteral("<a><img src=\"./pi|\"/></a>"), documentURL);
    controller.window()->show();
    QVTextView* view = controller.textView();
    view->completeWord();
    QCompleter* completer = view->wordCompleter();
    ASSERT_NE(completer, nullptr);
    ASSERT_TRUE(completer->popup()->isVisible());
    EXPECT_EQ(completer->model()->rowCount(), 2);
    // The second row chosen with the keys.
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_EQ(controller.XMLText(), QStringLiteral("<a><img src=\"./pie.svg\"/></a>"));
    EXPECT_EQ(view->selectedRange(), (Range{quint64(QStringLiteral("<a><img src=\"./pie.svg").size()), 0}));
    view->textViewUndoManager()->undo();
    EXPECT_EQ(controller.XMLText(), QStringLiteral("<a><img src=\"./pi\"/></a>"));

    // Element names: the chosen template replaces the name, and the tag stays self-closing.
    QVDocumentWindowController& elements = windowWithCaret(QStringLiteral("<l><item n=\"1\"/><ite|/></l>"));
    elements.window()->show();
    elements.textView()->completeWord();
    QCompleter* names = elements.textView()->wordCompleter();
    ASSERT_NE(names, nullptr);
    // "ite" (own template) is preselected; two rows down is the template of <item>.
    EXPECT_EQ(names->popup()->currentIndex().row(), 0);
    QTest::keyClick(names->popup(), Qt::Key_Down);
    QTest::keyClick(names->popup(), Qt::Key_Down);
    QTest::keyClick(names->popup(), Qt::Key_Return);
    EXPECT_EQ(elements.XMLText(), QStringLiteral("<l><item n=\"1\"/><item n=\"\"/></l>"));
}

namespace {

QStringList g_logLines;
void captureLog(int, const QByteArray& line)
{
    g_logLines.append(QString::fromUtf8(line));
}

}  // namespace

TEST_F(WordCompletionTest, TheTimingPanelMovesTheCaretOverTheRangeAndReports)
{
    const QString text = QStringLiteral("<r><a>x</a><b>y</b></r>");
    QVDocumentWindowController& controller = openWindow(text);
    controller.window()->show();
    controller.markupDocumentSynchronously();

    // A menu item shows the panel; its button runs it with the fields' values.
    controller.qvTestPerformance(nullptr);
    QVTimingPanel* panel = controller.performanceTestsPanel();
    ASSERT_TRUE(panel->isVisible());
    panel->iterationsField()->setText(QStringLiteral("2"));
    panel->fromField()->setText(QStringLiteral("3"));
    panel->toField()->setText(QStringLiteral("13"));
    g_logLines.clear();
    quorvel_log_client->setSink(captureLog, false);
    panel->runButton()->click();
    quorvel_log_client->setSink(nullptr, true);
    // 2 × 11 moves; the window followed the last one.
    EXPECT_TRUE(panel->resultLabel()->text().startsWith(QStringLiteral("22 caret moves in ")))
        << panel->resultLabel()->text().toStdString();
    EXPECT_EQ(controller.textView()->selectedRange(), (Range{13, 0}));
    ASSERT_NE(controller.selectedNode(), nullptr);
    EXPECT_EQ(controller.selectedNode()->name(), QStringLiteral("b"));
    const QStringList iterations = g_logLines.filter(QStringLiteral("iterations: "));
    ASSERT_EQ(iterations.size(), 2);
    EXPECT_TRUE(iterations[0].endsWith(QStringLiteral("iterations: 1")));
    EXPECT_TRUE(iterations[1].endsWith(QStringLiteral("iterations: 0")));

    // Bounds: a negative To is the text's end, a larger one is cut to it; nothing for no
    // iterations or From past To.
    struct Case {
        qint64 iterations, from, to;
        quint64 moves, caret;
    };
    const quint64 end = quint64(text.size());
    const Case cases[] = {
        {1, 20, -1, end - 20 + 1, end},
        {1, 20, 1000, end - 20 + 1, end},
        {3, 0, 0, 3, 0},
        {0, 0, 5, 0, 7},
        {1, 9, 8, 0, 7},
    };
    for (const Case& c : cases) {
        controller.textView()->setSelectedRange(Range{7, 0});
        const QVTimingPanel::Result result =
            QVTimingPanel::measureCaretMoves(*controller.textView(), c.iterations, c.from, c.to);
        EXPECT_EQ(result.moves, c.moves) << c.from << " " << c.to;
        EXPECT_EQ(controller.textView()->selectedRange().location, c.caret) << c.from << " " << c.to;
        EXPECT_LE(result.medianMilliseconds, result.slowestMilliseconds + 0.01);
    }
}

// The map pane stays off whatever the preferences (their default shows it) or a caller say.
TEST_F(WordCompletionTest, TheDocumentMapStaysSwitchedOffInTheWindow)
{
    QVPreferences::setShowDocumentMap(true);
    QVDocumentWindowController& controller = openWindow(QStringLiteral("<a/>"));
    controller.setMapIsVisible(true);
    EXPECT_FALSE(controller.mapIsVisible());
}
