/*
 * Exercises the pattern tree and the objects around it: factories, shallow copies, annotations,
 * name classes, components, the inherit marker and the document collection. Patterns mostly come
 * from static factories that return shared pointers, and visitors reach them through accept or
 * through the walks childrenAccept and componentsAccept. Two small visitors supply what the
 * walking tests compare: one measures depth by recursing, the other records names in order. The
 * test that changes a list during a walk installs a log sink and an error handler shared by the
 * whole process, and removes both before it checks anything.
 */
#include "Converter/Base/TRConstants.h"
#include "Converter/Pattern/TRAbstractVisitor.h"
#include "Converter/Pattern/TRAnnotations.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRNameClasses.h"
#include "Converter/Pattern/TRParam.h"
#include "Converter/Pattern/TRSchemaCollection.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace {

TRPatternPtr element(const QString& local, TRPatternPtr content = TREmptyPattern::emptyPattern())
{
    return TRElementPattern::elementPatternWithNameClassChild(
        TRNameNameClass::nameNameClassWithNamespaceURILocalName("", local), std::move(content));
}

// Answers the depth of a pattern tree, visiting children through accept with itself, so
// that accepts nest.
class DepthVisitor : public TRAbstractPatternVisitor<int> {
public:
    // A missing child counts as 0, so a unary pattern without content has depth 1. The child gets
    // this same visitor, which keeps no state between calls and can therefore be re-entered.
    int visitUnary(TRUnaryPattern& p) override { return 1 + (p.child() ? p.child()->accept(*this) : 0); }
    int visitComposite(TRCompositePattern& p) override
    {
        int deepest = 0;
        for (const auto& child : p.children())
            deepest = std::max(deepest, child->accept(*this));
        return 1 + deepest;
    }
    int visitPattern(TRPattern&) override { return 1; }
};

// Names every pattern it is sent, in order.
class NameCollector : public TRAbstractPatternVisitor<TRVoidValue> {
public:
    QStringList names;
    // Optional hook, run after the name has been recorded, so a hook that disturbs the walk still
    // leaves the current name in the list.
    std::function<void()> onVisit;
    TRVoidValue visitNameClassed(TRNameClassedPattern& p) override
    {
        // The unchecked cast requires each name class sent here to be a TRNameNameClass, which
        // holds for patterns built by element(). Children are not visited, so nested names stay
        // out.
        names << static_cast<TRNameNameClass&>(*p.nameClass()).localName();
        if (onVisit)
            onVisit();
        return TRVoidValueSingleton;
    }
    TRVoidValue visitPattern(TRPattern&) override { return TRVoidValueSingleton; }
};

QStringList g_lines;
QList<platform::Error> g_presented;

}  // namespace

// Abstract operations cannot be reached: their classes cannot be made.
static_assert(std::is_abstract_v<TRPattern> && std::is_abstract_v<TRUnaryPattern> &&
              std::is_abstract_v<TRCompositePattern> && std::is_abstract_v<TRNameClass> &&
              std::is_abstract_v<TROpenNameClass> && std::is_abstract_v<TRComponent> &&
              std::is_abstract_v<TRAnnotationChild> && std::is_abstract_v<TRAbstractPatternVisitor<int>>);
// Copy assignment is barred at compile time; a second pattern comes from copy() instead, which the
// tests below show to share its parts with the source.
static_assert(!std::is_copy_assignable_v<TRChoicePattern> && !std::is_copy_assignable_v<TRNameNameClass>);

