// The markup thread fills the positions of a result's long sibling lists before it hands the
// tree over: the reply carries them, and they answer what a fill on the main thread would.
#include "MarkupExchangeTestSupport.h"

#include "QVXML/Model/QVXMLElement.h"
#include "app/Window/QVNodeXPathCache.h"

#include <gtest/gtest.h>

namespace {

using namespace MarkupExchangeTest;

class PositionsWindow : public FakeWindow {
public:
    std::shared_ptr<QVNodeXPathCache> positions;
    int installs = 0;

    void installMarkupResultWithNodePositions(const std::shared_ptr<QVXML>& result,
                                              std::shared_ptr<QVNodeXPathCache> filled) override
    {
        positions = std::move(filled);
        ++installs;
        installMarkupResult(result);
    }
};

QString listOf(int items)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<list>");
    for (int i = 0; i < items; ++i)
        text += (i % 3 == 2 ? QStringLiteral("<!--c-->") : QString())
                + (i == 1 ? QStringLiteral("\n<item/>") : QStringLiteral("\n<item>x</item>"));
    return text + QStringLiteral("\n</list>\n");
}

TEST(NodePositionsAheadThreadTest, LongSiblingListArrivesFilledAndAgreesWithAFillOnTheMainThread)
{
    setUpXMLLibrary();
    struct Case {
        int items;
        bool filled;
    };
    for (const Case& c : {Case{10, false}, Case{3000, true}}) {
        SCOPED_TRACE(c.items);
        PositionsWindow window;
        window.text = listOf(c.items);
        QVMarkupExchange exchange(&window);
        ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return window.installs > 0; }));
        exchange.shutdown();
        ASSERT_EQ(bool(window.positions), c.filled);
        if (!window.positions)
            continue;
        const QVXMLRef<QVXMLElement> list = window.document->rootElement();
        ASSERT_TRUE(list);
        QVNodeXPathCache fresh;
        // Rows among comment and element siblings; positions among same-test siblings.
        for (const quint64 row :
             {quint64(0), quint64(1), quint64(2), list->allChildCount() / 2, list->allChildCount() - 1}) {
            const QVXMLNodePtr child = list->objectInAllChildrenAtIndex(row);
            ASSERT_TRUE(child);
            EXPECT_EQ(window.positions->rowOfNode(child.get()), row);
            EXPECT_EQ(window.positions->XPathForNode(child.get()), fresh.XPathForNode(child.get()));
            EXPECT_EQ(window.positions->leafAtRow(list.get(), row), int(child->isLeaf()));
        }
        EXPECT_EQ(window.positions->leafAtRow(list.get(), list->allChildCount()), -1);
        EXPECT_EQ(window.positions->leafAtRow(list->objectInAllChildrenAtIndex(0).get(), 0), -1);
        EXPECT_EQ(window.positions->XPathForNode(list->objectInAllChildrenAtIndex(list->allChildCount() - 1).get()),
                  QStringLiteral("/list[1]/item[%1]").arg(c.items));
    }
}

}  // namespace
