/*
 * Descends through a schema model for the side effects of a subclass's overrides: a visit calls
 * accept on its node's parts, and accept comes back into the walker's visit for that kind of part.
 * No answers are collected, so what an analysis finds has to live in the subclass's own members.
 * Parts that may be absent are tested first; repeat children, list item types, optional
 * attributes' attributes and group members must be present.
 */
#include "Converter/XSD/TRXSDSchemaWalker.h"

#include "Converter/XSD/TRXSDSchema.h"

TRVoidValue TRXSDSchemaWalker::visitElement(const TRElement& element)
{
    return element.complexType() ? element.complexType()->accept(*this) : TRVoidValueSingleton;
}

TRVoidValue TRXSDSchemaWalker::visitRepeat(const TRXSDParticleRepeat& repeat)
{
    return repeat.child()->accept(*this);
}

TRVoidValue TRXSDSchemaWalker::visitGroup(const TRXSDParticleGroup& group)
{
    // Children are visited in list order, so an override that writes or numbers things sees them
    // in model order.
    for (const TRXSDParticlePtr& child : group.children())
        child->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRXSDSchemaWalker::visitSequence(const TRXSDParticleSequence& sequence)
{
    return visitGroup(sequence);
}

TRVoidValue TRXSDSchemaWalker::visitChoice(const TRXSDParticleChoice& choice)
{
    return visitGroup(choice);
}

TRVoidValue TRXSDSchemaWalker::visitAll(const TRXSDParticleAll& all)
{
    return visitGroup(all);
}

TRVoidValue TRXSDSchemaWalker::visitUnion(const TRSimpleTypeUnion& simpleTypeUnion)
{
    for (const TRSimpleTypePtr& member : simpleTypeUnion.children())
        member->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRXSDSchemaWalker::visitList(const TRSimpleTypeList& list)
{
    return list.itemType()->accept(*this);
}

void TRXSDSchemaWalker::visitGroupDefinition(TRGroupDefinition& definition)
{
    if (definition.particle())
        definition.particle()->accept(*this);
}

void TRXSDSchemaWalker::visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition)
{
    if (definition.attributeUses())
        definition.attributeUses()->accept(*this);
}

void TRXSDSchemaWalker::visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition)
{
    if (definition.simpleType())
        definition.simpleType()->accept(*this);
}

void TRXSDSchemaWalker::visitRootDeclaration(TRRootDeclaration& declaration)
{
    if (declaration.particle())
        declaration.particle()->accept(*this);
}

void TRXSDSchemaWalker::visitInclude(TRInclude& include)
{
    // The same walker object continues in the included schema, so a subclass's state covers both
    // documents.
    if (const TRXSDSchemaPtr included = include.includedSchema())
        included->accept(*this);
}

TRVoidValue TRXSDSchemaWalker::visitAttribute(const TRAttribute& attribute)
{
    return attribute.type() ? attribute.type()->accept(*this) : TRVoidValueSingleton;
}

TRVoidValue TRXSDSchemaWalker::visitOptionalAttribute(const TROptionalAttribute& optionalAttribute)
{
    return optionalAttribute.attribute()->accept(*this);
}

TRVoidValue TRXSDSchemaWalker::visitAttributeGroup(const TRAttributeGroup& group)
{
    for (const TRAttributeUsePtr& child : group.children())
        child->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRXSDSchemaWalker::visitAttributeUseChoice(const TRAttributeUseChoice& choice)
{
    // Passed on as a plain group: an override of visitAttributeGroup cannot tell a choice from a
    // group by its parameter type.
    return visitAttributeGroup(choice);
}

TRVoidValue TRXSDSchemaWalker::visitComplexContent(const TRComplexTypeComplexContent& content)
{
    // Attributes come before the particle, and their answer is discarded.
    if (content.attributeUses())
        content.attributeUses()->accept(*this);
    return content.particle() ? content.particle()->accept(*this) : TRVoidValueSingleton;
}

TRVoidValue TRXSDSchemaWalker::visitSimpleContent(const TRComplexTypeSimpleContent& content)
{
    // Attributes come first here as well, whereas the transformer handles the simple type first;
    // order-dependent overrides cannot be carried between the two unchanged.
    if (content.attributeUses())
        content.attributeUses()->accept(*this);
    return content.simpleType() ? content.simpleType()->accept(*this) : TRVoidValueSingleton;
}
