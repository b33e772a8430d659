/*
 * Checks how the schema transformer and walker move through a model. A transformer that changes
 * nothing must hand back the very same objects; a small pruning subclass then shows which nodes
 * are rebuilt, collapsed or removed when something below them changes. A recording subclass of the
 * walker writes down its visits to fix their order, including the point where an included schema
 * is entered. Both subclasses override a few visits and rely on the base class to carry the
 * traversal on into children.
 */
#include "tests/Converter/ConverterTestDSL.h"

#include "Converter/XSD/TRXSDSchema.h"
#include "Converter/XSD/TRXSDSchemaTransformer.h"
#include "Converter/XSD/TRXSDSchemaWalker.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files, and the DSL's short names must stay
// visible only here.
namespace xsd_traversal_tests {

using namespace trdsl;


TRXSDSchemaPtr newSchema()
{
    return TRXSDSchema::schemaWithLocationAnnotationURIEncoding(nullptr, nullptr, "main.xsd", QString());
}

TRComplexTypePtr stringContent() { return simpleContent(stRef("string")); }

// Removes elements named "gone"; turns attributes named "empty" into the empty attribute
// group and renames attributes named "change".
class PruningTransformer : public TRXSDSchemaTransformer {
public:
    using TRXSDSchemaTransformer::TRXSDSchemaTransformer;
    TRXSDParticlePtr visitElement(const TRElement& element) override
    {
        // Null tells the caller to remove the particle; the enclosing group decides what becomes
        // of the gap.
        if (element.name().localName() == "gone")
            return nullptr;
        // The base call is what descends into the element's content; without it, changes deeper
        // down would be missed.
        return TRXSDSchemaTransformer::visitElement(element);
    }
    TRAttributeUsePtr visitAttribute(const TRAttribute& attribute) override
    {
        if (attribute.name().localName() == "empty")
            return TRAttributeGroupEmpty();
        if (attribute.name().localName() == "change")
            return xattr("changed");
        return TRXSDSchemaTransformer::visitAttribute(attribute);
    }
};

TEST(XSDTraversal, TransformerThatChangesNothingKeepsEveryObject)
{
    auto root = newSchema();
    // Mixes groups, a repeat, a wildcard, references and attribute uses, so a visit that copied
    // its node without need would give a different pointer at the top.
    const TRXSDParticlePtr particle =
        seq({xel("a", complexContent(xchoice({xel("b", stringContent()), anyEl(wildcard(false, {}))}),
                                     attrGroup({xattr("x", stUnion({stRef("int"), stList(stRef("date"))})),
                                                optAttr(xattr("y"), "1"), attrChoice({attrGroupRef("g")})}))),
             repeat(all({gref("g")}), TROccursOptional)});
    auto group = root->defineGroupWithNameParticleLocationAnnotation("g", particle, nullptr, nullptr);
    const TRAttributeUsePtr uses = attrGroup({xattr("z")});
    auto child = root->addIncludeWithURIEncodingLocationAnnotation("child.xsd", QString(), nullptr, nullptr);
    auto attributeGroup =
        child->defineAttributeGroupWithNameAttributeUsesLocationAnnotation("ag", uses, nullptr, nullptr);
    const TRSimpleTypePtr type = stUnion({restriction("token", {facet("enumeration", "a")})});
    auto simpleType = child->defineSimpleTypeWithNameSimpleTypeLocationAnnotation("st", type, nullptr, nullptr);
    auto rootDeclaration = root->addRootWithParticleLocationAnnotation(particle, nullptr, nullptr);

    TRXSDSchemaTransformer(root).transform();
    // Pointers are compared, so an equal copy would fail. This covers the definitions of the
    // included schema as well.
    EXPECT_EQ(group->particle(), particle);
    EXPECT_EQ(rootDeclaration->particle(), particle);
    EXPECT_EQ(attributeGroup->attributeUses(), uses);
    EXPECT_EQ(simpleType->simpleType(), type);

    TRXSDSchemaTransformer transformer(root);
    const auto list = std::make_shared<const TRXSDParticleList>(TRXSDParticleList{particle, gref("h")});
    EXPECT_EQ(transformer.transformParticleList(list), list);
}

TEST(XSDTraversal, TransformerRebuildsOnlyChangedPaths)
{
    // The schema only serves to construct the transformer; the cases call accept on loose
    // particles and do not run transform().
    PruningTransformer pruner(newSchema());
    const TRXSDParticlePtr kept = xel("kept", stringContent());
    const TRXSDParticlePtr gone = xel("gone", stringContent());
    // An empty choice admits nothing while an empty sequence admits empty content, so the sequence
    // can vanish from its parent but the choice has to stay.
    struct Case {
        const char* label;
        TRXSDParticlePtr input;
        TRXSDParticlePtr expected;  // null: removed
    } cases[] = {
        {"sequence left with one member becomes that member", seq({gone, kept}), kept},
        {"sequence left empty is removed", seq({gone, gone}), nullptr},
        {"sequence of several stays a sequence", seq({kept, gone, gref("g")}), seq({kept, gref("g")})},
        {"choice left empty stays a choice", xchoice({gone}), xchoice({})},
        {"all left with one member stays an all group", all({gone, kept}), all({kept})},
        {"repeat around a changed child", repeat(seq({gone, kept, kept}), TROccursOptional),
         repeat(seq({kept, kept}), TROccursOptional)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TRXSDParticlePtr result = c.input->accept(pruner);
        if (!c.expected) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->isEqual(*c.expected));
    }
    // The unchanged sibling subtree is shared, and the element around the change is rebuilt
    // with its name.
    const TRXSDParticlePtr sibling = seq({kept, gref("g")});
    // The inner seq({gone, kept}) shrinks to kept, so the outer sequence should end up as
    // {sibling, kept}, with sibling untouched.
    const TRXSDParticlePtr outer = xel("outer", complexContent(seq({sibling, seq({gone, kept})})));
    const auto rebuilt = std::dynamic_pointer_cast<const TRElement>(outer->accept(pruner));
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, outer);
    EXPECT_EQ(rebuilt->name(), qn("outer"));
    const auto content = std::dynamic_pointer_cast<const TRComplexTypeComplexContent>(rebuilt->complexType());
    ASSERT_TRUE(content);
    // The cast is unchecked: it counts on the outer sequence keeping two members, since with one
    // it would have collapsed into that member.
    const auto& members = static_cast<const TRXSDParticleGroup&>(*content->particle()).children();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0], sibling);
    EXPECT_EQ(members[1], kept);
}

