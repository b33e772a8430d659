/*
 * Writes the top-level items of one schema document, choosing for each definition the XML Schema
 * construct that can express it. A group may become a complex type, an abstract head element, a
 * named type shared by a choice of elements, or a plain xs:group; the selectors and the namespace
 * manager in m_basicOutput decide which. After a group or attribute group is closed, its content
 * is walked again by the global writers, since global declarations cannot be nested inside it.
 * Global elements already declared are recorded in a set shared through m_basicOutput.
 */
#include "Converter/SchemaOutput/TRXSDSchemaOutput.h"

#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/Output/TRXMLWriter.h"
#include "Converter/SchemaOutput/TRBasicOutput.h"
#include "Converter/SchemaOutput/TRGlobalAttributeOutput.h"
#include "Converter/SchemaOutput/TRGlobalElementOutput.h"
#include "Converter/SchemaOutput/TRSimpleTypeNamer.h"
#include "Converter/SchemaOutput/TRSimpleTypeOutput.h"
#include "Converter/SchemaOutput/TRXSDParticleOutput.h"
#include "Converter/Selection/TRAbstractElementTypeSelector.h"
#include "Converter/Selection/TRComplexTypeSelector.h"
#include "Converter/XSD/TRXSDModel.h"

namespace {

bool hasNoAttributeUses(const TRAttributeUsePtr& attributeUses)
{
    // A null pointer answers false: only a use that is present and equal to the empty attribute
    // group counts as having none.
    return attributeUses && attributeUses->isEqual(*TRAttributeGroupEmpty());
}

}  // namespace

// ---- Group definitions

void TRXSDSchemaOutput::visitGroupDefinition(TRGroupDefinition& definition)
{
    // The selector decides first whether the group becomes a complex type; only when the result is
    // not complex content do the plain forms get a turn.
    const TRComplexTypePtr complexType = m_basicOutput.complexTypeSelector().createComplexTypeForGroupNamespaceManager(
        definition.name(), m_basicOutput.namespaceManager());
    const auto* content = dynamic_cast<const TRComplexTypeComplexContent*>(complexType.get());
    if (content) {
        // The head element, when there is one, carries the group's documentation.
        const bool headWritten = tryAbstractElementForGroupDefinition(definition);
        // The output method takes an extension, so any other complex content is first converted to
        // one.
        auto extension = std::dynamic_pointer_cast<const TRComplexTypeComplexContentExtension>(complexType);
        if (!extension)
            extension =
                TRComplexTypeComplexContentExtension::complexTypeComplexContentExtensionWithComplexTypeComplexContent(
                    *content);
        // The parent supplies the annotation, so it is null once the head element has been written
        // with it; otherwise the documentation would appear twice.
        m_basicOutput.outputComplexTypeComplexContentNameParent(*extension, definition.name(),
                                                                headWritten ? nullptr : &definition);
    } else {
        outputPlainGroupForms(definition);
    }
    // Runs whichever form was written, even when the group itself was omitted, because global
    // elements declared within the particle still have to be reached.
    if (definition.particle())
        definition.particle()->accept(m_basicOutput.globalElementOutput());
}

// Tries the possible forms from the most specific to the plain xs:group. The answer is false only
// for an omitted group, for which nothing is written.
bool TRXSDSchemaOutput::outputPlainGroupForms(const TRGroupDefinition& definition)
{
    if (m_basicOutput.namespaceManager().isGroupDefinitionOmitted(definition))
        return false;
    // Both attempts write nothing when they answer false, so falling through to the next form
    // leaves no partial output. The abstract element is tried first and wins when both would
    // apply.
    if (tryAbstractElementForGroupDefinition(definition) || tryElementChoiceSameTypeForGroupDefinition(definition))
        return true;
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("group")));
    writer.attributeWithNameValue(QStringLiteral("name"), definition.name());
    m_basicOutput.outputAnnotationWithAnnotated(&definition);
    if (definition.particle()) {
        // The context applies to the next particle only, so it is set right before the single
        // particle of the group is handed over.
        m_basicOutput.particleOutput().setContext(TRXSDParticleOutput::InGroupDefinition);
        definition.particle()->accept(m_basicOutput.particleOutput());
    }
    writer.endElement();
    return true;
}

bool TRXSDSchemaOutput::tryAbstractElementForGroupDefinition(const TRGroupDefinition& definition)
{
    // The namespace manager answers a name only for a group that is to be written as an abstract
    // head element; without one the method returns before any output.
    const std::optional<TRName> head =
        m_basicOutput.namespaceManager().abstractElementNameForGroupDefinition(definition);
    if (!head)
        return false;
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("element")));
    writer.attributeWithNameValue(QStringLiteral("name"), head->localName());
    writer.attributeWithNameValue(QStringLiteral("abstract"), QStringLiteral("true"));
    // abstract="true" is already written: a head whose type is not-allowed content must not
    // get it a second time.
    m_basicOutput.outputComplexTypeWithNameComplexTypeParent(
        *head, m_basicOutput.abstractElementTypeSelector().abstractElementTypeForName(*head), &definition, true);
    writer.endElement();
    return true;
}

