/*
 * Walks a content model and writes it as it goes, one particle at a time. A repeat writes nothing
 * and only changes the pending range; the other visits choose a start method, add their attributes
 * and content, and finish with endWrapper. The start methods read the context, open the tags and
 * use up both pieces of state, so that children begin inside a model group with a range of one.
 * The boolean they return has to reach the matching endWrapper, or the tags no longer balance.
 */
#include "Converter/SchemaOutput/TRXSDParticleOutput.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/SchemaOutput/TRComplexTypeOutput.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"

// ---- Wrappers and occurrences

void TRXSDParticleOutput::outputOccurAttributes()
{
    TRXMLWriter& writer = m_basicOutput.writer();
    // One is the XML Schema default for both attributes, so only other values are written. The
    // start tag must still be open.
    if (m_occurs.min() != 1)
        writer.attributeWithNameValue(QStringLiteral("minOccurs"), QString::number(m_occurs.min()));
    if (m_occurs.max() != 1) {
        writer.attributeWithNameValue(QStringLiteral("maxOccurs"),
                                      m_occurs.isUnbounded() ? QStringLiteral("unbounded")
                                                             : QString::number(m_occurs.max()));
    }
    // Cleared as soon as it is written, so that the range of a group is not applied again to its
    // first child.
    m_occurs = TROccursOne;
}

bool TRXSDParticleOutput::startWrapperAndElement(bool needsWrapper, const QString& localName)
{
    // The callers work out needsWrapper from the old context before this call, so resetting it
    // here is in time for the particle's children and too late to affect the decision.
    m_context = InModelGroup;
    if (needsWrapper)
        m_basicOutput.writer().startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("sequence")));
    m_basicOutput.writer().startElementWithName(m_basicOutput.xsNameForName(localName));
    // The range goes on the particle itself, never on the wrapping xs:sequence, which stays
    // one-to-one.
    outputOccurAttributes();
    return needsWrapper;
}

bool TRXSDParticleOutput::startWrapperForElement()
{
    return startWrapperAndElement(m_context != InModelGroup, QStringLiteral("element"));
}

bool TRXSDParticleOutput::startWrapperForAny()
{
    return startWrapperAndElement(m_context != InModelGroup, QStringLiteral("any"));
}

bool TRXSDParticleOutput::startWrapperForGroupRef()
{
    // An xs:group reference may be the direct content of an xs:complexType, so unlike an element
    // or a wildcard it needs the wrapper only in a group definition.
    return startWrapperAndElement(m_context == InGroupDefinition, QStringLiteral("group"));
}

bool TRXSDParticleOutput::startWrapperForGroup(const QString& localName)
{
    // The model group directly inside an xs:group definition cannot carry minOccurs or maxOccurs.
    // An optional choice there becomes a plain xs:sequence around an xs:choice with minOccurs 0.
    return startWrapperAndElement(m_context == InGroupDefinition && m_occurs != TROccursOne, localName);
}

void TRXSDParticleOutput::endWrapper(bool wrapped)
{
    m_basicOutput.writer().endElement();
    if (wrapped)
        m_basicOutput.writer().endElement();
}

void TRXSDParticleOutput::outputParticles(const TRXSDParticleList& particles)
{
    for (const TRXSDParticlePtr& particle : particles)
        particle->accept(*this);
}

// ---- Particles

TRVoidValue TRXSDParticleOutput::visitRepeat(const TRXSDParticleRepeat& repeat)
{
    // Nested repeats are folded into one range, which waits in m_occurs for the next particle that
    // opens a tag. The context is left alone, so the child still makes the wrapper decision.
    m_occurs = TROccurs::multiplyAnd(m_occurs, repeat.occurs());
    return repeat.child()->accept(*this);
}

TRVoidValue TRXSDParticleOutput::visitModelGroup(const TRXSDParticleGroup& group, const QString& localName)
{
    // The start call has to come before the children are visited: it clears the range and context
    // that they would otherwise inherit.
    const bool wrapped = startWrapperForGroup(localName);
    m_basicOutput.outputAnnotationWithAnnotated(&group);
    outputParticles(group.children());
    endWrapper(wrapped);
    return TRVoidValueSingleton;
}

TRVoidValue TRXSDParticleOutput::visitSequence(const TRXSDParticleSequence& sequence)
{
    return visitModelGroup(sequence, QStringLiteral("sequence"));
}

TRVoidValue TRXSDParticleOutput::visitChoice(const TRXSDParticleChoice& choice)
{
    return visitModelGroup(choice, QStringLiteral("choice"));
}

TRVoidValue TRXSDParticleOutput::visitAll(const TRXSDParticleAll& all)
{
    return visitModelGroup(all, QStringLiteral("all"));
}

