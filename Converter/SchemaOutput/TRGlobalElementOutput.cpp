/*
 * Searches particles for elements to declare globally, acting as visitor of both particles and
 * complex types: an element passes its type to this object, and complex content passes its
 * particle back. The shared set of names prevents a second declaration but does not stop the
 * descent.
 */
#include "Converter/SchemaOutput/TRGlobalElementOutput.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/XSD/TRXSDModel.h"

TRVoidValue TRGlobalElementOutput::visitElement(const TRElement& element)
{
    const TRName& name = element.name();
    if (name.namespaceURI() == m_basicOutput.targetNamespace() && !m_basicOutput.globalElementsDefined().contains(name)
        && m_basicOutput.namespaceManager().isGlobalElement(element)) {
        // Recorded before the content is walked, so a nested element of the same name is not
        // declared again.
        m_basicOutput.globalElementsDefined().insert(name);
        TRXMLWriter& writer = m_basicOutput.writer();
        writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("element")));
        writer.attributeWithNameValue(QStringLiteral("name"), name.localName());
        m_basicOutput.outputComplexTypeWithNameComplexTypeParent(name, element.complexType(), &element);
        writer.endElement();
    }
    // Runs after the end tag, and also for elements not declared above, because a local element
    // can hold global ones. A global a holding a global b yields two sibling declarations, a then
    // b.
    if (element.complexType())
        element.complexType()->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRGlobalElementOutput::visitRepeat(const TRXSDParticleRepeat& repeat)
{
    return repeat.child()->accept(*this);
}

TRVoidValue TRGlobalElementOutput::visitSequence(const TRXSDParticleSequence& sequence)
{
    return visitList(sequence.children());
}

TRVoidValue TRGlobalElementOutput::visitChoice(const TRXSDParticleChoice& choice)
{
    return visitList(choice.children());
}

TRVoidValue TRGlobalElementOutput::visitAll(const TRXSDParticleAll& all)
{
    return visitList(all.children());
}

TRVoidValue TRGlobalElementOutput::visitList(const TRXSDParticleList& particles)
{
    // Order matters: of several global elements sharing a name, the first one reached supplies the
    // declaration.
    for (const TRXSDParticlePtr& particle : particles)
        particle->accept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRGlobalElementOutput::visitComplexContent(const TRComplexTypeComplexContent& content)
{
    if (content.particle())
        content.particle()->accept(*this);
    return TRVoidValueSingleton;
}
