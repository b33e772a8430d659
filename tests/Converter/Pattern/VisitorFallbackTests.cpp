/*
 * Checks which visit methods an accept call passes through for each kind of schema object, and in
 * what order. Two recorders override the visits, note the method name and then call the base
 * class's version, whose own forwarding lands back in the recorder, so the list of names is the
 * whole path. A table gives one row per kind with the path expected from the default visitor and,
 * for patterns, from the plain pattern visitor. The test makes each object, sends a recorder to
 * it, and compares the joined names and the returned answer.
 */
#include "Converter/Pattern/TRAbstractVisitor.h"
#include "Converter/Pattern/TRAnnotations.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRNameClasses.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records every visit a call passes through, then lets TRAbstractVisitor forward it.
class DefaultChainRecorder : public TRAbstractVisitor {
public:
    // Method names in the order they were entered; joined with spaces they form the text that the
    // table expects.
    QStringList chain;
    // Address received by the latest visit, overwritten at each step. The test compares it with
    // the address of the complete object, so the base type taken by the last visit has to begin at
    // that same address.
    const void* lastObject = nullptr;

// The base version is named with its class, which bypasses virtual dispatch; a plain call would
// enter this same override again without end. Inside the base, the forwarding call is virtual and
// comes back to the recorder, which is how the next name gets noted. #visit turns the method name
// into the stored text, so the table must spell it the same way.
#define RECORD(visit, Type)                         \
    TRVoidValue visit(Type& object) override        \
    {                                               \
        chain << #visit;                            \
        lastObject = &object;                       \
        return TRAbstractVisitor::visit(object);    \
    }
    // A forwarding step shows up only if its target is listed here too, so general visits such as
    // visitUnary and visitComponent stand beside those for concrete kinds. visitChoice appears
    // twice, as overloads for a choice pattern and a choice name class, and both note the same
    // name. visitNameClass takes a TRAnnotated, a base that both of them share.
    RECORD(visitElement, TRElementPattern)
    RECORD(visitAttribute, TRAttributePattern)
    RECORD(visitOneOrMore, TROneOrMorePattern)
    RECORD(visitZeroOrMore, TRZeroOrMorePattern)
    RECORD(visitOptional, TROptionalPattern)
    RECORD(visitInterleave, TRInterleavePattern)
    RECORD(visitGroup, TRGroupPattern)
    RECORD(visitChoice, TRChoicePattern)
    RECORD(visitGrammar, TRGrammarPattern)
    RECORD(visitExternalRef, TRExternalRefPattern)
    RECORD(visitRef, TRRefPattern)
    RECORD(visitParentRef, TRParentRefPattern)
    RECORD(visitValue, TRValuePattern)
    RECORD(visitData, TRDataPattern)
    RECORD(visitMixed, TRMixedPattern)
    RECORD(visitList, TRListPattern)
    RECORD(visitText, TRTextPattern)
    RECORD(visitEmpty, TREmptyPattern)
    RECORD(visitNotAllowed, TRNotAllowedPattern)
    RECORD(visitNameClassed, TRNameClassedPattern)
    RECORD(visitUnary, TRUnaryPattern)
    RECORD(visitComposite, TRCompositePattern)
    RECORD(visitPattern, TRPattern)
    RECORD(visitComponent, TRComponent)
    RECORD(visitNameClass, TRAnnotated)
    RECORD(visitAnnotationChild, TRAnnotationChild)
    RECORD(visitAttributeAnnotation, TRAttributeAnnotation)
    RECORD(visitDefine, TRDefineComponent)
    RECORD(visitDiv, TRDivComponent)
    RECORD(visitInclude, TRIncludeComponent)
    RECORD(visitChoice, TRChoiceNameClass)
    RECORD(visitAnyName, TRAnyNameNameClass)
    RECORD(visitNamespaceName, TRNamespaceNameNameClass)
    RECORD(visitName, TRNameNameClass)
    RECORD(visitTextAnnotation, TRTextAnnotation)
    RECORD(visitComment, TRComment)
    RECORD(visitElementAnnotation, TRElementAnnotation)
#undef RECORD
};

