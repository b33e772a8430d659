// Closing on the closing worker: what is handed over is freed there while the main thread
// goes on parsing and marking up other documents, and what others still hold stays usable.
#include "MarkupTestSupport.h"

#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParser.h"

#include <gtest/gtest.h>

namespace {

class DocumentCloserThread : public ::testing::Test {
protected:
    void SetUp() override { m_preferences = MarkupTest::installDistinctColours(); }
    std::shared_ptr<QuorvelTest::TestPreferences> m_preferences;
};

// The root gets exactly `records` children, since no white space is put between them, and they are
// numbered from n='0'. The entity e expands to v, so the text of each record reads as tv.
QString recordsDocument(int records)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e 'v'>]>\n<r xmlns:x='urn:x'>");
    for (int i = 0; i < records; ++i)
        text += QStringLiteral("<x:p n='%1'>t&e;<!--c--></x:p>").arg(i);
    return text + QStringLiteral("</r>");
}

std::unique_ptr<QVXML> markedUp(const QString& text)
{
    auto markup = std::make_unique<QVXML>();
    markup->markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    return markup;
}

}  // namespace

TEST_F(DocumentCloserThread, HandedOverDocumentsAreFreedWhileOthersAreMadeAndRead)
{
    // Weak references only: strong ones would keep the trees alive, and the expired checks below
    // could not hold.
    std::vector<QVXMLWeakRef<QVXMLDocument>> closed;
    std::vector<QVXMLWeakRef<QVXMLNode>> closedRoots;
    for (int round = 0; round < 6; ++round) {
        std::unique_ptr<QVXML> markup = markedUp(recordsDocument(200 + round));
        ASSERT_TRUE(markup->document());
        closed.push_back(markup->document());
        closedRoots.push_back(markup->document()->rootElement());
        // Even rounds hand over the markup alone. Odd rounds add a parser with a document of its
        // own, so six rounds leave nine documents and six roots to be freed.
        if (round % 2 == 0) {
            QVDocumentCloser::closeMarkup(std::move(markup));
        } else {
            auto parser = QVParser::create(nullptr, platform::URL(), 1, nullptr);
            const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
            parser->parseAsDocumentKindOptions(recordsDocument(50), &kind, 0);
            closed.push_back(parser->document());
            QVDocumentCloser::closeParser(std::move(parser));
            // The markup still holds this document, so it is handed over twice, on its own and
            // then inside its markup; both must be let go before it can expire.
            QVDocumentCloser::closeDocument(markup->document());
            QVDocumentCloser::closeMarkup(std::move(markup));
        }
    }
    // The main thread keeps working on a document of its own meanwhile.
    const std::unique_ptr<QVXML> open = markedUp(recordsDocument(300));
    ASSERT_TRUE(open->document());
    EXPECT_EQ(open->document()->rootElement()->childCount(), 300u);
    // Without this wait a document still in the worker's hands could be found alive by the checks
    // that follow.
    QVDocumentCloser::waitUntilClosed();
    for (const auto& document : closed)
        EXPECT_TRUE(document.expired());
    for (const auto& root : closedRoots)
        EXPECT_TRUE(root.expired());
    platform::Error error;
    // Records run from 0 to 299, so n='299' names the last one and the query finds a single
    // element.
    const auto found = open->document()->nodesForXPathError(QStringLiteral("/r/*[@n='299']"), &error);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);
}

TEST_F(DocumentCloserThread, WhatOthersHoldOutlivesTheClosing)
{
    std::unique_ptr<QVXML> markup = markedUp(recordsDocument(3));
    // Both are taken before the move below, which leaves `markup` empty. `kept` holds the tree
    // that the values of `shown` point into.
    const QVXMLRef<QVXMLDocument> kept = markup->document();
    const std::shared_ptr<QVMarkedUpText> shown = markup->attributedString();
    ASSERT_TRUE(kept && shown);
    const MarkupTest::NodeMap before = MarkupTest::nodeMap(*shown);
    ASSERT_TRUE(before.legend.contains(QStringLiteral("4 element r"))) << before.legend.join(", ").toStdString();
    QVDocumentCloser::closeMarkup(std::move(markup));
    QVDocumentCloser::waitUntilClosed();

    EXPECT_EQ(kept->rootElement()->childCount(), 3u);
    // Index 1 is the record with n='1'; its &e; comes back expanded and its attribute in double
    // quotes.
    EXPECT_EQ(kept->rootElement()->childAtIndex(1)->XMLString(), QStringLiteral("<x:p n=\"1\">tv<!--c--></x:p>"));
    // The shown text's values still reach the nodes they named.
    const MarkupTest::NodeMap after = MarkupTest::nodeMap(*shown);
    EXPECT_EQ(after.marks, before.marks);
    EXPECT_EQ(after.legend, before.legend);
}
