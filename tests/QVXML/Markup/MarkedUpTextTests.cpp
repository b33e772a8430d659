// The compact marked-up text against the platform attributed string as a reference: the
// same writes must give the same colour, node and runs on every character.
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXMLNodeTextAttributes.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using platform::Colour;
using platform::Range;

QVXMLRef<QVXMLNode> nodeOf(const platform::AttributedString& text, quint64 index)
{
    const auto value = text.attributeAtIndex(QVXMLNodeAttributeName, index).value<std::shared_ptr<QVXMLStringAttribute>>();
    return value ? value->node() : nullptr;
}

void expectSame(const QVMarkedUpText& compact, const platform::AttributedString& reference)
{
    ASSERT_EQ(compact.length(), reference.length());
    for (quint64 i = 0; i < compact.length(); ++i) {
        Range compactRun;
        Range referenceRun;
        const platform::TextAttributes attributes = compact.attributesAtIndex(i, &compactRun);
        reference.attributesAtIndex(i, &referenceRun);
        ASSERT_EQ(compactRun, referenceRun) << i;
        ASSERT_EQ(compact.foregroundColourAtIndex(i),
                  reference.attributeAtIndex(platform::ForegroundColourAttributeName, i).value<Colour>())
            << i;
        ASSERT_EQ(compact.nodeAtIndex(i), nodeOf(reference, i)) << i;
        const auto value = attributes.value(QVXMLNodeAttributeName).value<std::shared_ptr<QVXMLStringAttribute>>();
        ASSERT_EQ(value ? value->node() : nullptr, nodeOf(reference, i)) << i;
    }
    EXPECT_EQ(compact.runCount(), reference.runCount());
}

class MarkedUpText : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = QVXMLDocument::document();
        auto root = QVXMLElement::elementWithName(QStringLiteral("r"));
        m_document->addChild(root);
        for (int i = 0; i < 12; ++i) {
            auto child = QVXMLElement::elementWithName(QStringLiteral("e%1").arg(i));
            root->addChild(child);
            m_nodes.push_back(child);
        }
    }

    // `writes` random writes of colours and node values on both texts, ranges from `pick`.
    void writeBoth(QVMarkedUpText& compact, platform::AttributedString& reference, int writes,
                   const std::function<Range(std::mt19937&)>& pick, std::mt19937& random)
    {
        const Colour colours[] = {Colour::rgba(1, 0, 0), Colour::rgba(0, 1, 0), Colour::rgba(0, 0, 1),
                                  Colour::black()};
        for (int w = 0; w < writes; ++w) {
            const Range range = pick(random);
            if (random() % 2) {
                const Colour& colour = colours[random() % 4];
                compact.addForegroundColour(colour, range);
                reference.addAttribute(platform::ForegroundColourAttributeName, QVariant::fromValue(colour), range);
            } else {
                const auto& node = m_nodes[random() % m_nodes.size()];
                add_xml_node_attribute(compact, node, range, m_document.get());
                add_xml_node_attribute(reference, node, range, m_document.get());
            }
        }
    }

    QVXMLRef<QVXMLDocument> m_document;
    std::vector<QVXMLRef<QVXMLNode>> m_nodes;
};

}  // namespace

TEST_F(MarkedUpText, RandomWritesMatchThePlatformString)
{
    const QString text(300, u'x');
    std::mt19937 random(17);
    const auto anywhere = [&](std::mt19937& r) {
        const quint64 location = r() % 320;  // some past the end: cut to it
        return Range{location, r() % 40};
    };
    // Mostly forwards, as the markup writes, with jumps back and far writes ahead.
    quint64 cursor = 0;
    const auto forwards = [&](std::mt19937& r) {
        cursor = r() % 10 == 0 ? r() % 300 : (cursor + r() % 7) % 300;
        return Range{cursor, r() % 12};
    };
    for (const auto& pick : {std::function<Range(std::mt19937&)>(anywhere), std::function<Range(std::mt19937&)>(forwards)}) {
        QVMarkedUpText compact(text, std::nullopt, Colour::white());
        platform::AttributedString reference(
            text, {{platform::ForegroundColourAttributeName, QVariant::fromValue(Colour::white())}});
        for (int round = 0; round < 10; ++round) {
            writeBoth(compact, reference, 200, pick, random);
            expectSame(compact, reference);
        }
    }
}

