/*
 * Checks how a DTD decides which declaration answers for a name while its child list changes. The
 * helper parses declarations and marks them internal or external; the tests insert, add and remove
 * them, then read the lookups and name sets, which must follow each change. Entities and elements
 * follow opposite rules, since the first entity declaration binds but the last element declaration
 * does. The remaining tests cover attribute defaults, the entity names seen from a node, and what
 * happens when a DTD is given a platform node of another class.
 */
#include "ModelTestSupport.h"

#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "platform/xml/XMLDTD.h"

namespace {

// The subset flag is set before the node is handed to a DTD, so the insertion already sees it.
// Binding depends on this flag as well as on position.
QVXMLRef<QVXMLDTDNode> declaration(const char* text, bool internal)
{
    auto node = QVXMLDTDNode::DTDNodeWithXMLString(text);
    node->setIsDeclaredInInternalSubset(internal);
    return node;
}

}  // namespace

TEST(QVXMLDTD, BindingEntityDeclarations)
{
    // One insertion step. The index counts in the list as it stands at that step, so a later
    // insertion at 0 pushes the earlier ones back.
    struct Insert {
        const char* value;
        bool internal;
        quint64 at;
    };
    struct Case {
        const char* name;
        std::vector<Insert> inserts;
        const char* binding;
    } cases[] = {
        {"the first outside the internal subset", {{"one", false, 0}, {"two", false, 1}}, "one"},
        {"inserted before both", {{"one", false, 0}, {"two", false, 1}, {"three", false, 0}}, "three"},
        {"internal over external, whatever the order", {{"ext", false, 0}, {"int", true, 1}}, "int"},
        {"the earlier of two internal", {{"a", true, 0}, {"b", true, 1}}, "a"},
        {"an external one after an internal one", {{"int", true, 0}, {"ext", false, 0}}, "int"},
    };
    // In "inserted before both", one goes to 0, two to 1 and three to 0, which leaves the order
    // three, one, two. The binding must move to three, although it was inserted last. An internal
    // declaration wins from either side of an external one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto DTD = QVXMLDTD::DTD();
        for (const Insert& i : c.inserts)
            DTD->insertChildAtIndex(declaration(qPrintable(QStringLiteral("<!ENTITY e '%1'>").arg(i.value)), i.internal),
                                    i.at);
        // The entity's string value is its replacement text, which tells the declarations of the
        // same name apart.
        EXPECT_EQ(DTD->entityDeclarationForName("e")->stringValue(), QString::fromUtf8(c.binding));
    }
}

TEST(QVXMLDTD, RemovingRebindsAndNameSets)
{
    auto DTD = QVXMLDTD::DTD();
    // Before the first declaration there is no name set at all. This differs from the empty set
    // that remains once the last name has been removed.
    EXPECT_FALSE(DTD->generalEntityNames());
    DTD->addChild(declaration("<!ENTITY e 'first'>", false));
    DTD->addChild(declaration("<!ENTITY e 'second'>", false));
    DTD->addChild(declaration("<!ENTITY f 'f'>", false));
    // Removes the binding declaration of e, so the second one has to take over. The list is now
    // second, f, which is why f is at index 1 for the next removal.
    DTD->removeChildAtIndex(0);
    EXPECT_EQ(DTD->entityDeclarationForName("e")->stringValue(), QStringLiteral("second"));
    DTD->removeChildAtIndex(1);  // f, which binds its name alone
    EXPECT_EQ(*DTD->generalEntityNames(), (QSet<QString>{"e"}));
    // setChildren with an empty list drops the list only: the tables keep answering.
    DTD->setChildren(QVXMLNodeArray());
    EXPECT_EQ(DTD->childCount(), 0u);
    EXPECT_EQ(DTD->entityDeclarationForName("e")->stringValue(), QStringLiteral("second"));
}