// The plain pattern fall-back chain, answering a value that must come back unchanged.
class PatternChainRecorder : public TRAbstractPatternVisitor<QString> {
public:
    QStringList chain;

// Defined again because this recorder returns QString and forwards to another base. Returning the
// base's result unchanged lets the answer from visitPattern travel back through each step.
#define RECORD(visit, Type)                                  \
    QString visit(Type& object) override                     \
    {                                                        \
        chain << #visit;                                     \
        return TRAbstractPatternVisitor<QString>::visit(object); \
    }
    // Only pattern kinds are listed, so visitChoice has a single overload here and leads on
    // through visitComposite.
    RECORD(visitElement, TRElementPattern)
    RECORD(visitAttribute, TRAttributePattern)
    RECORD(visitOneOrMore, TROneOrMorePattern)
    RECORD(visitZeroOrMore, TRZeroOrMorePattern)
    RECORD(visitOptional, TROptionalPattern)
    RECORD(visitInterleave, TRInterleavePattern)
    RECORD(visitGroup, TRGroupPattern)
    RECORD(visitChoice, TRChoicePattern)
    RECORD(visitGrammar, TRGrammarPattern)
    RECORD(visitExternalRef, TRExternalRefPattern)
    RECORD(visitRef, TRRefPattern)
    RECORD(visitParentRef, TRParentRefPattern)
    RECORD(visitValue, TRValuePattern)
    RECORD(visitData, TRDataPattern)
    RECORD(visitMixed, TRMixedPattern)
    RECORD(visitList, TRListPattern)
    RECORD(visitText, TRTextPattern)
    RECORD(visitEmpty, TREmptyPattern)
    RECORD(visitNotAllowed, TRNotAllowedPattern)
    RECORD(visitNameClassed, TRNameClassedPattern)
    RECORD(visitUnary, TRUnaryPattern)
    RECORD(visitComposite, TRCompositePattern)
#undef RECORD
    QString visitPattern(TRPattern&) override
    {
        // The chain ends here: visitPattern is the one visit that a subclass must supply, so there
        // is no base version to forward to.
        chain << "visitPattern";
        // No other step produces this value, so getting it back from accept shows that each step
        // returned what it received.
        return "answer";
    }
};

TRNameClassPtr nameClass()
{
    return TRNameNameClass::nameNameClassWithNamespaceURILocalName("", "n");
}

}  // namespace

