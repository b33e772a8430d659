/*
 * Reads and changes the fields of libxml2's declaration structs in place. The accessors check
 * kind() before they cast m_node to the matching struct, and for a kind without the value they
 * return null or do nothing. The entity setters also keep etype in step with the identifiers and
 * the content, since etype decides how both are read and written out. New declarations come from
 * XMLDeclarations.
 */
#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLStrings.h"

#include "platform/xml/XMLDeclarations.h"
#include "platform/xml/XMLTree.h"

#include <libxml/entities.h>
#include <libxml/valid.h>

namespace platform {

using detail::XMLDeclarations;
using detail::XMLTree;

namespace {

// Keeps null apart from empty: replaceField clears the field for a null array and stores an empty
// string for an empty one.
QByteArray utf8OrNull(const QString& s)
{
    return s.isNull() ? QByteArray() : s.toUtf8();
}

bool isParameter(const xmlEntity* e)
{
    return e->etype == XML_INTERNAL_PARAMETER_ENTITY || e->etype == XML_EXTERNAL_PARAMETER_ENTITY;
}

// A parameter entity is internal or external as its identifiers say.
void settleParameterKind(xmlEntity* e)
{
    // General and predefined entities keep their kind here, whatever identifiers they have.
    if (isParameter(e))
        e->etype = (e->ExternalID || e->SystemID) ? XML_EXTERNAL_PARAMETER_ENTITY : XML_INTERNAL_PARAMETER_ENTITY;
}

}  // namespace

// The text is parsed into a DTD of its own and its first declaration is unlinked and wrapped. The
// wrapper keeps that DTD as its holder, because the DTD's tables still own the declaration.
XMLRef<XMLDTDNode> XMLDTDNode::DTDNodeWithXMLString(const QString& text)
{
    return XMLDeclarations::declarationWithText(text);
}

// Without content, any type but ANY becomes EMPTY. With content, the type must be ANY, mixed or
// element content, otherwise the result is null. The content is only read, so the caller still
// owns it.
XMLRef<XMLDTDNode> XMLDTDNode::elementDeclarationWithContent(const unsigned char* name, int type,
                                                              const _xmlElementContent* content)
{
    return XMLDeclarations::elementDeclaration(name, type, content);
}

// Null for anything that might read back differently from text, such as the name "a:b:c" or a
// default value holding "&", a quote or a tab. A default value must be given exactly when the
// default kind is none or fixed, and an enumeration exactly for enumerated and notation types.
XMLRef<XMLDTDNode> XMLDTDNode::attributeDeclarationWithDefinition(const unsigned char* elementName,
                                                                   const unsigned char* name, int type,
                                                                   int defaultKind, const unsigned char* defaultValue,
                                                                   const _xmlEnumeration* enumeration)
{
    return XMLDeclarations::attributeDeclaration(elementName, name, type, defaultKind, defaultValue, enumeration);
}

XMLDTDNodeKind XMLDTDNode::DTDKind() const
{
    switch (kind()) {
    case XMLNodeKind::EntityDeclaration:
        switch (static_cast<const xmlEntity*>(m_node)->etype) {
        case XML_INTERNAL_GENERAL_ENTITY:
            return XMLDTDNodeKind::GeneralEntity;
        case XML_EXTERNAL_GENERAL_PARSED_ENTITY:
            return XMLDTDNodeKind::ParsedEntity;
        case XML_EXTERNAL_GENERAL_UNPARSED_ENTITY:
            return XMLDTDNodeKind::UnparsedEntity;
        case XML_INTERNAL_PREDEFINED_ENTITY:
            return XMLDTDNodeKind::PredefinedEntity;
        // Internal and external parameter entities share one kind; isExternal tells them apart.
        default:
            return XMLDTDNodeKind::ParameterEntity;
        }
    case XMLNodeKind::AttributeDeclaration:
        // Relies on both enums listing the attribute types in the same order. CDATAAttribute is 6
        // and XML_ATTRIBUTE_CDATA is 1, so an ID attribute (2) gives 6 + 2 - 1 = 7.
        return XMLDTDNodeKind(quint64(XMLDTDNodeKind::CDATAAttribute) + static_cast<const xmlAttribute*>(m_node)->atype
                              - XML_ATTRIBUTE_CDATA);
    case XMLNodeKind::ElementDeclaration:
        // Here libxml2 counts from 0, so ANY (2) gives 16 + 2 = 18.
        return XMLDTDNodeKind(quint64(XMLDTDNodeKind::UndefinedElement) + static_cast<const xmlElement*>(m_node)->etype);
    default:
        return XMLDTDNodeKind::None;
    }
}

void XMLDTDNode::setDTDKind(XMLDTDNodeKind dtdKind)
{
    const auto k = quint64(dtdKind);
    switch (kind()) {
    case XMLNodeKind::EntityDeclaration: {
        auto* e = static_cast<xmlEntity*>(m_node);
        switch (dtdKind) {
        case XMLDTDNodeKind::GeneralEntity:
            e->etype = XML_INTERNAL_GENERAL_ENTITY;
            break;
        case XMLDTDNodeKind::ParsedEntity:
            e->etype = XML_EXTERNAL_GENERAL_PARSED_ENTITY;
            break;
        case XMLDTDNodeKind::UnparsedEntity:
            e->etype = XML_EXTERNAL_GENERAL_UNPARSED_ENTITY;
            break;
        case XMLDTDNodeKind::ParameterEntity:
            // Set to a parameter kind first, because settleParameterKind ignores other entities;
            // it then makes the entity external if it has an identifier.
            e->etype = XML_INTERNAL_PARAMETER_ENTITY;
            settleParameterKind(e);
            break;
        case XMLDTDNodeKind::PredefinedEntity:
            e->etype = XML_INTERNAL_PREDEFINED_ENTITY;
            break;
        default:
            break;
        }
        break;
    }
    case XMLNodeKind::AttributeDeclaration:
        // The range check keeps kinds of other groups out of the unsigned subtraction.
        // NotationAttribute, 15, becomes 15 - 6 + 1 = 10.
        if (k >= quint64(XMLDTDNodeKind::CDATAAttribute) && k <= quint64(XMLDTDNodeKind::NotationAttribute))
            static_cast<xmlAttribute*>(m_node)->atype =
                xmlAttributeType(k - quint64(XMLDTDNodeKind::CDATAAttribute) + XML_ATTRIBUTE_CDATA);
        break;
    case XMLNodeKind::ElementDeclaration:
        // Only the type changes and the content model stays. contentText ignores the model for
        // EMPTY and ANY, and writes a mixed type without one as "(#PCDATA)".
        if (k >= quint64(XMLDTDNodeKind::UndefinedElement) && k <= quint64(XMLDTDNodeKind::ElementContent))
            static_cast<xmlElement*>(m_node)->etype = xmlElementTypeVal(k - quint64(XMLDTDNodeKind::UndefinedElement));
        break;
    default:
        break;
    }
}

bool XMLDTDNode::isExternal() const
{
    // Judged by the identifiers and not by etype, so a public identifier alone is enough.
    // Attribute and element declarations have neither and are never external.
    return !publicID().isNull() || !systemID().isNull();
}

QString XMLDTDNode::publicID() const
{
    if (kind() == XMLNodeKind::EntityDeclaration)
        return xmlText(static_cast<const xmlEntity*>(m_node)->ExternalID);
    // A notation's node is a bare xmlNode; the identifiers are in the xmlNotation it points to.
    if (kind() == XMLNodeKind::NotationDeclaration)
        return xmlText(XMLDeclarations::notationOf(static_cast<const xmlNode*>(m_node))->PublicID);
    return {};
}

void XMLDTDNode::setPublicID(const QString& publicID)
{
    if (kind() == XMLNodeKind::EntityDeclaration) {
        auto* e = static_cast<xmlEntity*>(m_node);
        XMLDeclarations::replaceField(e->ExternalID, utf8OrNull(publicID));
        // A parameter entity becomes external with its first identifier and internal again when
        // both are gone.
        settleParameterKind(e);
    } else if (kind() == XMLNodeKind::NotationDeclaration) {
        XMLDeclarations::replaceField(XMLDeclarations::notationOf(static_cast<xmlNode*>(m_node))->PublicID,
                                      utf8OrNull(publicID));
    }
}

QString XMLDTDNode::systemID() const
{
    if (kind() == XMLNodeKind::EntityDeclaration)
        return xmlText(static_cast<const xmlEntity*>(m_node)->SystemID);
    if (kind() == XMLNodeKind::NotationDeclaration)
        return xmlText(XMLDeclarations::notationOf(static_cast<const xmlNode*>(m_node))->SystemID);
    return {};
}

void XMLDTDNode::setSystemID(const QString& systemID)
{
    if (kind() == XMLNodeKind::EntityDeclaration) {
        auto* e = static_cast<xmlEntity*>(m_node);
        XMLDeclarations::replaceField(e->SystemID, utf8OrNull(systemID));
        // URI follows the system identifier, so that it does not keep naming the old resource.
        // Each field gets its own copy because each is freed separately.
        XMLDeclarations::replaceField(e->URI, utf8OrNull(systemID));
        settleParameterKind(e);
    } else if (kind() == XMLNodeKind::NotationDeclaration) {
        XMLDeclarations::replaceField(XMLDeclarations::notationOf(static_cast<xmlNode*>(m_node))->SystemID,
                                      utf8OrNull(systemID));
    }
}

QString XMLDTDNode::notationName() const
{
    if (kind() != XMLNodeKind::EntityDeclaration)
        return {};
    auto* e = static_cast<const xmlEntity*>(m_node);
    // For an unparsed entity libxml2 keeps the notation name in content; for other entities
    // content is the replacement text.
    return e->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY ? xmlText(e->content) : QString();
}

void XMLDTDNode::setNotationName(const QString& notationName)
{
    if (kind() != XMLNodeKind::EntityDeclaration)
        return;
    auto* e = static_cast<xmlEntity*>(m_node);
    const bool unparsed = !notationName.isEmpty();
    // Clearing the name of an entity that has none must not go on, as it would free the
    // replacement text.
    if (!unparsed && e->etype != XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)
        return;
    xmlFree(e->content);
    xmlFree(e->orig);
    e->orig = nullptr;
    e->content = unparsed ? xmlStrdup(BAD_CAST notationName.toUtf8().constData()) : nullptr;
    e->length = e->content ? xmlStrlen(e->content) : 0;
    // A name makes any entity unparsed: "gif" gives content "gif" and length 3. Clearing it leaves
    // an external parsed entity without content.
    e->etype = unparsed ? XML_EXTERNAL_GENERAL_UNPARSED_ENTITY : XML_EXTERNAL_GENERAL_PARSED_ENTITY;
}

// The value must not point into this entity's own content, which is freed before the copy is made.
// Null counts as empty, and length is in UTF-8 bytes, not characters.
void XMLDTDNode::setEntityValueUTF8(const unsigned char* value)
{
    if (kind() != XMLNodeKind::EntityDeclaration)
        return;
    auto* e = static_cast<xmlEntity*>(m_node);
    if (e->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)
        return;  // its content is the notation name
    xmlFree(e->content);
    xmlFree(e->orig);
    // The serialiser prefers orig to content, so a literal left here would be written instead of
    // the new value.
    e->orig = nullptr;
    e->content = xmlStrdup(value ? value : BAD_CAST "");
    e->length = xmlStrlen(e->content);
}

QString XMLDTDNode::elementName() const
{
    if (kind() == XMLNodeKind::AttributeDeclaration)
        return xmlText(static_cast<const xmlAttribute*>(m_node)->elem);
    if (kind() == XMLNodeKind::ElementDeclaration)
        return name();
    return {};
}

std::optional<QStringList> XMLDTDNode::enumerations() const
{
    if (kind() != XMLNodeKind::AttributeDeclaration)
        return std::nullopt;
    auto* a = static_cast<const xmlAttribute*>(m_node);
    // A type without values gives null, while an enumerated type whose list is empty gives an
    // empty list.
    if (a->atype != XML_ATTRIBUTE_ENUMERATION && a->atype != XML_ATTRIBUTE_NOTATION)
        return std::nullopt;
    QStringList values;
    for (const xmlEnumeration* e = a->tree; e; e = e->next)
        values.append(xmlText(e->name));
    return values;
}

}  // namespace platform
