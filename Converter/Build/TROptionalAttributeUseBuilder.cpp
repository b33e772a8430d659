/*
 * Walks a pattern and collects its attributes as attribute uses, asking the builder's child types
 * first so that only branches holding attributes are visited. The same code serves required and
 * optional uses: optional() decides the form, and patterns that allow absence hand their child to
 * the builder's optional visitor. Once there, the walk stays optional down to the attributes.
 * References become named attribute group references, so the body of a definition is not entered
 * from here. Where XML Schema cannot express the pattern exactly, the result is looser and a
 * warning is recorded.
 */
#include "Converter/Build/TROptionalAttributeUseBuilder.h"

#include "Converter/Build/TRAttributeUseBuilder.h"
#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Build/TRSimpleTypeBuilder.h"
#include "Converter/Base/TRConstants.h"
#include "Converter/Pattern/TRNameClasses.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRNameClassSplitter.h"
#include "Converter/XSD/TRWildcardBuilder.h"
#include "Converter/XSD/TRXSDModel.h"

// Answers null when the value may be text, which leaves the attribute without a type. Data alone
// gives its simple type, data or empty gives a union of that type with the empty type, and empty
// alone gives the empty type. Text wins over both, since it already admits their values.
TRSimpleTypePtr TROptionalAttributeUseBuilder::valueTypeOfAttribute(TRAttributePattern& pattern)
{
    TRPattern& child = *pattern.child();
    const TRChildTypePtr childType = m_builder.childType(child);
    const bool text = childType->containsChildType(*TRChildTypeText());
    const bool canBeEmpty = childType->containsChildType(*TRChildTypeEmpty());
    if (childType->containsChildType(*TRChildTypeData()) && !text) {
        TRSimpleTypePtr type = child.accept(m_builder.simpleTypeBuilder());
        if (canBeEmpty)
            type = TRBasicBuilder::unionWithEmptySimpleTypeLocation(std::move(type), pattern.sourceLocation());
        return type;
    }
    if (canBeEmpty && !text)
        return TRBasicBuilder::emptySimpleTypeWithLocation(pattern.sourceLocation());
    return nullptr;
}

TRAttributeUsePtr TROptionalAttributeUseBuilder::visitAttribute(TRAttributePattern& pattern)
{
    const TRSimpleTypePtr type = valueTypeOfAttribute(pattern);
    TRNameClass& nameClass = *pattern.nameClass();
    const auto names = TRNameClassSplitter::splitNameClass(nameClass);
    const TRWildcardPtr wildcard =
        TRWildcardBuilder::wildcardWithNameClassInheritedNamespace(nameClass, m_builder.inheritedNamespace());
    const TRAnnotationPtr annotation = TRBasicBuilder::annotationWithAnnotated(pattern);
    // True when the name class comes down to one name or one wildcard. Two names and a wildcard
    // count 3, and the pattern's annotation then also goes to the group that encloses them.
    const bool single = names.size() + (wildcard ? 1 : 0) == 1;
    const TRAnnotationPtr useAnnotation = single ? annotation : nullptr;
    const TRSourceLocationPtr& location = pattern.sourceLocation();

    TRAttributeUseList uses;
    for (const auto& name : names) {
        TRAttributePtr attribute = TRAttribute::attributeWithLocationAnnotationNameType(
            location, useAnnotation, m_builder.nameWithNameNameClass(*name), type);
        // A required attribute stays required only if it has a single possible name. With names a
        // or b, requiring both would reject documents that carry just one, so each becomes
        // optional.
        if (single && !optional()) {
            uses.push_back(std::move(attribute));
            continue;
        }
        const QString defaultValue =
            pattern.attributeAnnotationWithNamespaceURILocalName(TRAnnotationsNamespaceURI, "defaultValue");
        uses.push_back(TROptionalAttribute::optionalAttributeWithLocationAnnotationAttributeDefaultValue(
            location, annotation, std::move(attribute), defaultValue));
    }
    // An attribute wildcard carries neither a value type nor a demand that some attribute be
    // present, so each of these losses gets its own warning.
    if (wildcard) {
        const TRErrorReporterPtr& reporter = m_builder.errorReporter();
        if (!m_builder.patternAllowsAnyString(pattern.child()))
            reporter->warningWithKeySourceLocation("wildcard_attribute_value", location);
        if (!optional())
            reporter->warningWithKeySourceLocation("wildcard_attribute_optional", location);
        uses.push_back(
            TRWildcardAttribute::wildcardAttributeWithLocationAnnotationWildcard(location, useAnnotation, wildcard));
    }
    if (uses.size() == 1)
        return uses.front();
    return TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(location, annotation, std::move(uses));
}