// ---- The choice of elements of one type

TRComplexTypePtr TRXSDSchemaOutput::namedTypeForChoiceType(const TRComplexTypePtr& type)
{
    // Answers the extension to write as a named type, or null when a new name would bring nothing.
    // Null makes the caller give up on the shared type and write an ordinary group.
    TRComplexTypeSelector& selector = m_basicOutput.complexTypeSelector();
    if (const auto* complexContent = dynamic_cast<const TRComplexTypeComplexContent*>(type.get())) {
        auto extension = selector.transformComplexContent(*complexContent);
        // Exactly a named complex type already: nothing to name.
        if (!extension->base().isEmpty() && !extension->particle() && !extension->mixed()
            && hasNoAttributeUses(extension->attributeUses()))
            return nullptr;
        return extension;
    }
    if (const auto* simpleContent = dynamic_cast<const TRComplexTypeSimpleContent*>(type.get())) {
        auto extension = selector.transformSimpleContent(*simpleContent);
        // Without attributes, simple content is already nameable if it has a named base or a
        // simple type for which the namer finds a name. A plain built-in type therefore gives
        // null, while the same type with an attribute gives an extension.
        if (hasNoAttributeUses(extension->attributeUses())) {
            if (!extension->base().isEmpty())
                return nullptr;
            if (extension->simpleType() && !extension->simpleType()->accept(m_basicOutput.simpleTypeNamer()).isNull())
                return nullptr;
        }
        return extension;
    }
    // Content that is neither complex nor simple content gets no shared type.
    return nullptr;
}

// Writes a choice such as a or b, both with an equal type that has no name of its own, as one
// complex type named after the group g, then an xs:group g whose members a and b refer to that
// type. All tests come before the first output, so a false answer leaves the writer untouched.
bool TRXSDSchemaOutput::tryElementChoiceSameTypeForGroupDefinition(const TRGroupDefinition& definition)
{
    const auto* choice = dynamic_cast<const TRXSDParticleChoice*>(definition.particle().get());
    // With fewer than two members there is nothing to share.
    if (!choice || choice->children().size() < 2)
        return false;
    std::vector<const TRElement*> members;
    TRComplexTypePtr sharedType;
    for (const TRXSDParticlePtr& child : choice->children()) {
        const auto* element = dynamic_cast<const TRElement*>(child.get());
        // One member that is not directly an element disqualifies the whole choice, for example a
        // repeat or a nested group, as does an element of another namespace or without a complex
        // type.
        if (!element || element->name().namespaceURI() != m_basicOutput.targetNamespace() || !element->complexType())
            return false;
        // The first member supplies the type, and the others are compared with it by content, so
        // separately built but equal types still count as shared.
        if (!sharedType)
            sharedType = element->complexType();
        else if (!element->complexType()->isEqual(*sharedType))
            return false;
        members.push_back(element);
    }
    const TRComplexTypePtr named = namedTypeForChoiceType(sharedType);
    if (!named)
        return false;

    // The type and the group can both carry this name because XML Schema keeps types and groups in
    // separate symbol spaces.
    const QString& name = definition.name();
    // namedTypeForChoiceType returns only the two extension kinds, which the reference cast below
    // relies on: another kind would throw std::bad_cast. The null parent leaves the documentation
    // to the xs:group.
    if (const auto* complexContent = dynamic_cast<const TRComplexTypeComplexContentExtension*>(named.get()))
        m_basicOutput.outputComplexTypeComplexContentNameParent(*complexContent, name, nullptr);
    else
        m_basicOutput.outputComplexTypeSimpleContentNameParent(
            dynamic_cast<const TRComplexTypeSimpleContentExtension&>(*named), name, nullptr);

    const QString typeName = m_basicOutput.qualifyNameWithNamespaceLocalName(m_basicOutput.targetNamespace(), name);
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("group")));
    writer.attributeWithNameValue(QStringLiteral("name"), name);
    m_basicOutput.outputAnnotationWithAnnotated(&definition);
    // Written directly and not through the particle writer, so its pending range and context play
    // no part here.
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("choice")));
    for (const TRElement* element : members)
        outputChoiceMember(*element, typeName);
    writer.endElement();
    writer.endElement();
    // Starts only after the choice and the group are closed, because global declarations have to
    // be direct children of the schema element.
    for (const TRElement* element : members)
        outputGlobalChoiceMember(*element, typeName);
    return true;
}

