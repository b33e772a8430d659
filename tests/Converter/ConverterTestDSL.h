// A small language for building grammars and XML Schema models in converter tests:
//   using namespace trdsl;
//   auto g = grammar({{TRStartDefineName, el("a", choice({ref("b"), text()}))},
//                     {"b", opt(attr("x", text()))}});
//   auto s = seq({xel("a", notAllowedContent()), repeat(gref("g"), TROccursZeroOrMore)});
// Every made object is fresh; locations and annotations are absent unless given.
#pragma once

#include "Converter/Base/TRConstants.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRNameClasses.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/Pattern/TRSchemaCollection.h"
#include "Converter/Pattern/TRSchemaDocument.h"
#include "Converter/XSD/TRXSDModel.h"

#include <initializer_list>
#include <utility>

namespace trdsl {

// ---- Grammars ------------------------------------------------------------------------

inline std::shared_ptr<TRNameNameClass> nm(const QString& ns, const QString& local)
{
    return TRNameNameClass::nameNameClassWithNamespaceURILocalName(ns, local);
}
// Without `except` no name is excluded. To exclude several, pass an ncChoice of them.
inline std::shared_ptr<TRAnyNameNameClass> anyName(TRNameClassPtr except = nullptr)
{
    return std::make_shared<TRAnyNameNameClass>(std::move(except));
}
inline std::shared_ptr<TRNamespaceNameNameClass> nsName(const QString& ns, TRNameClassPtr except = nullptr)
{
    return std::make_shared<TRNamespaceNameNameClass>(ns, std::move(except));
}
inline std::shared_ptr<TRChoiceNameClass> ncChoice(std::initializer_list<TRNameClassPtr> children)
{
    auto choice = std::make_shared<TRChoiceNameClass>();
    // Elements of an initializer_list are const, so the pointers are copied and the name classes
    // stay shared with the caller. The order is kept, and expected texts depend on it.
    for (const auto& child : children)
        choice->children().push_back(child);
    return choice;
}

inline TRPatternPtr el(TRNameClassPtr nameClass, TRPatternPtr child)
{
    return TRElementPattern::elementPatternWithNameClassChild(std::move(nameClass), std::move(child));
}
// Shorthand with an empty namespace URI. A string literal converts to QString but not to a name
// class pointer, so the two overloads do not compete; for a name in a namespace pass nm, and for a
// wildcard anyName or nsName.
inline TRPatternPtr el(const QString& local, TRPatternPtr child) { return el(nm("", local), std::move(child)); }
inline TRPatternPtr attr(TRNameClassPtr nameClass, TRPatternPtr child)
{
    return TRAttributePattern::attributePatternWithNameClassChild(std::move(nameClass), std::move(child));
}
inline TRPatternPtr attr(const QString& local, TRPatternPtr child) { return attr(nm("", local), std::move(child)); }
inline TRPatternPtr text() { return TRTextPattern::textPattern(); }
inline TRPatternPtr empty() { return TREmptyPattern::emptyPattern(); }
inline TRPatternPtr notAllowed() { return std::make_shared<TRNotAllowedPattern>(); }
inline TRPatternPtr ref(const QString& name) { return TRRefPattern::refPatternWithName(name); }
// Fixed to the XML Schema datatype library. A test that needs another library, or parameters on
// the type, makes or extends the data pattern itself.
inline TRPatternPtr data(const QString& type = "string")
{
    return TRDataPattern::dataPatternWithDatatypeLibraryType("http://www.w3.org/2001/XMLSchema-datatypes", type);
}
// The type is always token. A value of another type, or one with prefix bindings such as a QName,
// has to be made from TRValuePattern directly.
inline TRPatternPtr value(const QString& text) { return std::make_shared<TRValuePattern>("", "token", text); }
inline TRPatternPtr opt(TRPatternPtr child) { return TROptionalPattern::optionalPatternWithChild(std::move(child)); }
// Zero or more, whereas some below demands at least one. The builder tests show the difference:
// many(ref("g")) gains an empty branch, and some(...) becomes repeat 1..*.
inline TRPatternPtr many(TRPatternPtr child)
{
    return TRZeroOrMorePattern::zeroOrMorePatternWithChild(std::move(child));
}
inline TRPatternPtr some(TRPatternPtr child)
{
    return TROneOrMorePattern::oneOrMorePatternWithChild(std::move(child));
}
inline TRPatternPtr list(TRPatternPtr child) { return std::make_shared<TRListPattern>(std::move(child)); }
// Kept as a node of its own, not rewritten as an interleave with text, so the code under test
// meets a real mixed pattern.
inline TRPatternPtr mixed(TRPatternPtr child) { return std::make_shared<TRMixedPattern>(std::move(child)); }

// The concrete type is deduced so that its children can be filled before the pointer is converted
// to the general pattern type. Nothing is flattened or simplified: a choice of one child stays a
// choice, and a nested group stays nested.
template <typename Composite>
TRPatternPtr composite(std::shared_ptr<Composite> made, std::initializer_list<TRPatternPtr> children)
{
    for (const auto& child : children)
        made->children().push_back(child);
    return made;
}
// Branches are kept as given, duplicates included, which lets tests check how a builder merges or
// keeps equal branches.
inline TRPatternPtr choice(std::initializer_list<TRPatternPtr> c) { return composite(TRChoicePattern::choicePattern(), c); }
inline TRPatternPtr group(std::initializer_list<TRPatternPtr> c) { return composite(TRGroupPattern::groupPattern(), c); }
inline TRPatternPtr interleave(std::initializer_list<TRPatternPtr> c)
{
    return composite(TRInterleavePattern::interleavePattern(), c);
}

inline std::shared_ptr<TRDefineComponent> define(const QString& name, TRPatternPtr body)
{
    return TRDefineComponent::defineComponentWithNameBody(name, std::move(body));
}
// A grammar of defines, in the order given (the start define is named TRStartDefineName).
inline std::shared_ptr<TRGrammarPattern> grammar(std::initializer_list<std::pair<QString, TRPatternPtr>> defines)
{
    // Names are not checked: two entries with the same name give two define components, and a ref
    // to an absent name is accepted here.
    auto made = TRGrammarPattern::grammarPattern();
    // `body` is const, so define receives a copy of the pointer. A test can therefore keep its own
    // pointer to a pattern and visit it after the grammar is analysed, as runCases does.
    for (const auto& [name, body] : defines)
        made->components().push_back(define(name, body));
    return made;
}
// A collection whose main document ("main") holds `pattern`.
inline std::shared_ptr<TRSchemaCollection> collection(TRPatternPtr pattern, const QString& uri = "main")
{
    auto made = TRSchemaCollection::schemaCollection();
    // The same URI must serve as the main URI and as the map key; otherwise the main URI would
    // name a document that the map does not hold.
    made->setMainURI(uri);
    made->schemaDocumentMap().insertOrAssign(uri, TRSchemaDocument::schemaDocumentWithPattern(std::move(pattern)));
    return made;
}

// ---- XML Schema model ----------------------------------------------------------------

inline TRName qn(const QString& local, const QString& ns = "") { return TRName(ns, local); }
inline TRAnnotationPtr doc(const QString& text) { return TRAnnotation::annotationWithDocumentation(text); }

// The annotation comes last so that it can be omitted, although the factory takes it before the
// name. Source locations are null throughout these model helpers.
inline TRSimpleTypePtr stRef(const QString& name, TRAnnotationPtr a = nullptr)
{
    return TRSimpleTypeRef::simpleTypeRefWithLocationAnnotationName(nullptr, std::move(a), name);
}
inline TRFacetPtr facet(const QString& name, const QString& value)
{
    return TRFacet::facetWithSourceLocationAnnotationNameValue(nullptr, nullptr, name, value);
}
// `base` is a plain type name such as "integer", not a TRName. With no facets given, the
// restriction only names its base.
inline TRSimpleTypePtr restriction(const QString& base, TRFacetList facets = {})
{
    return TRSimpleTypeRestriction::simpleTypeRestrictionWithLocationAnnotationNameFacets(nullptr, nullptr, base,
                                                                                          std::move(facets));
}
inline TRSimpleTypePtr stUnion(TRSimpleTypeMemberList members)
{
    return TRSimpleTypeUnion::simpleTypeUnionWithLocationAnnotationChildren(nullptr, nullptr, std::move(members));
}
// By default the list may have no items; pass another range for a list that needs at least one.
inline TRSimpleTypePtr stList(TRSimpleTypePtr item, const TROccurs& occurs = TROccursZeroOrMore)
{
    return TRSimpleTypeList::simpleTypeListWithLocationAnnotationItemTypeOccurs(nullptr, nullptr, std::move(item),
                                                                               occurs);
}

// Returns an attribute pointer, not the more general use pointer, because optAttr wraps an
// attribute and would not accept just any use.
inline TRAttributePtr xattr(const QString& local, TRSimpleTypePtr type = nullptr)
{
    return TRAttribute::attributeWithLocationAnnotationNameType(nullptr, nullptr, qn(local), std::move(type));
}
// The fallback is a null QString, which Qt tells apart from an empty one through isNull(), though
// the two compare equal.
inline TRAttributeUsePtr optAttr(TRAttributePtr attribute, const QString& defaultValue = QString())
{
    return TROptionalAttribute::optionalAttributeWithLocationAnnotationAttributeDefaultValue(
        nullptr, nullptr, std::move(attribute), defaultValue);
}
inline TRAttributeUsePtr attrGroup(TRAttributeUseList children)
{
    return TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(nullptr, nullptr, std::move(children));
}
// Makes alternatives, while attrGroup above makes uses that apply together.
inline TRAttributeUsePtr attrChoice(TRAttributeUseList children)
{
    return TRAttributeUseChoice::attributeUseChoiceWithLocationAnnotationChildren(nullptr, nullptr,
                                                                                  std::move(children));
}
// Holds only the name; nothing here checks that a group of that name exists.
inline TRAttributeUsePtr attrGroupRef(const QString& name)
{
    return TRAttributeGroupRef::attributeGroupRefWithLocationAnnotationName(nullptr, nullptr, name);
}

// With `positive` true the wildcard covers the listed namespaces, with false everything outside
// them. So wildcard(false, {}) covers any name, and `excluded` then takes out single names.
inline TRWildcardPtr wildcard(bool positive, std::initializer_list<QString> namespaces,
                              std::initializer_list<TRName> excluded = {})
{
    // Both lists go into sets, so a repeated entry counts once and the order given does not
    // matter.
    TRNamespaceSet nsSet;
    for (const auto& ns : namespaces)
        nsSet.insert(ns);
    TRNameSet names;
    for (const auto& name : excluded)
        names.insert(name);
    return TRWildcard::wildcardWithPositiveNamespacesExcludedNames(positive, std::move(nsSet), std::move(names));
}
inline TRAttributeUsePtr anyAttr(TRWildcardPtr w)
{
    return TRWildcardAttribute::wildcardAttributeWithLocationAnnotationWildcard(nullptr, nullptr, std::move(w));
}

inline TRComplexTypePtr notAllowedContent() { return TRComplexTypeNotAllowedContent::complexTypeNotAllowedContent(); }
// The particle comes first here because the attribute uses are often left out, while the factory
// takes the uses first.
inline TRComplexTypePtr complexContent(TRXSDParticlePtr particle, TRAttributeUsePtr uses = nullptr,
                                       bool isMixed = false)
{
    // A null `uses` becomes the empty attribute group, so the model holds a real object there. The
    // test precedes the move, so the pointer is still intact when checked. A null particle gets no
    // such replacement and is passed on as it is.
    return TRComplexTypeComplexContent::complexTypeComplexContentWithAttributeUsesParticleMixed(
        uses ? std::move(uses) : TRAttributeGroupEmpty(), std::move(particle), isMixed);
}
inline TRComplexTypePtr simpleContent(TRSimpleTypePtr type, TRAttributeUsePtr uses = nullptr)
{
    return TRComplexTypeSimpleContent::complexTypeSimpleContentWithAttributeUsesSimpleType(
        uses ? std::move(uses) : TRAttributeGroupEmpty(), std::move(type));
}

// Returns the general particle pointer, so the result fits directly into seq, xchoice, all or
// repeat.
inline TRXSDParticlePtr xel(const QString& local, TRComplexTypePtr type, TRAnnotationPtr a = nullptr)
{
    return TRElement::elementWithLocationAnnotationNameComplexType(nullptr, std::move(a), qn(local), std::move(type));
}
inline TRXSDParticlePtr anyEl(TRWildcardPtr w)
{
    return TRWildcardElement::wildcardElementWithLocationAnnotationWildcard(nullptr, nullptr, std::move(w));
}
inline TRXSDParticlePtr gref(const QString& name)
{
    return TRGroupRef::groupRefWithLocationAnnotationName(nullptr, nullptr, name);
}
// Takes a single child; to repeat several particles together, wrap them in seq or xchoice first.
inline TRXSDParticlePtr repeat(TRXSDParticlePtr child, const TROccurs& occurs)
{
    return TRXSDParticleRepeat::particleRepeatWithLocationAnnotationChildOccurs(nullptr, nullptr, std::move(child),
                                                                                occurs);
}
inline TRXSDParticlePtr seq(TRXSDParticleList children)
{
    return TRXSDParticleSequence::particleSequenceWithLocationAnnotationChildren(nullptr, nullptr,
                                                                                 std::move(children));
}
// Makes a schema particle; choice above makes a grammar pattern. Both take a braced list, so the
// distinct names keep such calls unambiguous.
inline TRXSDParticlePtr xchoice(TRXSDParticleList children)
{
    return TRXSDParticleChoice::particleChoiceWithLocationAnnotationChildren(nullptr, nullptr, std::move(children));
}
// The model's form of an interleave: the particle tests expect interleave of e and f to print as
// `all` with both references.
inline TRXSDParticlePtr all(TRXSDParticleList children)
{
    return TRXSDParticleAll::particleAllWithLocationAnnotationChildren(nullptr, nullptr, std::move(children));
}

}  // namespace trdsl
