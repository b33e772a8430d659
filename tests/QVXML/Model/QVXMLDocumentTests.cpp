/*
 * Checks the document as owner of its tree, its DTD, its log of range adjustments and the link
 * held by text attributes. Changes to the children must reach the platform document too, and nodes
 * that leave must lose their way back. Several tests release the last reference to a document on
 * purpose, to see that whatever outlives it answers null. Others compare a copy with its source,
 * which must share no such state. The rest cover values derived from the content: schema
 * locations, display limits, node counts, shared strings and encodings.
 */
#include "ModelTestSupport.h"

#include "QVXML/Model/QVNSXMLDocument.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "platform/xml/XMLDocument.h"

using platform::XMLNodeKind;

namespace {

// Reads the platform document and not the model, so a test can see that both lists hold the same
// kinds in the same order.
std::vector<XMLNodeKind> platformChildKinds(const QVXMLDocument& document)
{
    std::vector<XMLNodeKind> kinds;
    for (const auto& child : document.NSXMLNode()->children())
        kinds.push_back(child->kind());
    return kinds;
}

}  // namespace

TEST(QVXMLDocument, ChildrenAndRootElement)
{
    auto document = QVXMLDocument::document();
    EXPECT_EQ(document->childCount(), 0u);
    EXPECT_EQ(document->rootElement(), nullptr);
    // With no children there is nothing to walk to; once the comment is added, it is the next
    // node.
    EXPECT_EQ(document->nextNode(), nullptr);
    document->addChild(QVXMLAbstractNode::commentWithStringValue(QStringLiteral("c")));
    auto first = QVXMLElement::elementWithName("first");
    document->addChild(first);
    EXPECT_EQ(document->rootElement(), first);
    EXPECT_EQ(first->parent(), document);
    EXPECT_EQ(platformChildKinds(*document), (std::vector<XMLNodeKind>{XMLNodeKind::Comment, XMLNodeKind::Element}));
    EXPECT_EQ(document->nextSibling(), nullptr);
    EXPECT_EQ(document->nextNode()->kind(), XMLNodeKind::Comment);

    // The newest element is the root; removing any element leaves none.
    auto second = QVXMLElement::elementWithName("second");
    document->addChild(second);
    EXPECT_EQ(document->rootElement(), second);
    // Index 1 is the element named first, which is not the current root. The root is cleared all
    // the same, although second is still a child.
    document->removeChildAtIndex(1);
    EXPECT_EQ(document->rootElement(), nullptr);

    // setRootElement keeps only the new root, in the model and the platform document; the
    // nodes that leave lose their parent.
    auto comment = document->childAtIndex(0);
    auto root = QVXMLElement::elementWithName("root");
    // The observer asks for the announcement before a change as well as the one after it. Each
    // setRootElement call therefore counts 2, and two calls give 4.
    int announcements = 0;
    auto token = document->addObserverForKeyPath("rootElement", [&](const QString&, bool) { ++announcements; }, true);
    document->setRootElement(root);
    EXPECT_EQ(document->childCount(), 1u);
    EXPECT_EQ(platformChildKinds(*document), (std::vector<XMLNodeKind>{XMLNodeKind::Element}));
    EXPECT_EQ(comment->parent(), nullptr);
    EXPECT_EQ(root->parent(), document);
    document->setRootElement(root);  // the same root: nothing changes, both announcements
    EXPECT_EQ(announcements, 4);
    // The count has to stay at 4 after this, although the next call does change the root.
    document->removeObserverForKeyPath(token, "rootElement");
    document->setRootElement(QVXMLElement::elementWithName("other"));
    EXPECT_EQ(announcements, 4);

    // An empty list clears the platform children as well as the model's.
    document->setChildren(QVXMLNodeArray());
    EXPECT_EQ(document->childCount(), 0u);
    EXPECT_EQ(document->NSXMLNode()->childCount(), 0u);
}

TEST(QVXMLDocument, DTDBindingAndOutlineChildren)
{
    auto document = QVXMLDocument::document();
    auto DTD = QVXMLDTD::DTD();
    document->setDTD(DTD);
    // Binds the DTD to its document. Setting the same DTD again must keep this binding, whereas
    // setting another one must clear it in the DTD that leaves.
    DTD->setRootDocument(document.get());
    EXPECT_EQ(DTD->rootDocument(), document);
    // A document with a DTD and no root element counts as a DTD; adding an element ends that.
    EXPECT_TRUE(document->isDTD());
    document->setDTD(DTD);
    EXPECT_EQ(DTD->rootDocument(), document);
    document->setDTD(QVXMLDTD::DTD());
    EXPECT_EQ(DTD->rootDocument(), nullptr);
    document->addChild(QVXMLElement::elementWithName("r"));
    EXPECT_FALSE(document->isDTD());
    // The DTD is not among the ordinary children but is counted here, and it comes first in the
    // list.
    EXPECT_EQ(document->allChildCount(), 2u);
    EXPECT_EQ(document->allChildren().front(), document->DTD());

    // A DTD and its declarations that outlive their document answer no document.
    auto parsed = ModelTest::parse("<!DOCTYPE r [<!ENTITY e 'v'>]><r/>");
    // This reference keeps the DTD alive after its document is gone. The entity finds its document
    // through the DTD, so both must answer null and not a dangling pointer.
    auto kept = parsed->DTD();
    auto entity = kept->entityDeclarationForName("e");
    EXPECT_EQ(entity->rootDocument(), parsed);
    parsed.reset();
    EXPECT_EQ(kept->rootDocument(), nullptr);
    EXPECT_EQ(entity->rootDocument(), nullptr);
}

