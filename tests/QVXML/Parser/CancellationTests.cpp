// A parse stops at its next event once the caller's version counter differs from the
// version the parse began with; the counter is raised by another thread.
#include "ParserTestSupport.h"

#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

QString largeDocument()
{
    const QString record = QStringLiteral("<item id=\"%1\" kind='plain'>Some t\u00e9xt &amp; more \U0001F600 words"
                                          "<!-- note --><sub>x</sub></item>\r\n");
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<list>\n");
    for (int i = 0; text.size() < 8'000'000; ++i)
        text += record.arg(i);
    return text + QStringLiteral("</list>\n");
}

TEST(Cancellation, ACounterThatDiffersFromTheStartBuildsNoElement)
{
    std::atomic<qint64> counter{5};
    const ParserTest::Parse p = ParserTest::parse(QStringLiteral("<r><a/></r>"), QVXMLDocumentKindXML,
                                                  platform::URL(), &counter, 4);
    ASSERT_NE(p.document(), nullptr);
    EXPECT_EQ(p.document()->rootElement(), nullptr);
    EXPECT_TRUE(p.parser->parseError().isNull());

    // Without a counter nothing stops the parse.
    const ParserTest::Parse unchecked = ParserTest::parse(QStringLiteral("<r><a/></r>"));
    EXPECT_EQ(unchecked.parser->nodeCount(), 3u);
}

TEST(Cancellation, ACounterRaisedByAnotherThreadAbandonsALargeParse)
{
    const QString text = largeDocument();
    std::atomic<qint64> counter{1};
    std::atomic<bool> raised{false};
    std::thread editor([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        counter.fetch_add(1);
        raised = true;
    });
    const ParserTest::Parse p = ParserTest::parse(text, QVXMLDocumentKindXML, platform::URL(), &counter, 1);
    editor.join();

    // No time bound here: the set-up before the first event (decoding, positions) is not
    // abandoned and takes seconds under sanitizers on a loaded machine; the benchmark
    // measures the latency. What matters is that the parse did not run on to the end.
    ASSERT_TRUE(raised.load());
    EXPECT_TRUE(p.parser->parseError().isNull());
    // On a slow machine (sanitizers, load) the counter may move before the root element is
    // read; either way the parse stopped part of the way through.
    const QVXMLRef<QVXMLElement> root = p.document()->rootElement();
    const quint64 items = root ? root->childCount() : 0;
    EXPECT_LT(items, quint64(text.count(QStringLiteral("<item "))));
}

}  // namespace