TEST(XSDTraversal, AttributeUseListRules)
{
    PruningTransformer pruner(newSchema());
    // The change sits in the middle, so the uses before it and those after it are both checked for
    // being carried over as the same objects.
    const TRAttributeUseList five = {xattr("a"), xattr("b"), xattr("change"), xattr("d"), xattr("e")};
    const auto rebuilt = std::dynamic_pointer_cast<const TRAttributeGroup>(attrGroup(five)->accept(pruner));
    ASSERT_TRUE(rebuilt);
    ASSERT_EQ(rebuilt->children().size(), 5u);
    EXPECT_EQ(rebuilt->children()[0], five[0]);
    EXPECT_EQ(rebuilt->children()[1], five[1]);
    EXPECT_TRUE(rebuilt->children()[2]->isEqual(*xattr("changed")));
    EXPECT_EQ(rebuilt->children()[3], five[3]);

    // The first changed use is dropped when it becomes the empty group; a later one stays.
    const auto emptied = std::dynamic_pointer_cast<const TRAttributeGroup>(
        attrChoice({xattr("a"), xattr("empty"), xattr("b"), xattr("empty")})->accept(pruner));
    ASSERT_TRUE(emptied);
    // The cast above accepts a choice as well as a plain group, so the class is checked again: a
    // choice must be rebuilt as a choice.
    EXPECT_TRUE(dynamic_cast<const TRAttributeUseChoice*>(emptied.get()));
    // Of a, empty, b, empty the first empty goes, which leaves a, b and the empty group.
    ASSERT_EQ(emptied->children().size(), 3u);
    EXPECT_TRUE(emptied->children()[2]->isEqual(*TRAttributeGroupEmpty()));

    // An optional attribute keeps its default value around a changed attribute.
    const auto optional =
        std::dynamic_pointer_cast<const TROptionalAttribute>(optAttr(xattr("change"), "7")->accept(pruner));
    ASSERT_TRUE(optional);
    EXPECT_EQ(optional->defaultValue(), "7");
    EXPECT_EQ(optional->name(), qn("changed"));
}

// Records element names, group visits and attribute-group visits in order.
class RecordingWalker : public TRXSDSchemaWalker {
public:
    QStringList events;
    TRVoidValue visitElement(const TRElement& element) override
    {
        // Recorded before the base call, so a parent comes ahead of what lies inside it.
        events << element.name().localName();
        return TRXSDSchemaWalker::visitElement(element);
    }
    TRVoidValue visitGroup(const TRXSDParticleGroup& group) override
    {
        events << "group";
        return TRXSDSchemaWalker::visitGroup(group);
    }
    TRVoidValue visitAttributeGroup(const TRAttributeGroup& group) override
    {
        events << "attributes";
        return TRXSDSchemaWalker::visitAttributeGroup(group);
    }
};

TEST(XSDTraversal, WalkerFunnelsGroupsAndFollowsIncludesInPlace)
{
    auto root = newSchema();
    root->addRootWithParticleLocationAnnotation(seq({xel("first", stringContent())}), nullptr, nullptr);
    auto child = root->addIncludeWithURIEncodingLocationAnnotation("child.xsd", QString(), nullptr, nullptr);
    // g refers to itself, so the walker must not follow group references or this walk would not
    // end.
    child->defineGroupWithNameParticleLocationAnnotation(
        "g", xchoice({all({xel("inChild", complexContent(gref("g"), attrChoice({xattr("x")})))})}), nullptr,
        nullptr);
    root->addRootWithParticleLocationAnnotation(repeat(xel("last", notAllowedContent()), TROccursOptional), nullptr,
                                                nullptr);
    RecordingWalker walker;
    root->accept(walker);
    // First come the sequence and its element, whose attribute uses are visited though none were
    // given; then the choice and the all group, both recorded as group, and inChild with its
    // attribute choice recorded as attributes. The repeat, the reference and the not-allowed
    // content leave no event.
    EXPECT_EQ(walker.events,
              QStringList({"group", "first", "attributes", "group", "group", "inChild", "attributes", "last"}));
}

}  // namespace xsd_traversal_tests