TEST(PatternModel, FactoriesMakeDistinctObjectsWithEmptyParts)
{
    const auto text1 = TRTextPattern::textPattern();
    const auto text2 = TRTextPattern::textPattern();
    EXPECT_NE(text1, text2);
    // A visitor handed a reference can take an owning pointer to the same object.
    TRPattern& byReference = *text1;
    EXPECT_EQ(TRShared(byReference), text1);

    const auto data = TRDataPattern::dataPatternWithDatatypeLibraryType("urn:lib", "integer");
    EXPECT_EQ(data->datatypeLibrary(), "urn:lib");
    EXPECT_EQ(data->type(), "integer");
    EXPECT_TRUE(data->params().empty());
    EXPECT_EQ(data->except(), nullptr);

    const TRValuePattern value("urn:lib", "QName", "p:x");
    EXPECT_TRUE(value.prefixMap().isEmpty());

    const TRExternalRefPattern external("other.rng");
    // isNull is stricter than isEmpty: an unset QString is null, while one set to "" would fail
    // here.
    EXPECT_TRUE(external.ns().isNull());
    EXPECT_TRUE(external.baseURI().isNull());

    // Every annotated object starts without annotations, context or location.
    const auto define = TRDefineComponent::defineComponentWithNameBody("a", text1);
    const auto name = TRNameNameClass::nameNameClassWithNamespaceURILocalName("", "a");
    // A braced list in a range-for needs one element type, so each pointer is cast to the common
    // base.
    for (const TRAnnotated* annotated : {static_cast<const TRAnnotated*>(text1.get()),
                                         static_cast<const TRAnnotated*>(data.get()),
                                         static_cast<const TRAnnotated*>(define.get()),
                                         static_cast<const TRAnnotated*>(name.get())}) {
        EXPECT_TRUE(annotated->leadingComments().empty());
        EXPECT_TRUE(annotated->attributeAnnotations().empty());
        EXPECT_TRUE(annotated->childElementAnnotations().empty());
        EXPECT_TRUE(annotated->followingElementAnnotations().empty());
        EXPECT_EQ(annotated->context(), nullptr);
        EXPECT_EQ(annotated->sourceLocation(), nullptr);
    }
}

// copy() makes a new object, yet its lists and maps are the source's own, so an addition through
// either one shows in both. Child and name class pointers are copied and refer to the same
// objects.
TEST(PatternModel, CopyIsShallowAndSharesLists)
{
    const auto choice = TRChoicePattern::choicePattern();
    choice->children().push_back(element("a"));
    choice->setSourceLocation(std::make_shared<TRSourceLocation>("file:/g.rng", 3, 7));
    choice->leadingComments().push_back(std::make_shared<TRComment>("before"));

    const TRPatternPtr copy = choice->copy();
    auto& copied = dynamic_cast<TRChoicePattern&>(*copy);
    EXPECT_NE(copy, choice);
    EXPECT_EQ(copy->sourceLocation(), choice->sourceLocation());

    copied.children().push_back(element("b"));
    EXPECT_EQ(choice->children().size(), 2u);
    EXPECT_EQ(&copied.children(), &choice->children());
    copy->attributeAnnotations().push_back(std::make_shared<TRAttributeAnnotation>("urn:a", "x", "1"));
    EXPECT_EQ(choice->attributeAnnotations().size(), 1u);
    EXPECT_EQ(copy->leadingComments().front()->value(), "before");

    // Lists first touched after the copy are still shared.
    const auto text = TRTextPattern::textPattern();
    const TRPatternPtr textCopy = text->copy();
    textCopy->followingElementAnnotations().push_back(std::make_shared<TRTextAnnotation>("t"));
    EXPECT_EQ(text->followingElementAnnotations().size(), 1u);

    // Unary, name-classed, data and value patterns copy their fields as the same objects.
    const auto optional = TROptionalPattern::optionalPatternWithChild(element("c"));
    const auto optionalCopy = std::dynamic_pointer_cast<TROptionalPattern>(optional->copy());
    ASSERT_TRUE(optionalCopy);
    EXPECT_EQ(optionalCopy->child(), optional->child());
    const auto elementPattern = std::dynamic_pointer_cast<TRElementPattern>(element("d"));
    EXPECT_EQ(std::dynamic_pointer_cast<TRElementPattern>(elementPattern->copy())->nameClass(),
              elementPattern->nameClass());
    // This value lives on the stack, so copy() has to work for an object that no shared pointer
    // owns.
    TRValuePattern value("urn:lib", "QName", "p:x");
    const auto valueCopy = std::dynamic_pointer_cast<TRValuePattern>(value.copy());
    valueCopy->prefixMap().insertOrAssign("p", "urn:p");
    EXPECT_EQ(value.prefixMap().value("p"), "urn:p");
}

TEST(PatternModel, AcceptsNestWithOneVisitor)
{
    const auto group = TRGroupPattern::groupPattern();
    group->children().push_back(
        TROneOrMorePattern::oneOrMorePatternWithChild(element("a", TRTextPattern::textPattern())));
    group->children().push_back(TRRefPattern::refPatternWithName("b"));
    DepthVisitor depth;
    // Counting from the leaf: text is 1, element a is 2, one-or-more is 3. The group takes the
    // larger of 3 and the ref's 1 and adds one, giving 4, and root makes it 5.
    EXPECT_EQ(element("root", group)->accept(depth), 5);
}