// Runs keep the low 16 bits of their starts, the rest by block of 65,536 positions: writes
// across, at and just off block boundaries, over whole blocks and into blocks without a run
// start read back as the platform string's, run by run.
TEST_F(MarkedUpText, WritesAcrossBlocksOfPositionsMatchThePlatformString)
{
    constexpr quint64 block = 65536;
    const QString text(qsizetype(4 * block + 100), u'x');
    std::mt19937 random(5);
    const auto nearBoundaries = [&](std::mt19937& r) -> Range {
        const quint64 boundary = (1 + r() % 4) * block;
        switch (r() % 4) {
        case 0:
            return Range{boundary - r() % 8, r() % 16};  // across or up to a boundary
        case 1:
            return Range{boundary, r() % 8};  // from it
        case 2:
            return Range{r() % (4 * block), block + r() % (2 * block)};  // over whole blocks
        default:
            return Range{r() % (4 * block + 120), r() % 300};  // anywhere, some past the end
        }
    };
    QVMarkedUpText compact(text, std::nullopt, Colour::white());
    platform::AttributedString reference(text,
                                         {{platform::ForegroundColourAttributeName, QVariant::fromValue(Colour::white())}});
    for (int round = 0; round < 4; ++round) {
        writeBoth(compact, reference, 400, nearBoundaries, random);
        quint64 position = 0;
        while (position < compact.length()) {
            Range compactRun;
            Range referenceRun;
            const platform::TextAttributes attributes = compact.attributesAtIndex(position, &compactRun);
            reference.attributesAtIndex(position, &referenceRun);
            ASSERT_EQ(compactRun, referenceRun) << position;
            ASSERT_EQ(compact.foregroundColourAtIndex(compactRun.end() - 1),
                      reference.attributeAtIndex(platform::ForegroundColourAttributeName, position).value<Colour>())
                << position;
            ASSERT_EQ(compact.nodeAtIndex(compactRun.end() - 1), nodeOf(reference, position)) << position;
            position = compactRun.end();
        }
        EXPECT_EQ(compact.runCount(), reference.runCount());
    }
}

TEST_F(MarkedUpText, CopiesAreIndependentAndShareTheirValues)
{
    const QString text(20, u'x');
    QVMarkedUpText original(text, std::nullopt, Colour::white());
    add_xml_node_attribute(original, m_nodes[0], {0, 10}, m_document.get());
    const auto value = original.nodeValueAtIndex(3);

    QVMarkedUpText copy = original;
    EXPECT_EQ(copy.nodeValueAtIndex(3), value);
    add_xml_node_attribute(copy, m_nodes[1], {5, 10}, m_document.get());
    copy.addForegroundColour(Colour::black(), {0, 20});
    EXPECT_EQ(copy.nodeAtIndex(7), m_nodes[1]);
    EXPECT_EQ(original.nodeAtIndex(7), m_nodes[0]);
    EXPECT_EQ(original.nodeAtIndex(12), nullptr);
    EXPECT_EQ(original.foregroundColourAtIndex(0), Colour::white());
    EXPECT_EQ(copy.nodeValueAtIndex(3), value);  // still shared after the copy wrote
    EXPECT_EQ(original.runCount(), 2);
    EXPECT_EQ(copy.runCount(), 3);
}

// Values of several links in turn (a text's document and its DTD take turns): each value
// keeps its own link, so the values of a document that went read as none and the others
// still read, in the text and in its copy.
TEST_F(MarkedUpText, ValuesKeepTheirOwnLinkWhenLinksTakeTurns)
{
    auto other = QVXMLDocument::document();
    auto otherRoot = QVXMLElement::elementWithName(QStringLiteral("o"));
    other->addChild(otherRoot);
    const QVXMLRef<QVXMLNode> owned = QVXMLElement::elementWithName(QStringLiteral("free"));
    QVMarkedUpText text(QString(10, u'x'), std::nullopt, Colour::black());
    // Characters 0-9: link of m_document (0, 1, 5), of `other` (2, 3, 6), none (4), m_document (7-9).
    const auto lay = [&](const QVXMLRef<QVXMLNode>& node, const QVXMLStringAttributeLink& link, quint64 at,
                         quint64 length) { text.addNodeValue(node, link, Range{at, length}); };
    lay(m_nodes[0], m_document->attributeLink(), 0, 2);
    lay(otherRoot, other->attributeLink(), 2, 2);
    lay(owned, QVXMLStringAttributeLink(), 4, 1);
    lay(m_nodes[1], m_document->attributeLink(), 5, 1);
    lay(otherRoot, other->attributeLink(), 6, 1);
    lay(m_nodes[2], m_document->attributeLink(), 7, 3);
    const QVMarkedUpText copy = text;
    const std::vector<QVXMLRef<QVXMLNode>> before = {m_nodes[0], m_nodes[0], otherRoot, otherRoot, owned,
                                                     m_nodes[1], otherRoot,  m_nodes[2], m_nodes[2], m_nodes[2]};
    for (quint64 i = 0; i < 10; ++i) {
        EXPECT_EQ(text.nodeAtIndex(i), before[i]) << i;
        EXPECT_EQ(copy.nodeValueAtIndex(i)->node(), before[i]) << i;
    }
    otherRoot.reset();
    other.reset();
    for (const QVMarkedUpText* t : std::initializer_list<const QVMarkedUpText*>{&text, &copy}) {
        for (quint64 i = 0; i < 10; ++i) {
            const bool gone = i == 2 || i == 3 || i == 6;
            EXPECT_EQ(t->nodeAtIndex(i), gone ? QVXMLRef<QVXMLNode>() : before[i]) << i;
        }
    }
}