TEST(QVXMLDocument, CopiesAreIndependentAndReadRangesThroughThemselves)
{
    auto document = ModelTest::parse("<!DOCTYPE r [<!ENTITY e 'v'>]><r><s/></r>");
    document->DTD()->setRootDocument(document.get());
    auto s = document->rootElement()->childAtIndex(0);
    // The range is stored before the edit, so the log applies to it: 3 characters inserted at 0
    // move {20, 4} to {23, 4}.
    s->setRange(platform::Range{20, 4});
    document->addRangeAdjustment(QVMakeRange(0, 3));

    auto copy = QVXMLStaticCast<QVXMLDocument>(document->copy());
    auto copiedS = copy->rootElement()->childAtIndex(0);
    EXPECT_NE(copiedS, s);
    // The copy's root has to be its own child, not the root of the source.
    EXPECT_EQ(copy->rootElement(), copy->childAtIndex(0));
    EXPECT_EQ(copiedS->range(), (platform::Range{23, 4}));
    // A stored range names the document whose log it is read through. If the copy's node still
    // named the source, later edits of the copy would not move it.
    EXPECT_EQ(copiedS->storedRange().document, copy.get());
    EXPECT_NE(copy->DTD(), document->DTD());
    EXPECT_EQ(copy->DTD()->rootDocument(), copy);
    EXPECT_EQ(document->DTD()->rootDocument(), document);
    EXPECT_EQ(copy->DTD()->entityDeclarationForName("e")->parent(), copy->DTD());
    // An edit of the copy's log moves only the copy's nodes.
    copy->addRangeAdjustment(QVMakeRange(0, 1));
    EXPECT_EQ(copiedS->range(), (platform::Range{24, 4}));
    EXPECT_EQ(s->range(), (platform::Range{23, 4}));
    // A separate link means that the end of one document does not mark the text attributes of the
    // other as dead.
    EXPECT_NE(copy->attributeLink(), document->attributeLink());
    EXPECT_TRUE(copy->attributeLink().referencedObjectIsLive());
}

TEST(QVXMLDocument, SchemaLocations)
{
    // A single word is a schema for no namespace and gets the empty key. Otherwise the words are
    // read in pairs, so urn:b, which has no partner, is dropped. The noNamespaceSchemaLocation
    // value wins over a single word in schemaLocation, and a blank value adds nothing.
    struct Case {
        const char* attributes;
        QMap<QString, QString> expected;
    } cases[] = {
        {"xsi:schemaLocation='a.xsd'", {{"", "a.xsd"}}},
        {"xsi:schemaLocation='urn:a  a.xsd\n urn:b'", {{"urn:a", "a.xsd"}}},
        {"xsi:schemaLocation='one.xsd' xsi:noNamespaceSchemaLocation='two.xsd'", {{"", "two.xsd"}}},
        {"xsi:noNamespaceSchemaLocation='  '", {}},
        {"schemaLocation='a.xsd'", {}},  // not in the schema-instance namespace
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const QByteArray xml = QByteArray("<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' ") + c.attributes + "/>";
        auto document = ModelTest::parse(xml.constData());
        QMap<QString, QString> found;
        // The URLs are turned into strings so that the whole map can be compared at once.
        const auto URLs = document->schemaURLs();
        for (auto it = URLs.begin(); it != URLs.end(); ++it)
            found.insert(it.key(), it.value().absoluteString());
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(document->hasSchema(), c.expected.contains(""));  // the root is in no namespace
    }
}

TEST(QVXMLDocument, DisplayNameLimitFollowsTheDocumentsSize)
{
    // Three measures count: nodes, text length and children of the root. In the first row 20000
    // nodes and 12000000 characters give 350; in the last no measure passes a threshold and the
    // limit is 500.
    struct Case {
        qint64 nodes;
        qsizetype textLength;
        int rootChildren;
        quint64 limit;
    } cases[] = {
        {20000, 12000000, 10, 350},
        {200000, 100, 300, 350},  // the last measure that passes a threshold wins
        {200000, 100, 10, 100},
        {10, 26000000, 1001, 250},
        {10, 100, 10, 500},
    };
    for (const Case& c : cases) {
        auto document = QVXMLDocument::document();
        auto root = QVXMLElement::elementWithName("r");
        for (int i = 0; i < c.rootChildren; ++i)
            root->addChild(QVXMLAbstractNode::commentWithStringValue(QStringLiteral("c")));
        document->addChild(root);
        // Node count and text are set independently of the tree, so each measure can be varied
        // alone.
        document->setNodeCount(c.nodes);
        document->setOriginalXMLString(QString(c.textLength, QLatin1Char('x')));
        EXPECT_EQ(document->displayNameMaxLength(false), c.limit) << c.nodes << " " << c.textLength;
    }
}

