/*
 * Builds small schema trees in memory, hands them to a TRNamespaceManager and checks its answers:
 * which namespace a document targets, which declarations move elsewhere, which elements are global
 * and which groups turn into abstract elements. A test fills the schema through document, root,
 * group and include, and only then calls manage, because the manager gets the schema when it is
 * made. Particles are often kept in local variables, so that a test can put an object into the
 * tree and later ask the manager about that same object.
 */
#include "Converter/Base/TRConstants.h"
#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Namespace/TRPrefixManager.h"
#include "Converter/XSD/TRGroupDefinition.h"
#include "Converter/XSD/TRXSDSchema.h"
#include "tests/Converter/ConverterTestDSL.h"

#include <gtest/gtest.h>

namespace namespace_manager_tests {

using namespace trdsl;

// A must sort before B: one test expects a tie to go to the smaller URI. The part after the colon
// also shows up in results, as in "/b" for the document generated for B.
const QString A = "urn:a";
const QString B = "urn:b";

// Without a type the element gets complex content with an empty sequence. Two elements of one name
// differ as declarations only when a test passes a type, as x1 and x2 do further down.
TRXSDParticlePtr qel(const QString& ns, const QString& local, TRComplexTypePtr type = nullptr)
{
    return TRElement::elementWithLocationAnnotationNameComplexType(
        nullptr, nullptr, TRName(ns, local), type ? std::move(type) : complexContent(seq({})));
}
TRAttributePtr qattr(const QString& ns, const QString& local)
{
    return TRAttribute::attributeWithLocationAnnotationNameType(nullptr, nullptr, TRName(ns, local), stRef("string"));
}
TRXSDSchemaPtr document(const QString& uri = "main")
{
    return TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, uri, QString());
}
void root(const TRXSDSchemaPtr& schema, TRXSDParticlePtr particle)
{
    schema->addRootWithParticleLocationAnnotation(std::move(particle), nullptr, nullptr);
}
std::shared_ptr<TRGroupDefinition> group(const TRXSDSchemaPtr& schema, const QString& name, TRXSDParticlePtr particle)
{
    return schema->defineGroupWithNameParticleLocationAnnotation(name, std::move(particle), nullptr, nullptr);
}
TRXSDSchemaPtr include(const TRXSDSchemaPtr& schema, const QString& uri)
{
    return schema->addIncludeWithURIEncodingLocationAnnotation(uri, QString(), nullptr, nullptr);
}

// The prefix manager is declared first, so it is built before the namespace manager that receives
// it and destroyed after it. Swapping the two members would reverse that.
struct Managed {
    TRPrefixManager prefixes;
    std::unique_ptr<TRNamespaceManager> manager;
};
std::unique_ptr<Managed> manage(const TRXSDSchemaPtr& schema, bool abstractElements = true)
{
    auto made = std::make_unique<Managed>();
    // The callback ignores the URI it is asked about and gives one answer for the whole schema;
    // false switches abstract elements off.
    made->manager = TRNamespaceManager::namespaceManagerWithSchemaGuideSourceURIGenerator(
        schema, [=](const QString&) { return abstractElements; }, made->prefixes);
    return made;
}

TEST(NamespaceManager, ADocumentWithoutNamespacesStaysAsItIs)
{
    auto main = document();
    root(main, qel("", "a", complexContent(seq({qel("", "b")}), attrGroup({qattr("", "x")}))));
    auto m = manage(main);
    EXPECT_EQ(m->manager->targetNamespaceForSchemaURI("main"), QString(""));
    EXPECT_EQ(m->manager->rootSchemaForTargetNamespace(""), QString("main"));
    EXPECT_TRUE(m->manager->movedStructuresForTargetNamespace("").empty());
    // The list counts the main document itself, so 1 means that nothing was generated.
    EXPECT_EQ(main->subschemas().size(), 1u);
}