TRVoidValue TRXSDParticleOutput::visitElement(const TRElement& element)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    TRNamespaceManager& namespaces = m_basicOutput.namespaceManager();
    const TRName& name = element.name();
    bool wrapped = false;
    // A global element is referenced by name, a local one of a foreign namespace through its proxy
    // group, and only the remaining ones are declared in place. The order matters, because a
    // global element is referenced directly whatever its namespace.
    if (namespaces.isGlobalElement(element)) {
        wrapped = startWrapperForElement();
        writer.attributeWithNameValue(QStringLiteral("ref"), m_basicOutput.qualifyName(name));
    } else if (!m_basicOutput.namespaceIsLocal(name.namespaceURI())) {
        // Declared in the document of its own namespace, inside a group of its proxy name.
        wrapped = startWrapperForGroupRef();
        // Has to be the name TRMovedStructureOutput gives the xs:group it writes for this element;
        // both take it from proxyNameForStructure.
        const QString proxy = namespaces.proxyNameForStructure(TRXSDShared(element));
        writer.attributeWithNameValue(QStringLiteral("ref"),
                                      m_basicOutput.qualifyNameWithNamespaceLocalName(name.namespaceURI(), proxy));
    } else {
        wrapped = startWrapperForElement();
        writer.attributeWithNameValue(QStringLiteral("name"), name.localName());
        // Written only when the element's namespace differs from the target namespace, for example
        // an element in no namespace inside a schema that has one.
        if (name.namespaceURI() != m_basicOutput.targetNamespace())
            writer.attributeWithNameValue(QStringLiteral("form"), QStringLiteral("unqualified"));
        if (element.complexType()) {
            // The parent has to be set before the type is visited. The element's annotation is
            // written here only in the branch without a complex type.
            m_basicOutput.complexTypeOutput().setParent(&element);
            element.complexType()->accept(m_basicOutput.complexTypeOutput());
        } else {
            m_basicOutput.outputAnnotationWithAnnotated(&element);
        }
    }
    endWrapper(wrapped);
    return TRVoidValueSingleton;
}

TRVoidValue TRXSDParticleOutput::visitWildcardElement(const TRWildcardElement& wildcardElement)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    const TRWildcard& wildcard = *wildcardElement.wildcard();
    const std::optional<QString> other = TRNamespaceManager::otherNamespaceForWildcard(wildcard);
    // In XML Schema "##other" is relative to the target namespace of the document it stands in, so
    // it can be written in place only when the excluded namespace is this document's own.
    if (other && *other != m_basicOutput.targetNamespace()) {
        // "##other" of another namespace: the group its document defines around the wildcard.
        const bool wrapped = startWrapperForGroupRef();
        const QString groupName = m_basicOutput.namespaceManager().otherElementNameForNamespace(*other);
        writer.attributeWithNameValue(QStringLiteral("ref"),
                                      m_basicOutput.qualifyNameWithNamespaceLocalName(*other, groupName));
        endWrapper(wrapped);
        return TRVoidValueSingleton;
    }
    const bool wrapped = startWrapperForAny();
    m_basicOutput.namespaceAttributeForWildcard(wildcard);
    writer.attributeWithNameValue(QStringLiteral("processContents"), m_basicOutput.options().anyProcessContents());
    m_basicOutput.outputAnnotationWithAnnotated(&wildcardElement);
    endWrapper(wrapped);
    return TRVoidValueSingleton;
}

TRVoidValue TRXSDParticleOutput::visitGroupRef(const TRGroupRef& groupRef)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    // The lookup may find no definition; the reference is then written as a plain xs:group
    // reference.
    const auto definition = m_basicOutput.schema().groupForName(groupRef.name());
    const std::optional<TRName> elementName =
        definition ? m_basicOutput.namespaceManager().elementNameForGroupRef(*definition) : std::nullopt;
    bool wrapped = false;
    // A group that is represented by an element is referenced as that element. The wrapper changes
    // with it: directly in a complex type the element needs an xs:sequence, the group reference
    // does not.
    if (elementName) {
        wrapped = startWrapperForElement();
        writer.attributeWithNameValue(QStringLiteral("ref"), m_basicOutput.qualifyName(*elementName));
    } else {
        wrapped = startWrapperForGroupRef();
        writer.attributeWithNameValue(QStringLiteral("ref"),
                                      m_basicOutput.qualifyRefWithSchemaURILocalName(
                                          m_basicOutput.schemaURIForGroupName(groupRef.name()), groupRef.name()));
    }
    m_basicOutput.outputAnnotationWithAnnotated(&groupRef);
    endWrapper(wrapped);
    return TRVoidValueSingleton;
}