TRAttributeUsePtr TROptionalAttributeUseBuilder::visitOneOrMore(TROneOrMorePattern& pattern)
{
    // An attribute cannot occur twice on one element, so the repetition adds nothing, and this
    // visitor goes on with its own optional() setting.
    return pattern.child()->accept(*this);
}

TRAttributeUsePtr TROptionalAttributeUseBuilder::visitMixed(TRMixedPattern& pattern)
{
    return pattern.child()->accept(*this);
}

TRAttributeUsePtr TROptionalAttributeUseBuilder::visitZeroOrMore(TRZeroOrMorePattern& pattern)
{
    // Zero occurrences are allowed, so the child goes to the optional visitor even when this one
    // builds required uses.
    return pattern.child()->accept(m_builder.optionalAttributeUseBuilder());
}

TRAttributeUsePtr TROptionalAttributeUseBuilder::visitOptional(TROptionalPattern& pattern)
{
    return pattern.child()->accept(m_builder.optionalAttributeUseBuilder());
}

TRAttributeUsePtr TROptionalAttributeUseBuilder::visitRef(TRRefPattern& pattern)
{
    const TRSourceLocationPtr& location = pattern.sourceLocation();
    TRAttributeUsePtr reference = TRAttributeGroupRef::attributeGroupRefWithLocationAnnotationName(
        location, TRBasicBuilder::annotationWithAnnotated(pattern), pattern.name());
    if (!optional())
        return reference;
    // A reference has no optional form of its own; a choice between the group and the empty group
    // expresses that it may be left out.
    return TRAttributeUseChoice::attributeUseChoiceWithLocationAnnotationChildren(
        location, nullptr, TRAttributeUseList{std::move(reference), TRAttributeGroupEmpty()});
}

TRAttributeUsePtr TROptionalAttributeUseBuilder::visitComposite(TRCompositePattern& pattern)
{
    TRAttributeUseList uses;
    for (const TRPatternPtr& child : pattern.children()) {
        // Children without attributes are skipped because visiting them could answer null, which
        // must not enter the list.
        if (m_builder.childType(*child)->containsChildType(*TRChildTypeAttribute()))
            uses.push_back(child->accept(*this));
    }
    if (uses.empty())
        return TRAttributeGroupEmpty();
    if (uses.size() == 1)
        return uses.front();
    // Several attributes that may only be left out together become optional one by one: for a and
    // b, a document with a alone is accepted too.
    if (optional())
        m_builder.errorReporter()->warningWithKeySourceLocation("optional_attribute_group", pattern.sourceLocation());
    return TRAttributeGroup::attributeGroupWithLocationAnnotationChildren(pattern.sourceLocation(), nullptr,
                                                                          std::move(uses));
}

TRAttributeUsePtr TROptionalAttributeUseBuilder::visitChoice(TRChoicePattern& pattern)
{
    TROptionalAttributeUseBuilder* visitor = this;
    // This pass must finish before any alternative is visited: one alternative without attributes
    // makes the attributes of all the others optional, including those listed before it.
    for (const TRPatternPtr& alternative : pattern.children()) {
        if (!m_builder.childType(*alternative)->containsChildType(*TRChildTypeAttribute()))
            visitor = &m_builder.optionalAttributeUseBuilder();
    }
    TRAttributeUseList uses;
    bool mixesContent = false;
    for (const TRPatternPtr& alternative : pattern.children()) {
        const TRChildTypePtr childType = m_builder.childType(*alternative);
        if (childType->containsChildType(*TRChildTypeAttribute())) {
            TRAttributeUsePtr use = alternative->accept(*visitor);
            // Compares with the sole use collected so far, so two equal alternatives collapse into
            // one use and need no choice.
            if (!(uses.size() == 1 && TRXSDEqual(uses.front(), use)))
                uses.push_back(std::move(use));
        }
        // Attribute uses are kept apart from the content model, so a choice that ties an attribute
        // to elements, data or text loses that tie. For attribute a or element b, a becomes
        // optional and the warning is recorded.
        const quint64 content = TRChildType::Element | TRChildType::Data | TRChildType::Text;
        if (childType->flags() & content)
            mixesContent = true;
    }
    if (mixesContent)
        m_builder.errorReporter()->warningWithKeySourceLocation("attribute_child_choice", pattern.sourceLocation());
    if (uses.size() == 1)
        return uses.front();
    return TRAttributeUseChoice::attributeUseChoiceWithLocationAnnotationChildren(pattern.sourceLocation(), nullptr,
                                                                                  std::move(uses));
}
