#include "XMLTestSupport.h"

#include "platform/xml/XMLNodeFactory.h"

#include <cstring>

using namespace platform;
using namespace XMLTest;

namespace {

// Texts on both sides of the 15 bytes a text node holds inside itself.
const char* const Short = "fifteen bytes!!";
const char* const Long = "sixteen bytes!!!";

struct Made {
    XMLRef<XMLNode> fast;  // from the factory
    XMLRef<XMLNode> slow;  // from nodeWithKindOptions and the setters
};

// One node of every kind the factory makes, both ways, with `value` as its text.
std::vector<Made> everyKind(const XMLNodeFactory& factory, const char* value)
{
    const QString v = QString::fromUtf8(value);
    const qsizetype length = qsizetype(std::strlen(value));
    return {
        {XMLRef<XMLNode>(factory.element("p:e")), XMLRef<XMLNode>(XMLElement::elementWithName(QStringLiteral("p:e")))},
        {factory.attribute("p:a", value, length), attribute(QStringLiteral("p:a"), v)},
        {factory.attribute("a", "", 0), attribute(QStringLiteral("a"), QString())},
        {factory.namespaceDeclaration("p", value), declaration(QStringLiteral("p"), v)},
        {factory.namespaceDeclaration("", value), declaration(QString(), v)},
        {factory.text(value, length), text(v)},
        {factory.comment(value), make(XMLNodeKind::Comment, QString(), v)},
        {factory.processingInstruction("t", value), make(XMLNodeKind::ProcessingInstruction, QStringLiteral("t"), v)},
        {factory.processingInstruction("t", nullptr), make(XMLNodeKind::ProcessingInstruction, QStringLiteral("t"), QString())},
    };
}

}  // namespace

TEST(XMLNodeFactory, MakesWhatTheSettersMake)
{
    XMLRef<XMLDocument> document = XMLDocument::documentWithRootElement(nullptr);
    for (XMLDocument* owner : {static_cast<XMLDocument*>(nullptr), document.get()}) {
        for (const char* value : {Short, Long}) {
            for (const Made& made : everyKind(XMLNodeFactory(owner), value)) {
                SCOPED_TRACE(made.slow->XMLString().toStdString() + (owner ? " in a document" : ""));
                ASSERT_TRUE(made.fast);
                EXPECT_EQ(made.fast->kind(), made.slow->kind());
                EXPECT_TRUE(made.fast->isEqual(*made.slow));
                EXPECT_EQ(made.fast->XMLString(), made.slow->XMLString());
                EXPECT_EQ(made.fast->stringValue(), made.slow->stringValue());
                EXPECT_FALSE(made.fast->parent());
            }
        }
    }
}

// Nodes made for one document, some with texts kept inside the node, go into that
// document, move to another one and change their values; nothing is lost or freed twice.
TEST(XMLNodeFactory, NodesOfADocumentMoveAndChangeLikeOthers)
{
    XMLRef<XMLDocument> first = parse("<r xmlns:p='urn:p'/>");
    XMLRef<XMLElement> root = first->rootElement();
    const XMLNodeFactory factory(first.get());
    XMLRef<XMLElement> element = factory.element("p:e");
    element->addAttribute(factory.attribute("p:a", Short, qsizetype(std::strlen(Short))).get());
    element->addAttribute(factory.attribute("b", Long, qsizetype(std::strlen(Long))).get());
    element->insertChildAtIndex(factory.text(Short, qsizetype(std::strlen(Short))).get(), 0);
    element->insertChildAtIndex(factory.text(Long, qsizetype(std::strlen(Long))).get(), 1);
    root->insertChildAtIndex(element.get(), 0);
    const QString expected = QStringLiteral(
        "<r xmlns:p=\"urn:p\"><p:e p:a=\"fifteen bytes!!\" b=\"sixteen bytes!!!\">fifteen bytes!!sixteen bytes!!!</p:e></r>");
    EXPECT_EQ(root->XMLString(), expected);
    EXPECT_EQ(element->URI(), QStringLiteral("urn:p"));
    EXPECT_EQ(one(first.get(), "/r/p:e/text()[1]")->stringValue(), QString::fromUtf8(Short));

    // Into another document (names and texts move out of the first one's dictionary).
    XMLRef<XMLDocument> second = parse("<s xmlns:p='urn:p'/>");
    root->detach();
    first.reset();
    second->rootElement()->insertChildAtIndex(root.get(), 0);
    EXPECT_EQ(root->XMLString(), expected);

    // Values replaced in place.
    XMLRef<XMLNode> shortText = element->childAtIndex(0);
    shortText->setStringValue(QStringLiteral("new"));
    element->attributeForName(QStringLiteral("p:a"))->setStringValue(QString::fromUtf8(Long));
    EXPECT_EQ(element->XMLString(),
              QStringLiteral("<p:e p:a=\"sixteen bytes!!!\" b=\"sixteen bytes!!!\">newsixteen bytes!!!</p:e>"));
    EXPECT_TRUE(element->copy()->isEqual(*element));
}

// Names of a document's nodes are remembered by the address they were given at; a different
// name given at the same address is still the name given.
TEST(XMLNodeFactory, ANameAtAnAddressSeenBeforeIsReadAgain)
{
    XMLRef<XMLDocument> document = XMLDocument::documentWithRootElement(nullptr);
    const XMLNodeFactory factory(document.get());
    char name[] = "first";
    EXPECT_EQ(factory.element(name)->name(), QStringLiteral("first"));
    EXPECT_EQ(factory.attribute(name, "v", 1)->name(), QStringLiteral("first"));
    std::strcpy(name, "other");
    EXPECT_EQ(factory.element(name)->name(), QStringLiteral("other"));
    EXPECT_EQ(factory.attribute(name, "v", 1)->name(), QStringLiteral("other"));
}