TEST(NamespaceManager, ForeignNamespacesGetGeneratedDocumentsAndTheirDeclarations)
{
    auto main = document();
    const auto inner = qel(B, "x");
    const auto lang = qattr(TRXMLNamespaceURI, "lang");
    // The root is the one top-level element, so main takes namespace A. What belongs to B and to
    // the XML namespace is then foreign to it, although it sits inside the root.
    root(main, qel(A, "r", complexContent(seq({inner, inner}), attrGroup({lang}))));
    auto m = manage(main);
    TRNamespaceManager& manager = *m->manager;

    EXPECT_EQ(manager.targetNamespaceForSchemaURI("main"), A);
    EXPECT_EQ(manager.rootSchemaForTargetNamespace(A), QString("main"));
    EXPECT_EQ(manager.rootSchemaForTargetNamespace(B), QString("/b"));
    EXPECT_EQ(manager.targetNamespaceForSchemaURI("/b"), B);
    ASSERT_EQ(main->subschemas().size(), 2u);
    EXPECT_EQ(main->subschemas()[1]->URI(), "/b");

    // Equal declarations move once; the only declaration of a foreign name is global.
    ASSERT_EQ(manager.movedStructuresForTargetNamespace(B).size(), 1u);
    EXPECT_TRUE(manager.isGlobalElement(static_cast<const TRElement&>(*inner)));
    // The XML namespace takes the attribute but gets no document of its own.
    ASSERT_EQ(manager.movedStructuresForTargetNamespace(TRXMLNamespaceURI).size(), 1u);
    EXPECT_TRUE(manager.movedStructuresForTargetNamespace(TRXMLNamespaceURI)[0]->isEqual(*lang));
    EXPECT_EQ(manager.rootSchemaForTargetNamespace(TRXMLNamespaceURI), std::nullopt);
}