TEST(QVXMLDocument, CountsAndInterning)
{
    // The first call counts 6 nodes and keeps the result. Passing true accepts the kept number
    // even after u is added, while false counts again and finds 7.
    auto document = ModelTest::parse("<r a='1'><s/><!--c--><t>x</t></r>");
    EXPECT_EQ(document->nodeCount(true), 6);  // document, r, s, comment, t, text (no attributes)
    document->rootElement()->addChild(QVXMLElement::elementWithName("u"));
    EXPECT_EQ(document->nodeCount(true), 6);
    EXPECT_EQ(document->nodeCount(false), 7);

    // One shared copy per distinct name; values over 128 characters are not kept.
    const QString name = QString::fromUtf8("name");
    EXPECT_EQ(document->internedStringForString(name).constData(), name.constData());
    EXPECT_EQ(document->internedStringForString(QString::fromUtf8("name")).constData(), name.constData());
    // With 129 characters this is one over the limit. The string comes back as given, and an equal
    // one passed later does not receive its buffer.
    const QString longValue(129, QLatin1Char('v'));
    EXPECT_EQ(document->internedStringForValue(longValue).constData(), longValue.constData());
    EXPECT_NE(document->internedStringForValue(QString(129, QLatin1Char('v'))).constData(), longValue.constData());
}

TEST(QVXMLDocument, TextAttributesKnowWhenTheirDocumentIsGone)
{
    auto document = ModelTest::parse("<r><s/></r>");
    // With a live link the value does not keep its node alive; it relies on the link to learn that
    // the document is gone.
    auto value = QVXMLStringAttribute::stringAttributeWithNodeLink(document->rootElement(), document->attributeLink());
    auto owning = QVXMLStringAttribute::stringAttributeWithNodeLink(document->rootElement(), QVXMLStringAttributeLink());
    // The copy shares the link of its source, so both stop answering at the same moment.
    const auto copied = value->copy();
    EXPECT_EQ(copied->link(), value->link());
    EXPECT_EQ(value->node(), document->rootElement());
    document.reset();
    EXPECT_EQ(value->node(), nullptr);
    EXPECT_EQ(copied->node(), nullptr);
    ASSERT_TRUE(owning->node());  // without a link the value owns its node
    EXPECT_EQ(owning->node()->name(), QStringLiteral("r"));
    EXPECT_TRUE(value->description().startsWith(QLatin1String("QVXMLStringAttribute/")));

    // Taking the link away makes the value own its node while the link is live.
    auto other = ModelTest::parse("<o/>");
    auto kept = QVXMLStringAttribute::stringAttributeWithNodeLink(other->rootElement(), other->attributeLink());
    // This has to happen while the document still exists, because the value takes hold of its node
    // at this point. Afterwards the document can go and the node stays readable.
    kept->setLink(QVXMLStringAttributeLink());
    other.reset();
    ASSERT_TRUE(kept->node());
    EXPECT_EQ(kept->node()->name(), QStringLiteral("o"));

    // A link copy is separate: it keeps the flag's value at the time of copying.
    auto link = QVXMLStringAttributeLink::liveStringAttributeLink();
    // Copied while the flag is true, so clearing it in the original must not reach the copy.
    const auto separate = link.copy();
    link.setReferencedObjectIsLive(false);
    EXPECT_TRUE(separate.referencedObjectIsLive());
}

TEST(QVXMLDocument, TextsInTheirDeclaredEncoding)
{
    platform::Error error;
    // The escapes are the UTF-8 bytes of U+00E9, decoded before parsing. ISO-8859-1 has this
    // character, so it survives, and the document takes its encoding from the declaration. A new
    // document without one answers UTF-8.
    const QString latin = QString::fromUtf8("<?xml version='1.0' encoding='ISO-8859-1'?><r>\xc3\xa9</r>");
    auto parsed = QVNSXMLDocument::documentWithStringOptionsParseEncodingError(latin, 0, true, &error);
    ASSERT_TRUE(parsed);
    auto document = QVXMLDocument::documentWithNSXMLDocument(platform::XMLRef<platform::XMLNode>(parsed));
    EXPECT_EQ(document->rootElement()->stringValue(), QString::fromUtf8("\xc3\xa9"));
    EXPECT_EQ(document->stringEncoding(), platform::ISOLatin1StringEncoding);
    EXPECT_EQ(QVXMLDocument::document()->stringEncoding(), platform::UTF8StringEncoding);
    // A character the declared encoding cannot hold is an error, not a silent substitute.
    const QString greek = QString::fromUtf8("<?xml version='1.0' encoding='ISO-8859-1'?><r>\xce\xa9</r>");
    EXPECT_FALSE(QVNSXMLDocument::documentWithStringOptionsParseEncodingError(greek, 0, true, &error));
}
