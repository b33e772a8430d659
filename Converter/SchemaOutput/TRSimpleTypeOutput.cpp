/*
 * Turns a simple type into either one attribute or a nested xs:simpleType. The wrap methods ask
 * the namer first; a null name leads to outputAnonymousSimpleType, which opens the element and
 * lets the visit methods write the body. Unions and lists call the wrap methods again for their
 * members, so types nest to any depth. Output goes straight to the shared XML writer, so
 * attributes have to come before annotations and child elements, and each start needs its matching
 * end.
 */
#include "Converter/SchemaOutput/TRSimpleTypeOutput.h"

#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/SchemaOutput/TRSimpleTypeNamer.h"
#include "Converter/XSD/TRFacet.h"
#include "Converter/XSD/TRSimpleTypes.h"

namespace {

bool isPattern(const TRFacetPtr& facet)
{
    return facet->name() == QLatin1String("pattern");
}

}  // namespace

void TRSimpleTypeOutput::outputWrapWithSimpleTypeAttributeNameParent(const TRSimpleType& simpleType,
                                                                     const QString& attributeName,
                                                                     const TRXSDAnnotated* parent)
{
    // The test below is for a null name, not an empty one. The name is found before anything is
    // written because it decides the order: an attribute has to precede the parent's annotation,
    // while an anonymous type has to follow it.
    const QString name = simpleType.accept(m_basicOutput.simpleTypeNamer());
    if (!name.isNull()) {
        m_basicOutput.writer().attributeWithNameValue(attributeName, name);
        m_basicOutput.outputAnnotationWithAnnotated(parent);
        return;
    }
    m_basicOutput.outputAnnotationWithAnnotated(parent);
    outputAnonymousSimpleType(simpleType);
}

void TRSimpleTypeOutput::outputWrapWithSimpleTypeParent(const TRSimpleType& simpleType, const TRXSDAnnotated* parent)
{
    outputWrapWithSimpleTypeAttributeNameParent(simpleType, QStringLiteral("type"), parent);
}

void TRSimpleTypeOutput::outputAnonymousSimpleType(const TRSimpleType& simpleType)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("simpleType")));
    // A restriction or reference that carries documentation has no name of its own; its
    // bodies do not write it, so it goes first inside the type.
    if (dynamic_cast<const TRSimpleTypeRestriction*>(&simpleType) || dynamic_cast<const TRSimpleTypeRef*>(&simpleType))
        m_basicOutput.outputAnnotationWithAnnotated(&simpleType);
    // Only restrictions and references get their annotation above; the union and list visits write
    // their own, because it belongs inside xs:union or xs:list after the attributes.
    simpleType.accept(*this);
    writer.endElement();
}

TRVoidValue TRSimpleTypeOutput::visitRestriction(const TRSimpleTypeRestriction& restriction)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    const TRFacetList& facets = restriction.facets();
    // Every pattern after the first is a restriction step of its own around the earlier
    // ones: patterns of one step are alternatives, patterns of nested steps all apply.
    bool seenPattern = false;
    // Opens one restriction and simpleType pair for each pattern after the first. With the facets
    // pattern A, minLength, pattern B, pattern C this opens two pairs; the innermost restriction
    // then takes A and minLength, the pair around it takes B and the outermost takes C.
    for (const TRFacetPtr& facet : facets) {
        if (!isPattern(facet))
            continue;
        if (seenPattern) {
            writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("restriction")));
            writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("simpleType")));
        }
        seenPattern = true;
    }
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("restriction")));
    writer.attributeWithNameValue(QStringLiteral("base"), m_basicOutput.xsNameForName(restriction.name()));
    seenPattern = false;
    // The innermost restriction is the one that names the base, and it takes the first pattern and
    // all facets that are not patterns, in list order.
    for (const TRFacetPtr& facet : facets) {
        if (isPattern(facet)) {
            if (seenPattern)
                continue;
            seenPattern = true;
        }
        outputFacet(*facet);
    }
    writer.endElement();
    seenPattern = false;
    // Closes the pairs from the inside out. For each later pattern the first end closes the nested
    // xs:simpleType, the pattern then lands in the restriction around it, and the second end
    // closes that restriction. This loop must skip the same facets as the opening loop, or the
    // tags no longer balance.
    for (const TRFacetPtr& facet : facets) {
        if (!isPattern(facet))
            continue;
        if (seenPattern) {
            writer.endElement();
            outputFacet(*facet);
            writer.endElement();
        }
        seenPattern = true;
    }
    return TRVoidValueSingleton;
}

