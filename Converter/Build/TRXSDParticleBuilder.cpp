/*
 * Builds the element structure of the XML Schema model, with particles for content and a complex
 * type for each element pattern. An element's child pattern is read up to three times: by the
 * attribute builder for its attributes, by this visitor for child elements, and by the simple type
 * builder for data. Child types decide which of these walks take place, so a visitor is not sent
 * into a pattern that holds nothing for it. Nested elements recurse through visitElement and
 * complexTypeOfElement, while references end the descent as named group references.
 */
#include "Converter/Build/TRXSDParticleBuilder.h"

#include "Converter/Build/TRAttributeUseBuilder.h"
#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Build/TRSimpleTypeBuilder.h"
#include "Converter/Pattern/TRNameClasses.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRNameClassSplitter.h"
#include "Converter/XSD/TRWildcardBuilder.h"
#include "Converter/XSD/TRXSDModel.h"

// Chooses the content kind from what the child pattern may contain. Elements lead to complex
// content, data alone to simple content, and text alone to a string if there are no attributes.
// The tests depend on their order, since later ones rely on the particle and the mixed flag set
// before.
TRComplexTypePtr TRXSDParticleBuilder::complexTypeOfElement(TRElementPattern& pattern)
{
    TRPattern& child = *pattern.child();
    const TRChildTypePtr childType = m_builder.childType(child);
    const TRSourceLocationPtr& location = pattern.sourceLocation();
    TRAttributeUsePtr uses = TRAttributeGroupEmpty();
    if (childType->containsChildType(*TRChildTypeAttribute()))
        uses = child.accept(m_builder.attributeUseBuilder());
    bool mixed = false;
    TRXSDParticlePtr particle;
    if (childType->containsChildType(*TRChildTypeElement())) {
        // Simple types cannot stand beside child elements, so data next to elements is loosened to
        // mixed character content.
        mixed = childType->containsChildType(*TRChildTypeData());
        particle = child.accept(*this);
    }
    if (childType->containsChildType(*TRChildTypeText()))
        mixed = true;

    // Plain text without attributes becomes simple string content. Text with attributes does not
    // match here and ends in the last return as mixed content without a particle.
    if (!particle && mixed && TRXSDEqual(uses, TRAttributeGroupEmpty()))
        return TRComplexTypeSimpleContent::complexTypeSimpleContentWithAttributeUsesSimpleType(
            uses, TRBasicBuilder::stringTypeWithLocation(location));
    // Reached with data but neither text nor elements. An integer or nothing becomes a union of
    // the integer type and the empty type, because the simple type builder leaves the empty case
    // out.
    if (childType->containsChildType(*TRChildTypeData()) && !mixed && !particle) {
        TRSimpleTypePtr type = child.accept(m_builder.simpleTypeBuilder());
        if (childType->containsChildType(*TRChildTypeEmpty()))
            type = TRBasicBuilder::unionWithEmptySimpleTypeLocation(std::move(type), location);
        return TRComplexTypeSimpleContent::complexTypeSimpleContentWithAttributeUsesSimpleType(uses, std::move(type));
    }
    if (childType->isEqual(*TRChildTypeNotAllowed()))
        return TRComplexTypeNotAllowedContent::complexTypeNotAllowedContent();
    // The particle may be null here: an element with attributes only gets its uses, no particle
    // and no mixed content.
    return TRComplexTypeComplexContent::complexTypeComplexContentWithAttributeUsesParticleMixed(uses, particle, mixed);
}

TRXSDParticlePtr TRXSDParticleBuilder::visitElement(TRElementPattern& pattern)
{
    // Built once and shared by all names, so an element pattern that allows the names a and b
    // gives two elements with the same complex type.
    const TRComplexTypePtr complexType = complexTypeOfElement(pattern);
    TRNameClass& nameClass = *pattern.nameClass();
    const auto names = TRNameClassSplitter::splitNameClass(nameClass);
    // One wildcard of the name class can split into several, and each becomes a particle of its
    // own beside the plain names.
    const auto wildcards = TRBasicBuilder::splitElementWildcard(
        TRWildcardBuilder::wildcardWithNameClassInheritedNamespace(nameClass, m_builder.inheritedNamespace()));
    const TRAnnotationPtr annotation = TRBasicBuilder::annotationWithAnnotated(pattern);
    // Keeps the annotation in one place: on the only particle, or on the choice around them. Two
    // names and one wildcard make 3 particles, so the choice carries it.
    const TRAnnotationPtr elementAnnotation = names.size() + wildcards.size() == 1 ? annotation : nullptr;
    const TRSourceLocationPtr& location = pattern.sourceLocation();

    TRXSDParticleList particles;
    for (const auto& name : names)
        particles.push_back(TRElement::elementWithLocationAnnotationNameComplexType(
            location, elementAnnotation, m_builder.nameWithNameNameClass(*name), complexType));
    for (const auto& wildcard : wildcards)
        particles.push_back(
            TRWildcardElement::wildcardElementWithLocationAnnotationWildcard(location, elementAnnotation, wildcard));
    if (particles.size() == 1)
        return particles.front();
    return TRXSDParticleChoice::particleChoiceWithLocationAnnotationChildren(location, annotation, std::move(particles));
}

