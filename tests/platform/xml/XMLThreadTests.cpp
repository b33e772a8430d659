/*
 * Builds namespaced XML documents on four worker threads, then reads and releases them on the main
 * thread. build() makes each tree from parentless nodes, and every worker stores its tree in its
 * own slot of a shared array. The joins come before the main thread's first read of that array, so
 * no slot is written while it is being checked.
 */
#include "XMLTestSupport.h"

#include <thread>

using namespace platform;
using namespace XMLTest;

namespace {

// Builds a document the way the parser does: parentless nodes inserted one by one.
XMLRef<XMLDocument> build(int items)
{
    XMLRef<XMLElement> root = XMLElement::elementWithName("c:list");
    // The items below carry the prefix c but no declaration of their own; they find urn:c through
    // this one on the root.
    root->addNamespace(declaration("c", "urn:c").get());
    XMLRef<XMLDocument> doc = XMLDocument::documentWithRootElement(root.get());
    for (int i = 0; i < items; ++i) {
        XMLRef<XMLElement> item = XMLElement::elementWithName("c:item");
        item->addAttribute(attribute("n", QString::number(i)).get());
        item->insertChildAtIndex(text(QString::number(i)).get(), 0);
        // childCount() is the append position, so item i ends up at index i.
        root->insertChildAtIndex(item.get(), root->childCount());
    }
    return doc;
}

}  // namespace

TEST(XMLThreads, DocumentsBuiltOnWorkerThreadsAreUsedAndFreedElsewhere)
{
    constexpr int Workers = 4;
    XMLRef<XMLDocument> built[Workers];
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([&built, w] {
            // Worker w touches slot w only, so the array needs no lock. The sizes run from 200 to
            // 203, which makes a swapped document show up in the counts below.
            built[w] = build(200 + w);
            // Each thread's errors stay its own.
            Error error;
            EXPECT_FALSE(built[w]->nodesForXPathError("//c:item[", &error));
            EXPECT_FALSE(XMLDocument::documentWithDataOptionsError("<broken", 0, &error));
            EXPECT_TRUE(build(20)->objectByApplyingXSLTStringArgumentsError(
                "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                "<xsl:template match='/'><n/></xsl:template></xsl:stylesheet>",
                {}, &error));
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int w = 0; w < Workers; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(select(built[w].get(), "//c:item").size(), size_t(200 + w));
        // For w = 3 there are 203 items, so the last one is at index 202.
        XMLRef<XMLNode> last = built[w]->rootElement()->childAtIndex(quint64(199 + w));
        EXPECT_EQ(last->index(), quint64(199 + w));
        EXPECT_EQ(last->URI(), "urn:c");
    }
}
