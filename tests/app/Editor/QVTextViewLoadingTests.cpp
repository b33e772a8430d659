// A large text set into the view is shown from its head and completed in idle slices: input,
// a selection past the loaded part, Select All and printing's gutter complete it first, and in
// a document window the tree stays that of a fresh parse of the whole text, before and after
// an edit made while the view lagged.
#include "../Window/EditTreeDump.h"
#include "../Window/WindowTestSupport.h"

#include "QVXML/Markup/QVXML.h"
#include "app/Editor/QVTextView.h"
#include "common/TestEnvironment.h"

#include <QTest>
#include <QTextBlock>

#include <functional>

namespace {

// About 400 K code units of elements on CR LF lines.
QString largeDocument()
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<root>\r\n");
    for (int i = 0; text.size() < 400 * 1024; ++i)
        text += QStringLiteral("  <item n=\"%1\">text %1 &amp; more</item>\r\n").arg(i);
    return text + QStringLiteral("</root>\r\n");
}

// The view's document holds the whole text: its length and one block per line.
void expectWholeTextInView(QVTextView& view)
{
    EXPECT_TRUE(view.isTextLoaded());
    EXPECT_EQ(quint64(view.document()->characterCount() - 1), view.textStorage().viewLength());
    EXPECT_EQ(view.document()->blockCount(), int(view.string().count(QStringLiteral("\r\n")) + 1));
}

QStringList freshDump(const QString& text)
{
    QVXML fresh;
    fresh.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    return EditTest::TreeDump(*fresh.document()).lines;
}

class TextViewLoadingTest : public WindowTest::WindowFixture {};

}  // namespace

TEST_F(TextViewLoadingTest, InputAndSelectionsPastTheHeadCompleteTheView)
{
    const QString text = largeDocument();
    const quint64 length = quint64(text.size());
    const struct {
        const char* name;
        std::function<void(QVTextView&)> act;
        QString expected;
        platform::Range selection;
    } cases[] = {
        {"a typed key", [](QVTextView& v) { QTest::keyClick(&v, Qt::Key_X); }, QStringLiteral("x") + text, {1, 0}},
        {"a selection near the end",
         [&](QVTextView& v) {
             v.setSelectedRange({length - 12, 4});
         },
         text,
         {length - 12, 4}},
        {"Select All", [](QVTextView& v) { v.selectAll(); }, text, {0, length}},
        {"the whole gutter text",
         [](QVTextView& v) { EXPECT_TRUE(v.lineNumberDocument().startsWith("1\n2\n")); },
         text,
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVTextView view;
        view.resize(400, 300);
        view.setString(text);
        ASSERT_FALSE(view.isTextLoaded());
        ASSERT_LT(view.document()->characterCount(), 100 * 1024);
        c.act(view);
        QCoreApplication::sendPostedEvents();
        // At most one turn of the event loop later (Select All completes after Qt's own handling).
        QTimer::singleShot(0, [] {});
        QCoreApplication::processEvents();
        expectWholeTextInView(view);
        EXPECT_EQ(view.string(), c.expected);
        EXPECT_EQ(view.selectedRange(), c.selection);
    }
}

TEST_F(TextViewLoadingTest, ADocumentWindowKeepsTheTreeOfAFreshParseWhileTheViewLags)
{
    const QString text = largeDocument();
    QVDocumentWindowController& controller = openWindow(text);
    controller.window()->resize(700, 400);
    controller.window()->show();
    QVTextView* view = controller.textView();
    ASSERT_FALSE(view->isTextLoaded());
    ASSERT_TRUE(controller.XML());
    EXPECT_EQ(EditTest::TreeDump(*controller.XML()->document()).lines, freshDump(text));
    EXPECT_EQ(controller.XMLText(), text);

    // An edit in the last item (the caret put there completes the view first).
    const qsizetype at = text.lastIndexOf(QStringLiteral(" &amp;"));
    view->setSelectedRange({quint64(at), 0});
    QTest::keyClicks(view, "yz");
    QString expected = text;
    expected.insert(at, QStringLiteral("yz"));
    expectWholeTextInView(*view);
    EXPECT_EQ(controller.XMLText(), expected);
    controller.markupDocumentSynchronously();
    EXPECT_EQ(EditTest::TreeDump(*controller.XML()->document()).lines, freshDump(expected));
}

TEST_F(TextViewLoadingTest, TheRestArrivesInSlicesWithoutInput)
{
    QVTextView view;
    view.setString(largeDocument());
    ASSERT_FALSE(view.isTextLoaded());
    // The gutter's line count is extrapolated meanwhile: it has the final count's digits.
    const quint64 estimate = view.lineCountEstimate();
    int turns = 0;
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] {
        ++turns;
        return view.isTextLoaded();
    }));
    EXPECT_GT(turns, 1);
    expectWholeTextInView(view);
    EXPECT_EQ(QString::number(estimate).size(), QString::number(view.document()->blockCount()).size());
    EXPECT_EQ(view.lineCountEstimate(), quint64(view.document()->blockCount()));
}