// Wraps the child's particle in the given range. The wrapper takes the annotation of the repeating
// pattern, while the child keeps its own.
TRXSDParticlePtr TRXSDParticleBuilder::repeatOf(TRUnaryPattern& pattern, const TROccurs& occurs)
{
    return TRXSDParticleRepeat::particleRepeatWithLocationAnnotationChildOccurs(
        pattern.sourceLocation(), TRBasicBuilder::annotationWithAnnotated(pattern), pattern.child()->accept(*this),
        occurs);
}

TRXSDParticlePtr TRXSDParticleBuilder::visitOneOrMore(TROneOrMorePattern& pattern)
{
    return repeatOf(pattern, TROccursOneOrMore);
}

TRXSDParticlePtr TRXSDParticleBuilder::visitZeroOrMore(TRZeroOrMorePattern& pattern)
{
    return repeatOf(pattern, TROccursZeroOrMore);
}

TRXSDParticlePtr TRXSDParticleBuilder::visitOptional(TROptionalPattern& pattern)
{
    return repeatOf(pattern, TROccursOptional);
}

TRXSDParticlePtr TRXSDParticleBuilder::visitChoice(TRChoicePattern& pattern)
{
    TRXSDParticleList particles;
    bool optional = false;
    for (const TRPatternPtr& alternative : pattern.children()) {
        const TRChildTypePtr childType = m_builder.childType(*alternative);
        // An alternative without elements, such as text or empty, can be satisfied with no element
        // present, so the whole choice becomes optional. A not-allowed alternative can never match
        // and must not have that effect.
        if (childType->containsChildType(*TRChildTypeElement()))
            particles.push_back(alternative->accept(*this));
        else if (!childType->isEqual(*TRChildTypeNotAllowed()))
            optional = true;
    }
    const TRAnnotationPtr annotation = TRBasicBuilder::annotationWithAnnotated(pattern);
    const TRSourceLocationPtr& location = pattern.sourceLocation();
    // A lone alternative needs no choice around it, unless the pattern's annotation needs a
    // particle to hold it.
    TRXSDParticlePtr result = particles.size() == 1 && !annotation
        ? particles.front()
        : TRXSDParticleChoice::particleChoiceWithLocationAnnotationChildren(location, annotation, std::move(particles));
    if (!optional)
        return result;
    // For elements a or b or empty, the choice of a and b is wrapped in a repeat of zero or one.
    // The wrapper gets no annotation because the choice inside already has it.
    return TRXSDParticleRepeat::particleRepeatWithLocationAnnotationChildOccurs(location, nullptr, std::move(result),
                                                                                TROccursOptional);
}

// Collects particles in pattern order from the children that hold elements. Attributes, data and
// text among the children are handled by complexTypeOfElement, so leaving them out here does not
// lose them.
TRXSDParticleList TRXSDParticleBuilder::childrenForCompositePattern(TRCompositePattern& pattern)
{
    TRXSDParticleList particles;
    for (const TRPatternPtr& child : pattern.children()) {
        if (m_builder.childType(*child)->containsChildType(*TRChildTypeElement()))
            particles.push_back(child->accept(*this));
    }
    return particles;
}

// Members of a group must appear in order, hence a sequence. With one attribute and one element
// only the element remains, and it is returned without a wrapper if there is no annotation to
// keep.
TRXSDParticlePtr TRXSDParticleBuilder::visitGroup(TRGroupPattern& pattern)
{
    TRXSDParticleList particles = childrenForCompositePattern(pattern);
    const TRAnnotationPtr annotation = TRBasicBuilder::annotationWithAnnotated(pattern);
    if (particles.size() == 1 && !annotation)
        return particles.front();
    return TRXSDParticleSequence::particleSequenceWithLocationAnnotationChildren(pattern.sourceLocation(), annotation,
                                                                                 std::move(particles));
}

// Works like visitGroup, but the members may come in any order, so several particles are joined by
// an all particle instead of a sequence.
TRXSDParticlePtr TRXSDParticleBuilder::visitInterleave(TRInterleavePattern& pattern)
{
    TRXSDParticleList particles = childrenForCompositePattern(pattern);
    const TRAnnotationPtr annotation = TRBasicBuilder::annotationWithAnnotated(pattern);
    if (particles.size() == 1 && !annotation)
        return particles.front();
    return TRXSDParticleAll::particleAllWithLocationAnnotationChildren(pattern.sourceLocation(), annotation,
                                                                       std::move(particles));
}

TRXSDParticlePtr TRXSDParticleBuilder::visitMixed(TRMixedPattern& pattern)
{
    // The particle says nothing about character content; complexTypeOfElement sets the mixed flag
    // from the child type.
    return pattern.child()->accept(*this);
}

TRXSDParticlePtr TRXSDParticleBuilder::visitRef(TRRefPattern& pattern)
{
    // The body is not expanded, so a recursive definition ends here with its name.
    return TRGroupRef::groupRefWithLocationAnnotationName(
        pattern.sourceLocation(), TRBasicBuilder::annotationWithAnnotated(pattern), pattern.name());
}
