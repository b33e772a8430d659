// The outline after real edits in a window whose markup runs on its thread equals the outline of
// a fresh window on the same text: the rows, which of them can open, which are open (the
// caret's way down and the rows the user opened) and the selected row. The document holds a
// list long enough for the markup thread to fill its rows ahead, leaf flags included.
#include "WindowTestSupport.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVDocumentEditHook.h"
#include "app/QVPreferences.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVXMLNodeDataSource.h"

#include "QVXML/Model/QVXMLNode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

using platform::Range;

namespace {

// Items with text, empty items (outline leaves) and comments, past the long-list threshold.
QString longList()
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<list>");
    for (int i = 0; i < 1100; ++i) {
        if (i == 5)
            text += QStringLiteral("\n<e></e><f>a</f><g><h/></g>");
        text += i % 7 == 3 ? QStringLiteral("\n<!--c-->") : i % 5 == 1 ? QStringLiteral("\n<e/>")
                                                                      : QStringLiteral("\n<item>x</item>");
    }
    return text + QStringLiteral("\n</list>\n");
}

void sendText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

class OutlineInstallTest : public WindowTest::WindowFixture {
protected:
    QVDocumentWindowController& threadedWindow(const QString& text)
    {
        QVPreferences::setShowDocumentTree(true);
        QVPreferences::setDocumentTreeWidth(220);
        QVDocumentWindowController& controller = openWindow(text, true);
        controller.showWindow();
        EXPECT_TRUE(settle(controller));
        return controller;
    }
    // Until the markup thread's reply to the current text is installed and the selection follows.
    static bool settle(QVDocumentWindowController& controller)
    {
        QElapsedTimer timer;
        timer.start();
        while (controller.markupExchange()->fullMarkupRequired() && timer.elapsed() < 20000)
            QTest::qWait(5);
        QTest::qWait(20);
        return !controller.markupExchange()->fullMarkupRequired();
    }
    static QModelIndex row(QVDocumentWindowController& controller, const QVXMLIndexPath& path)
    {
        QModelIndex index;
        for (const quint64 step : path)
            index = controller.XMLDocumentDataSource()->index(int(step), 0, index);
        return index;
    }
    // The rows under open rows, a line each, and the selected rows' XPaths. Whether a row can
    // open is checked against its node on the way.
    static QStringList dump(QVDocumentWindowController& controller)
    {
        QVOutlineView* outline = controller.outline();
        QVXMLNodeDataSource* source = controller.XMLDocumentDataSource();
        QStringList lines;
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int i = 0; i < source->rowCount(parent); ++i) {
                const QModelIndex index = source->index(i, 0, parent);
                const QVXMLNode* node = source->nodeForIndex(index);
                EXPECT_EQ(source->hasChildren(index), !node->isLeaf()) << node->XPath().toStdString();
                EXPECT_EQ(bool(source->flags(index) & Qt::ItemNeverHasChildren), node->isLeaf());
                lines << QStringLiteral("%1%2%3%4")
                             .arg(QString(depth, QLatin1Char(' ')), source->data(index).toString(),
                                  source->hasChildren(index) ? QStringLiteral(" +") : QString(),
                                  outline->isExpanded(index) ? QStringLiteral(" open") : QString());
                if (outline->isExpanded(index))
                    walk(index, depth + 1);
            }
        };
        walk(QModelIndex(), 0);
        for (const QVXMLNode* node : outline->selectedObjects())
            lines << QStringLiteral("selected ") + (node ? node->XPath() : QStringLiteral("(none)"));
        return lines;
    }
};

TEST_F(OutlineInstallTest, AfterEachEditTheOutlineEqualsAFreshWindowsOnTheSameText)
{
    struct Case {
        const char* name;
        const char* at;        // where the edit starts: the first place of this text
        qsizetype offset;      // ... plus this
        qsizetype remove;      // characters deleted there first
        const char* typed;     // then typed, a key per character unless `whole`
        bool whole;
    };
    const Case cases[] = {
        {"an empty child of the long list gets text", "<e></e>", 3, 0, "ab", false},
        {"an empty child of the long list gets an element", "<e></e>", 3, 0, "<b/>", true},
        {"a child of the long list loses its only child", "<f>a</f>", 3, 1, "", false},
        {"a grandchild goes", "<g><h/></g>", 3, 4, "", false},
        {"a child of the root is inserted", "<item>x</item>", 0, 0, "<new>n</new>", true},
        {"a child of the root is removed", "<item>x</item>", 0, 14, "", false},
        {"the root is renamed", "<list>", 5, 0, "x", false},
        {"the root is replaced", "<list>", 0, -1, "<other><a/>t</other>", true},
        {"a tag left open, then closed", "<f>a</f>", 4, 0, "<i", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = longList();
        QVDocumentWindowController& edited = threadedWindow(text);
        // The user opens the root and a row below it; the caret opens the way to its row.
        const QVXMLIndexPath opened{1, 7};
        edited.outline()->expand(row(edited, {1}));
        edited.outline()->expand(row(edited, opened));
        QVTextView& view = *edited.textView();
        const qsizetype at = text.indexOf(QLatin1String(c.at)) + c.offset;
        const qsizetype remove = c.remove < 0 ? text.lastIndexOf(QLatin1String("</list>")) + 7 - at : c.remove;
        view.setSelectedRange(Range{quint64(at), quint64(remove)});
        if (remove > 0)
            QTest::keyClick(&view, Qt::Key_Delete);
        const QString typed = QString::fromLatin1(c.typed);
        if (c.whole && !typed.isEmpty())
            sendText(&view, typed);
        else
            for (const QChar ch : typed)
                sendText(&view, QString(ch));
        // What the engine changed in place answers at once, before a reply replaces the tree:
        // the dump checks each row's leaf flag against its node.
        dump(edited);
        ASSERT_TRUE(settle(edited));
        const QString after = view.textStorage().string().toString();
        const Range caret = view.selectedRange();
        const QStringList live = dump(edited);

        QVDocumentWindowController& fresh = threadedWindow(after);
        // The tracked rows that still lead somewhere, as the edited window opens them again.
        fresh.outline()->expand(row(fresh, {1}));
        if (row(fresh, opened).isValid())
            fresh.outline()->expand(row(fresh, opened));
        fresh.textView()->setSelectedRange(caret);
        QTest::qWait(20);
        EXPECT_EQ(live, dump(fresh));
        edited.window()->close();
        fresh.window()->close();
    }
}


TEST_F(OutlineInstallTest, AnElementRenamedInPlaceMovesItsSiblingsXPaths)
{
    const QString text = QStringLiteral("<r><a/><a>t</a></r>");
    QVDocumentWindowController& controller = threadedWindow(text);
    QVTextView& view = *controller.textView();
    view.setSelectedRange(Range{quint64(text.indexOf(QLatin1String("<a/>")) + 2), 0});
    sendText(&view, QStringLiteral("b"));
    ASSERT_TRUE(settle(controller));
    ASSERT_EQ(view.textStorage().string().toString(), QStringLiteral("<r><ab/><a>t</a></r>"));
    QVXMLNodeDataSource* source = controller.XMLDocumentDataSource();
    const QVXMLNode* second = source->nodeForIndex(row(controller, {0, 1}));
    ASSERT_TRUE(second);
    ASSERT_TRUE(controller.editHook()->lastEditHandled());
    EXPECT_EQ(source->positions().XPathForNode(second), second->XPath());
    EXPECT_EQ(source->positions().XPathForNode(second), QStringLiteral("/r[1]/a[1]"));
}

}  // namespace