TEST(NamespaceManager, TargetNamespaceOfADocument)
{
    struct Case {
        const char* name;
        std::function<void(const TRXSDSchemaPtr&)> fill;
        QString expected;
    };
    const Case cases[] = {
        {"most top-level elements; a tie goes to the smallest URI",
         [](const TRXSDSchemaPtr& s) {
             group(s, "g", seq({qel(B, "1"), qel(B, "2"), qel(B, "3"), qel(A, "1"), qel(A, "2"), qel(A, "3")}));
         },
         A},
        {"the absent namespace sorts first",
         [](const TRXSDSchemaPtr& s) { group(s, "g", seq({qel("", "1"), qel("", "2"), qel(A, "1"), qel(A, "2")})); },
         ""},
        {"nested elements do not count",
         [](const TRXSDSchemaPtr& s) {
             // B has one top-level element and A none, as A's two are inside it. Counting nested
             // ones would give A the lead, 2 to 1.
             group(s, "g", seq({qel(B, "1", complexContent(seq({qel(A, "1"), qel(A, "2")})))}));
         },
         B},
        {"attributes break a tie of elements",
         [](const TRXSDSchemaPtr& s) {
             // Elements stand at 1 to 1, where A would win by its URI. The attribute of B added
             // next is looked at before that rule and turns the result.
             group(s, "g", seq({qel(A, "1"), qel(B, "1")}));
             s->defineAttributeGroupWithNameAttributeUsesLocationAnnotation("ag", attrGroup({qattr(B, "x")}), nullptr,
                                                                            nullptr);
         },
         B},
        {"two included documents of A outvote one of B",
         [](const TRXSDSchemaPtr& s) {
             // Main declares nothing itself, so its includes decide: a1 and a2 give A two votes,
             // b1 gives B one.
             root(include(s, "a1"), qel(A, "1"));
             root(include(s, "b1"), qel(B, "1"));
             root(include(s, "a2"), qel(A, "2"));
         },
         A},
        {"a tie among included documents leaves the absent namespace",
         [](const TRXSDSchemaPtr& s) {
             // One vote each. The smallest-URI rule for elements is not used here, or the result
             // would be A.
             root(include(s, "a1"), qel(A, "1"));
             root(include(s, "b1"), qel(B, "1"));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto main = document();
        c.fill(main);
        EXPECT_EQ(manage(main)->manager->targetNamespaceForSchemaURI("main"), c.expected);
    }
}

TEST(NamespaceManager, DocumentsOfOneNamespaceAndEffectiveIncludes)
{
    // main (B) includes a1 and a2 (both A): A gets a generated document including both.
    auto main = document();
    root(main, qel(B, "r"));
    root(include(main, "a1"), qel(A, "1"));
    auto a2 = include(main, "a2");
    root(a2, qel(A, "2"));
    // a2 includes b2 (B), which includes a3 (A): a2's effective includes reach a3.
    auto b2 = include(a2, "b2");
    // b2 must belong to B by its own elements, so that the path from a2 to a3 passes through a
    // document of another namespace.
    root(b2, qel(B, "3"));
    root(b2, qel(B, "4"));
    root(include(b2, "a3"), qel(A, "3"));
    auto m = manage(main);
    TRNamespaceManager& manager = *m->manager;
    EXPECT_EQ(manager.targetNamespaceForSchemaURI("main"), B);
    const std::optional<QString> aRoot = manager.rootSchemaForTargetNamespace(A);
    ASSERT_TRUE(aRoot);
    EXPECT_EQ(*aRoot, "/a");
    // Effective includes list documents of the same namespace, found by looking through documents
    // of another one. From main the path is a2, then b2; from a2 it is b2, then a3. The generated
    // /a does not list a3, which is reached through a2.
    EXPECT_EQ(manager.effectiveIncludesForSourceURI("/a"), QStringList({"a1", "a2"}));
    EXPECT_EQ(manager.effectiveIncludesForSourceURI("a2"), QStringList({"a3"}));
    EXPECT_EQ(manager.effectiveIncludesForSourceURI("main"), QStringList({"b2"}));
}

TEST(NamespaceManager, GlobalElementDeclarations)
{
    auto main = document();
    const auto rootA = qel(A, "top");
    const auto otherTop = qel(A, "top", complexContent(seq({qel(A, "z")})));
    const auto x1 = qel(A, "x");
    const auto x2 = qel(A, "x", complexContent(seq({qel(A, "z")})));
    const auto y = qel(A, "y");
    const auto unqualified = qel("", "u");
    root(main, rootA);
    group(main, "g1", seq({x1, otherTop, y, unqualified}));
    // Here y occurs nested in w with content of its own, against the plain y at the top level of
    // g1. x2 meets x1 at the same level, so neither of those wins.
    group(main, "g2", seq({x2, qel(A, "w", complexContent(seq({qel(A, "y", complexContent(seq({x1})))})))}));
    auto m = manage(main);
    TRNamespaceManager& manager = *m->manager;
    const auto isGlobal = [&](const TRXSDParticlePtr& p) {
        return manager.isGlobalElement(static_cast<const TRElement&>(*p));
    };
    EXPECT_TRUE(isGlobal(rootA)) << "a root stays global";
    EXPECT_FALSE(isGlobal(otherTop));
    EXPECT_FALSE(isGlobal(x1)) << "two different top-level declarations";
    EXPECT_FALSE(isGlobal(x2));
    EXPECT_TRUE(isGlobal(y)) << "top level outranks nested";
    EXPECT_FALSE(isGlobal(unqualified)) << "unqualified in a document of A";
    EXPECT_EQ(manager.globalElementForName(TRName(A, "nothing")), nullptr);
}

TEST(NamespaceManager, AbstractElementsAndSubstitutionGroups)
{
    auto main = document();
    root(main, qel(A, "root", complexContent(seq({gref("item")}))));
    // A group holding one element is dropped, and references to it become references to that
    // element. This is why the members of item are a and b further down, not single and bgroup.
    const auto single = group(main, "single", qel(A, "a"));
    group(main, "bgroup", qel(A, "b"));
    const auto item = group(main, "item", xchoice({gref("single"), gref("bgroup")}));
    const auto outer = group(main, "outer", xchoice({gref("item"), qel(A, "c")}));
    // q is a member of both choices. The manager answers one substitution group per name, so
    // clash1 and clash2 cannot both have it, and neither becomes abstract.
    group(main, "clash1", xchoice({qel(A, "p"), qel(A, "q")}));
    group(main, "clash2", xchoice({qel(A, "q"), qel(A, "s")}));
    group(main, "seqgroup", seq({qel(A, "t")}));

    auto m = manage(main);
    TRNamespaceManager& manager = *m->manager;
    EXPECT_TRUE(manager.isGroupDefinitionOmitted(*single));
    EXPECT_EQ(manager.elementNameForGroupRef(*single), TRName(A, "a"));
    EXPECT_EQ(manager.abstractElementNameForGroupDefinition(*item), TRName(A, "item"));
    EXPECT_EQ(manager.abstractElementSubstitutionGroupMembers(TRName(A, "item")),
              std::vector<TRName>({TRName(A, "a"), TRName(A, "b")}));
    EXPECT_EQ(manager.substitutionGroupForName(TRName(A, "a")), TRName(A, "item"));
    // A choice over a group that became abstract in the first pass becomes abstract later.
    EXPECT_EQ(manager.abstractElementNameForGroupDefinition(*outer), TRName(A, "outer"));
    EXPECT_EQ(manager.substitutionGroupForName(TRName(A, "item")), TRName(A, "outer"));
    // Candidates that share a member block each other.
    EXPECT_EQ(manager.abstractElementNameForGroupDefinition(*main->groupForName("clash1")), std::nullopt);
    EXPECT_EQ(manager.abstractElementNameForGroupDefinition(*main->groupForName("clash2")), std::nullopt);
    EXPECT_EQ(manager.substitutionGroupForName(TRName(A, "q")), std::nullopt);
    EXPECT_EQ(manager.substitutionGroupForName(TRName(A, "p")), std::nullopt);
    EXPECT_EQ(manager.abstractElementSubstitutionGroupMembers(TRName(A, "clash1")), std::nullopt);
    EXPECT_EQ(manager.abstractElementNameForGroupDefinition(*main->groupForName("seqgroup")), std::nullopt);

    // Same schema, new manager, callback answering false: item, abstract above, now stays a plain
    // group.
    auto disabled = manage(main, false);
    EXPECT_EQ(disabled->manager->abstractElementNameForGroupDefinition(*item), std::nullopt);
}

TEST(NamespaceManager, AGroupNamedLikeAGlobalElementDoesNotBecomeAbstract)
{
    auto main = document();
    root(main, qel(A, "item"));
    // The abstract element would be called item in A, the name the root already holds. A choice of
    // two elements would otherwise qualify.
    const auto item = group(main, "item", xchoice({qel(A, "a"), qel(A, "b")}));
    EXPECT_EQ(manage(main)->manager->abstractElementNameForGroupDefinition(*item), std::nullopt);
}

TEST(NamespaceManager, NamesOfMovedDeclarationsAndOtherGroups)
{
    auto main = document();
    const auto x1 = qel(B, "x");
    const auto x2 = qel(B, "x", complexContent(seq({qel(B, "y")})));
    const auto x3 = qel(B, "x", complexContent(seq({qel(B, "z")})));
    // A negative wildcard that leaves out the absent namespace and B is what ##other means in a
    // document of B. Main targets A, so it cannot write it that way itself, and B needs a named
    // group for it. The second wildcard lists the two in reverse, as order does not count.
    root(main, qel(A, "r", complexContent(seq({x1, x2, x3, anyEl(wildcard(false, {"", B}))}),
                                          attrGroup({anyAttr(wildcard(false, {B, ""}))}))));
    auto m = manage(main);
    TRNamespaceManager& manager = *m->manager;
    EXPECT_FALSE(manager.isGlobalElement(static_cast<const TRElement&>(*x1)));
    EXPECT_EQ(manager.movedStructuresForTargetNamespace(B).size(), 3u);
    QStringList names;
    // x1 is asked for again at the end: its first name must come back, not a new number.
    for (const auto& moved : {x1, x2, x3, x1})
        names << manager.proxyNameForStructure(moved);
    EXPECT_EQ(names, QStringList({"x", "x1", "x2", "x"}));
    EXPECT_EQ(manager.otherElementNameForNamespace(B), "local");
    EXPECT_EQ(manager.otherAttributeNameForNamespace(B), "local");
    EXPECT_TRUE(manager.otherElementNameForNamespace(A).isNull());
}

TEST(NamespaceManager, AGroupWrittenAsAGroupTakesItsNameFromMovedDeclarations)
{
    // Document /b of B is generated; a2 is a document of B with a group x written as a group.
    auto main = document();
    const auto x1 = qel(B, "x");
    const auto x2 = qel(B, "x", complexContent(seq({qel(B, "y")})));
    root(main, qel(A, "r", complexContent(seq({x1, x2}))));
    auto b = include(main, "b-doc");
    root(b, qel(B, "rb"));
    // With two elements this group cannot be replaced by a single one, so it is really written out
    // and takes the name x in B.
    group(b, "x", seq({qel(B, "k"), qel(B, "l")}));
    auto m = manage(main);
    // The numbering starts at 1 because plain x is gone; in the test before, the first declaration
    // could keep it.
    EXPECT_EQ(m->manager->proxyNameForStructure(x1), "x1");
    EXPECT_EQ(m->manager->proxyNameForStructure(x2), "x2");
}

TEST(NamespaceManager, OtherNamespaceOfAWildcard)
{
    struct Case {
        bool positive;
        std::initializer_list<QString> namespaces;
        std::optional<QString> expected;
    };
    // Only a negative wildcard that excludes the absent namespace and at most one more has an
    // answer. {"", A} gives A and {""} gives the absent namespace; {A} alone lets the absent one
    // through, and {"", A, B} excludes one too many.
    const Case cases[] = {
        {true, {""}, std::nullopt},     {false, {""}, QString("")}, {false, {"", A}, A},
        {false, {A, ""}, A},            {false, {A}, std::nullopt}, {false, {"", A, B}, std::nullopt},
        {false, {A, B}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRNamespaceManager::otherNamespaceForWildcard(*wildcard(c.positive, c.namespaces)), c.expected);
}

TEST(NamespaceManager, AnOtherWildcardInItsOwnNamespaceMarksNothing)
{
    auto main = document();
    // Main already targets A, so this wildcard can be written where it stands and needs no named
    // group.
    root(main, qel(A, "r", complexContent(seq({anyEl(wildcard(false, {"", A}))}))));
    auto m = manage(main);
    EXPECT_TRUE(m->manager->otherElementNameForNamespace(A).isNull());
}

}  // namespace namespace_manager_tests