TEST(PatternModel, WalksVisitInOrderAndEmptyWalksVisitNothing)
{
    const auto group = TRGroupPattern::groupPattern();
    NameCollector collector;
    // Must run while the group is still empty: the same collector is used again below, and nothing
    // clears its list between walks.
    group->childrenAccept(collector);
    EXPECT_TRUE(collector.names.isEmpty());

    for (const char* local : {"x", "y", "z"})
        group->children().push_back(element(local));
    group->childrenAccept(collector);
    EXPECT_EQ(collector.names, QStringList({"x", "y", "z"}));

    // Nothing is compared here; the walks over empty lists simply have to return. The temporaries
    // live until the end of each statement, long enough for the walk.
    TRAbstractVisitor nothing;
    TRGrammarPattern::grammarPattern()->componentsAccept(nothing);
    TRDivComponent::divComponent()->componentsAccept(nothing);
    TRIncludeComponent::includeComponent()->componentsAccept(nothing);
    TRChoiceNameClass().childrenAccept(nothing);
}

TEST(PatternModel, ListChangedDuringWalkEndsTheWalkWithAnInternalError)
{
    quorvel_log_client->setSink([](int, const QByteArray& line) { g_lines << QString::fromUtf8(line); }, false);
    QVErrorRecoveryAttempter::setPresentationHandler([](const platform::Error& e) { g_presented << e; });

    const auto group = TRGroupPattern::groupPattern();
    for (const char* local : {"x", "y", "z"})
        group->children().push_back(element(local));
    NameCollector collector;
    // Adds a child while childrenAccept is going through the same list. The walk has to notice
    // this after x and stop, so y, z and the added element are not collected.
    collector.onVisit = [&] { group->children().push_back(element("added")); };
    group->childrenAccept(collector);

    // The sink and handler come off before any check, because a failing ASSERT returns from the
    // test at once and would leave them in place for later tests.
    quorvel_log_client->setSink(nullptr, true);
    QVErrorRecoveryAttempter::setPresentationHandler(nullptr);
    EXPECT_EQ(collector.names, QStringList({"x"}));
    ASSERT_FALSE(g_lines.isEmpty());
    EXPECT_TRUE(g_lines.front().contains("FATAL ERROR ["));
    EXPECT_TRUE(g_lines.front().contains("TRCompositePattern::childrenAccept"));
}

TEST(Annotations, AttributeAnnotationLookup)
{
    const auto text = TRTextPattern::textPattern();
    // A null string reports that nothing matched, which a caller can tell from an attribute whose
    // value is empty.
    EXPECT_TRUE(text->attributeAnnotationWithNamespaceURILocalName("urn:a", "x").isNull());

    // The list holds near misses ahead of the match: the same local name without a namespace, and
    // the same namespace with X for x. The lookup has to skip both, ignore the prefix and return
    // the first exact match, so "second" is not reached.
    auto& list = text->attributeAnnotations();
    auto prefixed = std::make_shared<TRAttributeAnnotation>("urn:a", "x", "first");
    prefixed->setPrefix("p");
    list.push_back(std::make_shared<TRAttributeAnnotation>(QString(), "x", "no namespace"));
    list.push_back(std::make_shared<TRAttributeAnnotation>("urn:a", "X", "other case"));
    list.push_back(prefixed);
    list.push_back(std::make_shared<TRAttributeAnnotation>("urn:a", "x", "second"));

    EXPECT_EQ(text->attributeAnnotationWithNamespaceURILocalName("urn:a", "x"), "first");
    EXPECT_EQ(text->attributeAnnotationWithNamespaceURILocalName("urn:a", "X"), "other case");
    // An absent namespace never matches, not even the empty one.
    EXPECT_TRUE(text->attributeAnnotationWithNamespaceURILocalName("", "x").isNull());
}

TEST(Annotations, OnlySingleNamesAndParametersMayContainText)
{
    struct Case {
        const char* label;
        std::shared_ptr<TRAnnotated> object;
        bool mayContainText;
    } cases[] = {
        {"single name", TRNameNameClass::nameNameClassWithNamespaceURILocalName("", "a"), true},
        {"parameter", std::make_shared<TRParam>(), true},
        {"any name", std::make_shared<TRAnyNameNameClass>(), false},
        {"namespace name", std::make_shared<TRNamespaceNameNameClass>("urn:a"), false},
        {"choice name class", std::make_shared<TRChoiceNameClass>(), false},
        {"element", element("a"), false},
        {"text", TRTextPattern::textPattern(), false},
        {"define", TRDefineComponent::defineComponentWithNameBody("a", nullptr), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.object->mayContainText(), c.mayContainText);
    }
}