// General and parameter entities are separate name spaces: a parameter entity never stands
// in for a general entity of the same name.
TEST(QVXMLDTD, GeneralAndParameterEntitiesHaveTheirOwnTables)
{
    auto DTD = QVXMLDTD::DTD();
    DTD->addChild(declaration("<!ENTITY % x 'parameter'>", true));
    DTD->addChild(declaration("<!ENTITY x 'general'>", false));
    EXPECT_EQ(DTD->entityDeclarationForName("x")->stringValue(), QStringLiteral("general"));
    EXPECT_EQ(DTD->parameterEntityDeclarationForName("x")->stringValue(), QStringLiteral("parameter"));
    EXPECT_EQ(*DTD->generalEntityNames(), (QSet<QString>{"x"}));
    EXPECT_EQ(*DTD->parameterEntityNames(), (QSet<QString>{"x"}));
    // Index 1 is the general x. Its removal must leave the parameter entity of the same name in
    // place, and the general lookup must then answer null.
    DTD->removeChildAtIndex(1);
    EXPECT_EQ(DTD->entityDeclarationForName("x"), nullptr);
    EXPECT_TRUE(DTD->generalEntityNames()->isEmpty());
    EXPECT_EQ(*DTD->parameterEntityNames(), (QSet<QString>{"x"}));

    // A declaration made by kind takes its table from its DTD kind.
    auto made = QVXMLDTDNode::DTDNodeWithKind(platform::XMLNodeKind::EntityDeclaration);
    // Name and DTD kind are both set before addChild, so they are in place when the declaration is
    // entered in a table.
    made->setName("m");
    made->setDTDKind(platform::XMLDTDNodeKind::ParameterEntity);
    DTD->addChild(made);
    EXPECT_TRUE(DTD->parameterEntityNames()->contains("m"));
}

TEST(QVXMLDTD, LookupsAndEntityNamesOfNodes)
{
    auto document = ModelTest::parse("<!DOCTYPE r [<!ELEMENT r ANY>"
                                     "<!ATTLIST r xmlns CDATA #FIXED 'urn:fixed' id CDATA #REQUIRED>"
                                     "<!ENTITY a 'first'><!ENTITY a 'second'>]><r id='1'/>");
    auto DTD = document->DTD();
    // Added behind the parsed ANY declaration, so EMPTY is the later of the two and wins. The two
    // declarations of a below show the reverse rule.
    DTD->addChild(declaration("<!ELEMENT r EMPTY>", true));
    EXPECT_EQ(DTD->elementDeclarationForName("r")->stringValue(), QStringLiteral("EMPTY"));  // the last
    EXPECT_EQ(DTD->entityDeclarationForName("a")->stringValue(), QStringLiteral("first"));  // the first
    // Only the #REQUIRED attribute has a required value; the #FIXED one answers a null string.
    auto id = DTD->attributeDeclarationForNameElementName("id", "r");
    EXPECT_FALSE(id->requiredValue().isNull());
    EXPECT_TRUE(DTD->attributeDeclarationForNameElementName("xmlns", "r")->requiredValue().isNull());
    // An element and its unprefixed attributes take the namespace the DTD fixes for xmlns.
    EXPECT_EQ(document->rootElement()->URI(), QStringLiteral("urn:fixed"));
    EXPECT_EQ(document->rootElement()->attributeForName("id")->URI(), QStringLiteral("urn:fixed"));

    // The names declared in the DTD are joined to the predefined ones. Without a DTD the
    // predefined names remain, and if these are excluded as well the answer is null, not an empty
    // set.
    EXPECT_EQ(*document->rootElement()->generalEntityNames(),
              QVXMLAbstractNode::predefinedEntityNames() + QSet<QString>{"a"});
    auto plain = ModelTest::parse("<r/>");
    EXPECT_EQ(*plain->rootElement()->generalEntityNames(), QVXMLAbstractNode::predefinedEntityNames());
    EXPECT_FALSE(plain->rootElement()->generalEntityNamesIncludingPredefinedEntities(false));

    EXPECT_TRUE(QVXMLDTD::predefinedEntityDeclarationForName("amp"));
    EXPECT_FALSE(QVXMLDTD::predefinedEntityDeclarationForName("nbsp"));
    EXPECT_FALSE(QVXMLDTDNode::DTDNodeWithXMLString("no declaration"));
    // The subset flag is not part of the declaration's text, so a copy has to carry it over
    // separately.
    auto internal = declaration("<!ENTITY c 'c'>", true);
    EXPECT_TRUE(QVXMLStaticCast<QVXMLDTDNode>(internal->copy())->isDeclaredInInternalSubset());
}

TEST(QVXMLDTD, WrongPlatformNodesAreReportedAndTaken)
{
    // Collects the internal errors reported during the test, so that they can be compared here.
    ModelTest::InternalErrors errors;
    auto DTD = QVXMLDTD::DTD();
    DTD->setNSXMLNode(platform::XMLRef<platform::XMLNode>(platform::XMLDTD::DTD()));
    EXPECT_TRUE(errors.reports().isEmpty());
    auto element = platform::XMLNode::nodeWithKindOptions(platform::XMLNodeKind::Element);
    // The mismatch is reported but not refused: the DTD holds the element afterwards.
    DTD->setNSXMLNode(element);
    EXPECT_TRUE(errors.reported("Passed a XMLElement, expected an NSXMLDTD!"));
    EXPECT_EQ(DTD->NSXMLNode(), element);
}