TEST(VisitorFallback, EveryKindFollowsItsChain)
{
    // `pattern` is set for patterns, which also run through the plain pattern chain.
    struct Case {
        // Shown by SCOPED_TRACE, so that a failure inside the loop tells which row it belongs to.
        const char* kind;
        // A function rather than a ready object, so that each object is made inside the loop under
        // its own trace. The returned shared pointers differ in type and convert to the common
        // base.
        std::function<std::shared_ptr<TRSourceObject>()> make;
        QString defaultChain;   // TRAbstractVisitor
        // Left empty for kinds that are not patterns; the test does not read it for them.
        QString patternChain;   // TRAbstractPatternVisitor (patterns only)
    } cases[] = {
        {"element", [] { return TRElementPattern::elementPatternWithNameClassChild(nameClass(), nullptr); },
         "visitElement visitNameClassed visitUnary visitPattern",
         "visitElement visitNameClassed visitUnary visitPattern"},
        {"attribute", [] { return TRAttributePattern::attributePatternWithNameClassChild(nameClass(), nullptr); },
         "visitAttribute visitNameClassed visitUnary visitPattern",
         "visitAttribute visitNameClassed visitUnary visitPattern"},
        {"one or more", [] { return TROneOrMorePattern::oneOrMorePatternWithChild(nullptr); },
         "visitOneOrMore visitUnary visitPattern", "visitOneOrMore visitUnary visitPattern"},
        {"zero or more", [] { return TRZeroOrMorePattern::zeroOrMorePatternWithChild(nullptr); },
         "visitZeroOrMore visitUnary visitPattern", "visitZeroOrMore visitUnary visitPattern"},
        {"optional", [] { return TROptionalPattern::optionalPatternWithChild(nullptr); },
         "visitOptional visitUnary visitPattern", "visitOptional visitUnary visitPattern"},
        {"mixed", [] { return std::make_shared<TRMixedPattern>(nullptr); }, "visitMixed visitUnary visitPattern",
         "visitMixed visitUnary visitPattern"},
        {"list", [] { return std::make_shared<TRListPattern>(nullptr); }, "visitList visitUnary visitPattern",
         "visitList visitUnary visitPattern"},
        {"interleave", [] { return TRInterleavePattern::interleavePattern(); },
         "visitInterleave visitComposite visitPattern", "visitInterleave visitComposite visitPattern"},
        {"group", [] { return TRGroupPattern::groupPattern(); }, "visitGroup visitComposite visitPattern",
         "visitGroup visitComposite visitPattern"},
        // The one visitChoice of the default visitor sends a choice pattern to visitNameClass.
        {"choice pattern", [] { return TRChoicePattern::choicePattern(); }, "visitChoice visitNameClass",
         "visitChoice visitComposite visitPattern"},
        {"grammar", [] { return TRGrammarPattern::grammarPattern(); }, "visitGrammar visitPattern",
         "visitGrammar visitPattern"},
        {"external ref", [] { return std::make_shared<TRExternalRefPattern>("x.rng"); },
         "visitExternalRef visitPattern", "visitExternalRef visitPattern"},
        {"ref", [] { return TRRefPattern::refPatternWithName("a"); }, "visitRef visitPattern", "visitRef visitPattern"},
        {"parent ref", [] { return std::make_shared<TRParentRefPattern>("a"); }, "visitParentRef visitPattern",
         "visitParentRef visitPattern"},
        {"value", [] { return std::make_shared<TRValuePattern>("", "token", "v"); }, "visitValue visitPattern",
         "visitValue visitPattern"},
        {"data", [] { return TRDataPattern::dataPatternWithDatatypeLibraryType("", "token"); },
         "visitData visitPattern", "visitData visitPattern"},
        {"text", [] { return TRTextPattern::textPattern(); }, "visitText visitPattern", "visitText visitPattern"},
        {"empty", [] { return TREmptyPattern::emptyPattern(); }, "visitEmpty visitPattern", "visitEmpty visitPattern"},
        {"not allowed", [] { return std::make_shared<TRNotAllowedPattern>(); }, "visitNotAllowed visitPattern",
         "visitNotAllowed visitPattern"},
        {"name", [] { return nameClass(); }, "visitName visitNameClass", ""},
        {"any name", [] { return std::make_shared<TRAnyNameNameClass>(); }, "visitAnyName visitNameClass", ""},
        {"namespace name", [] { return std::make_shared<TRNamespaceNameNameClass>("urn:x"); },
         "visitNamespaceName visitNameClass", ""},
        {"choice name class", [] { return std::make_shared<TRChoiceNameClass>(); }, "visitChoice visitNameClass", ""},
        {"define", [] { return TRDefineComponent::defineComponentWithNameBody("a", nullptr); },
         "visitDefine visitComponent", ""},
        {"div", [] { return TRDivComponent::divComponent(); }, "visitDiv visitComponent", ""},
        {"include", [] { return TRIncludeComponent::includeComponentWithHRef("x.rng"); },
         "visitInclude visitComponent", ""},
        {"comment", [] { return std::make_shared<TRComment>("c"); }, "visitComment visitAnnotationChild", ""},
        {"element annotation", [] { return std::make_shared<TRElementAnnotation>("urn:x", "doc"); },
         "visitElementAnnotation visitAnnotationChild", ""},
        {"text annotation", [] { return std::make_shared<TRTextAnnotation>("t"); },
         "visitTextAnnotation visitAnnotationChild", ""},
        {"foreign attribute", [] { return std::make_shared<TRAttributeAnnotation>("urn:x", "a", "v"); },
         "visitAttributeAnnotation", ""},
    };

    // Unary patterns in the table have a null child, and the expected paths name only visits of
    // the pattern itself, so forwarding must not walk into the child.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::shared_ptr<TRSourceObject> object = c.make();
        DefaultChainRecorder recorder;
        TRVoidValue answer{};
        // accept is reached through the base of each family, so the casts look for the family
        // first. Attribute annotations come last with a cast of their own. A kind that fits none
        // ends the test through FAIL, which returns at once.
        if (auto* pattern = dynamic_cast<TRPattern*>(object.get()))
            answer = pattern->accept(recorder);
        else if (auto* name = dynamic_cast<TRNameClass*>(object.get()))
            answer = name->accept(recorder);
        else if (auto* component = dynamic_cast<TRComponent*>(object.get()))
            answer = component->accept(recorder);
        else if (auto* child = dynamic_cast<TRAnnotationChild*>(object.get()))
            answer = child->accept(recorder);
        else if (auto* attribute = dynamic_cast<TRAttributeAnnotation*>(object.get()))
            answer = attribute->accept(recorder);
        else
            FAIL() << "no accept for this kind";
        EXPECT_EQ(answer, TRVoidValueSingleton);
        // For an element this is visitElement visitNameClassed visitUnary visitPattern, each step
        // more general than the last; for a ref it is just visitRef visitPattern.
        EXPECT_EQ(recorder.chain.join(' '), c.defaultChain);
        // Every step handed on the very object that was sent.
        EXPECT_EQ(recorder.lastObject, dynamic_cast<const void*>(object.get()));

        // Other kinds skip this second run. A separate recorder keeps its names apart from those
        // of the first.
        if (auto* pattern = dynamic_cast<TRPattern*>(object.get())) {
            PatternChainRecorder patternRecorder;
            EXPECT_EQ(pattern->accept(patternRecorder), "answer");
            EXPECT_EQ(patternRecorder.chain.join(' '), c.patternChain);
        }
    }
}