TEST(NameClasses, QualifiedNameUsesANonEmptyPrefix)
{
    const auto name = TRNameNameClass::nameNameClassWithNamespaceURILocalName("urn:p", "a");
    EXPECT_TRUE(name->prefix().isNull());
    EXPECT_EQ(name->qualifiedName(), "a");
    // An empty prefix must act like an absent one, or the result would be ":a".
    name->setPrefix("");
    EXPECT_EQ(name->qualifiedName(), "a");
    name->setPrefix("p");
    EXPECT_EQ(name->qualifiedName(), "p:a");
    EXPECT_TRUE(name->description().contains("prefix: p; super: [TRNameNameClass/"));

    const auto plain = TRNameNameClass::nameNameClassWithNamespaceURILocalName("", "b");
    EXPECT_EQ(plain->namespaceURI(), "");
    EXPECT_TRUE(plain->prefix().isNull());
}

TEST(Components, CombineMethodsAreTwoSharedConstants)
{
    // Shared pointers are compared here, so each function has to return the same object on every
    // call; code can then test a combine method by pointer.
    EXPECT_EQ(TRCombineChoice(), TRCombineChoice());
    EXPECT_NE(TRCombineChoice(), TRCombineInterleave());
    EXPECT_EQ(TRCombineChoice()->description(), "choice");
    EXPECT_EQ(TRCombineInterleave()->description(), "interleave");

    const auto define = TRDefineComponent::defineComponentWithNameBody("a", TRTextPattern::textPattern());
    EXPECT_EQ(define->combine(), nullptr);
    EXPECT_TRUE(define->description().contains("; combine: (null); super: [TRDefineComponent/"));
    define->setCombine(TRCombineChoice());
    EXPECT_TRUE(define->description().contains("; combine: choice; "));

    const auto include = TRIncludeComponent::includeComponentWithHRef("other.rng");
    EXPECT_EQ(include->href(), "other.rng");
    EXPECT_TRUE(include->ns().isNull());
    EXPECT_TRUE(include->components().empty());
    // Setting a null list leaves components() usable and empty, so callers can walk it without a
    // null check.
    include->setComponents(nullptr);
    EXPECT_TRUE(include->components().empty());
}

TEST(Constants, InheritMarkerIsRecognisedByIdentityNotText)
{
    // A copied QString shares its characters with the source, so the marker survives being passed
    // and stored by value. The two strings that are refused have equal text in storage of their
    // own, which is why the marker must be handed on from TRInheritNamespace and not typed again.
    const QString copy = TRInheritNamespace;
    EXPECT_TRUE(TRIsInheritNamespace(copy));
    EXPECT_FALSE(TRIsInheritNamespace(QString("#inh") + "erit"));
    EXPECT_FALSE(TRIsInheritNamespace(QStringLiteral("#inherit")));
    EXPECT_EQ(TRInheritNamespace, "#inherit");

    const auto name = TRNameNameClass::nameNameClassWithNamespaceURILocalName(TRInheritNamespace, "a");
    EXPECT_TRUE(TRIsInheritNamespace(name->namespaceURI()));
}

TEST(SchemaCollection, DocumentsByURIInFirstAddedOrder)
{
    const auto first = TRSchemaCollection::schemaCollection();
    const auto second = TRSchemaCollection::schemaCollection();
    EXPECT_TRUE(first->mainURI().isNull());

    const auto grammar = TRGrammarPattern::grammarPattern();
    grammar->components().push_back(TRDefineComponent::defineComponentWithNameBody(TRStartDefineName, element("r")));
    const auto main = TRSchemaDocument::schemaDocumentWithPattern(grammar);
    EXPECT_TRUE(main->encoding().isNull());
    first->setMainURI("EditorDocument");
    // zz.rng goes in first, though EditorDocument sorts before it and is the main document, so
    // keys() must follow insertion and neither sorting nor mainURI.
    first->schemaDocumentMap().insertOrAssign("zz.rng", TRSchemaDocument::schemaDocumentWithPattern(element("z")));
    first->schemaDocumentMap().insertOrAssign("EditorDocument", main);

    EXPECT_TRUE(second->schemaDocumentMap().isEmpty());
    EXPECT_EQ(first->schemaDocumentMap().value("EditorDocument"), main);
    // A missing URI yields a null document and, as the keys check after it shows, adds no entry.
    EXPECT_EQ(first->schemaDocumentMap().value("missing"), nullptr);
    EXPECT_EQ(first->schemaDocumentMap().keys(), (std::vector<QString>{"zz.rng", "EditorDocument"}));
    EXPECT_TRUE(first->description().contains("mainURI: EditorDocument; schemaDocumentMap: {"));
}