void TRXSDSchemaOutput::outputChoiceMember(const TRElement& element, const QString& typeName)
{
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("element")));
    // A reference cannot carry a type, and its annotation goes with the global declaration in
    // outputGlobalChoiceMember; a local member holds both itself.
    if (m_basicOutput.namespaceManager().isGlobalElement(element)) {
        writer.attributeWithNameValue(QStringLiteral("ref"), m_basicOutput.qualifyName(element.name()));
    } else {
        writer.attributeWithNameValue(QStringLiteral("name"), element.name().localName());
        writer.attributeWithNameValue(QStringLiteral("type"), typeName);
        m_basicOutput.outputAnnotationWithAnnotated(&element);
    }
    writer.endElement();
}

void TRXSDSchemaOutput::outputGlobalChoiceMember(const TRElement& element, const QString& typeName)
{
    // Skips local members, which are complete inside the choice, and names already declared, since
    // a second global element of the same name would be invalid.
    if (!m_basicOutput.namespaceManager().isGlobalElement(element)
        || m_basicOutput.globalElementsDefined().contains(element.name()))
        return;
    // Recorded in the shared set because visitGroupDefinition next sends the same particle through
    // the global element writer.
    m_basicOutput.globalElementsDefined().insert(element.name());
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("element")));
    writer.attributeWithNameValue(QStringLiteral("name"), element.name().localName());
    // A member of a substitution group keeps it here too: this is its only declaration.
    if (!m_basicOutput.outputSubstitutionGroupForNameComplexType(element.name(), element.complexType()))
        writer.attributeWithNameValue(QStringLiteral("type"), typeName);
    // Comes after the substitution or type attributes, which need the start tag still open.
    m_basicOutput.outputAnnotationWithAnnotated(&element);
    writer.endElement();
}

// ---- Other items

void TRXSDSchemaOutput::visitSimpleTypeDefinition(TRSimpleTypeDefinition& definition)
{
    // When the selector answers simple content for this name, the definition is written as a
    // complex type and the method ends there, so the name is not also declared as an
    // xs:simpleType.
    const TRComplexTypePtr complexType =
        m_basicOutput.complexTypeSelector().createComplexTypeForSimpleType(definition.name());
    if (const auto* content = dynamic_cast<const TRComplexTypeSimpleContent*>(complexType.get())) {
        auto extension = std::dynamic_pointer_cast<const TRComplexTypeSimpleContentExtension>(complexType);
        if (!extension)
            extension =
                TRComplexTypeSimpleContentExtension::complexTypeSimpleContentExtensionWithComplexTypeSimpleContent(
                    *content);
        m_basicOutput.outputComplexTypeSimpleContentNameParent(*extension, definition.name(), &definition);
        return;
    }
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("simpleType")));
    writer.attributeWithNameValue(QStringLiteral("name"), definition.name());
    m_basicOutput.outputAnnotationWithAnnotated(&definition);
    // The visit writes only the body of the type, which is why the start tag, name and annotation
    // are written here first.
    if (definition.simpleType())
        definition.simpleType()->accept(m_basicOutput.simpleTypeOutput());
    writer.endElement();
}

void TRXSDSchemaOutput::visitAttributeGroupDefinition(TRAttributeGroupDefinition& definition)
{
    // A name the selector treats as a complex type gets no xs:attributeGroup, and its attributes
    // are not passed to the global attribute writer here.
    if (m_basicOutput.complexTypeSelector().isComplexType(definition.name()))
        return;
    TRXMLWriter& writer = m_basicOutput.writer();
    writer.startElementWithName(m_basicOutput.xsNameForName(QStringLiteral("attributeGroup")));
    writer.attributeWithNameValue(QStringLiteral("name"), definition.name());
    m_basicOutput.outputAnnotationWithAnnotated(&definition);
    if (definition.attributeUses())
        m_basicOutput.outputAttributeUse(*definition.attributeUses());
    writer.endElement();
    // A second pass over the same attributes, made after the group is closed so that global
    // attribute declarations land at the top level.
    if (definition.attributeUses())
        definition.attributeUses()->accept(m_basicOutput.globalAttributeOutput());
}

void TRXSDSchemaOutput::visitRootDeclaration(TRRootDeclaration& declaration)
{
    // The root declaration has no element of its own in the output; its particle is visited only
    // for the global elements it contains.
    if (declaration.particle())
        declaration.particle()->accept(m_basicOutput.globalElementOutput());
}

void TRXSDSchemaOutput::visitComment(TRXSDComment& comment)
{
    m_basicOutput.writer().commentWithString(comment.content());
}