void TRSimpleTypeOutput::outputFacet(const TRFacet& facet)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(facet.name()));
    writer.attributeWithNameValue(QStringLiteral("value"), facet.value());
    // A null prefix asks for no declaration, and an empty one for the default namespace. The
    // declaration is left out only if the top level binds the namespace to this very prefix: a
    // facet using p for a namespace declared there as q still gets xmlns:p, since its value is
    // written unchanged.
    if (!facet.prefix().isNull()) {
        const std::optional<QString> declared = m_basicOutput.topLevelPrefixForNamespace(facet.ns());
        if (!declared || *declared != facet.prefix()) {
            writer.attributeWithNameValue(facet.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                                   : QStringLiteral("xmlns:%1").arg(facet.prefix()),
                                          facet.ns());
        }
    }
    m_basicOutput.outputAnnotationWithAnnotated(&facet);
    writer.endElement();
}

TRVoidValue TRSimpleTypeOutput::visitRef(const TRSimpleTypeRef& ref)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("restriction")));
    // Asks for the qualified name directly, because going through accept would give null for an
    // annotated reference, which is one of the cases that leads here.
    writer.attributeWithNameValue(QStringLiteral("base"), m_basicOutput.simpleTypeNamer().qualifiedNameForRef(ref));
    writer.endElement();
    return TRVoidValueSingleton;
}

TRVoidValue TRSimpleTypeOutput::visitUnion(const TRSimpleTypeUnion& simpleTypeUnion)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("union")));
    QStringList memberTypes;
    std::vector<const TRSimpleType*> anonymous;
    // Members are sorted before anything more is written, since memberTypes is an attribute and
    // has to precede the annotation and the anonymous members. A union of a named type, an
    // anonymous one and another named one becomes two names in memberTypes followed by one nested
    // xs:simpleType.
    for (const TRSimpleTypePtr& member : simpleTypeUnion.children()) {
        const QString name = member->accept(m_basicOutput.simpleTypeNamer());
        if (name.isNull())
            anonymous.push_back(member.get());
        else
            memberTypes.append(name);
    }
    if (!memberTypes.isEmpty())
        writer.attributeWithNameValue(QStringLiteral("memberTypes"), memberTypes.join(QLatin1Char(' ')));
    m_basicOutput.outputAnnotationWithAnnotated(&simpleTypeUnion);
    // The namer gave null for these members, so the call takes the anonymous path and writes no
    // type attribute. The null parent keeps the union's annotation from being repeated.
    for (const TRSimpleType* member : anonymous)
        outputWrapWithSimpleTypeParent(*member, nullptr);
    writer.endElement();
    return TRVoidValueSingleton;
}

void TRSimpleTypeOutput::outputLengthFacet(const QString& name, qint64 value)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(name));
    writer.attributeWithNameValue(QStringLiteral("value"), QString::number(value));
    writer.endElement();
}

TRVoidValue TRSimpleTypeOutput::visitList(const TRSimpleTypeList& list)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    const TROccurs& occurs = list.occurs();
    // A bare xs:list already accepts zero or more items; any other range needs a restriction
    // around an anonymous list type, because length facets cannot stand on the list itself.
    const bool restricted = occurs != TROccursZeroOrMore;
    if (restricted) {
        writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("restriction")));
        writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("simpleType")));
    }
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("list")));
    // The list is passed as the parent so that its annotation lands after the itemType attribute
    // but before an anonymous item type.
    if (list.itemType())
        outputWrapWithSimpleTypeAttributeNameParent(*list.itemType(), QStringLiteral("itemType"), &list);
    else
        m_basicOutput.outputAnnotationWithAnnotated(&list);
    writer.endElement();
    if (!restricted)
        return TRVoidValueSingleton;
    // Closes the inner xs:simpleType, so that the length facets become children of the outer
    // restriction.
    writer.endElement();
    // Bounds that say nothing are left out: 3 to 3 gives length 3, 2 to 5 gives minLength 2 and
    // maxLength 5, 0 to 1 gives only maxLength 1, and 1 to unbounded gives only minLength 1.
    if (occurs.min() == occurs.max()) {
        outputLengthFacet(QStringLiteral("length"), occurs.min());
    } else {
        if (occurs.min() != 0)
            outputLengthFacet(QStringLiteral("minLength"), occurs.min());
        if (!occurs.isUnbounded())
            outputLengthFacet(QStringLiteral("maxLength"), occurs.max());
    }
    writer.endElement();
    return TRVoidValueSingleton;
}
