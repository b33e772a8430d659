// A markup declaration of a DTD: entity, attribute, element or notation declaration.
// Ownership and threads: see XMLNode.h.
//
// A declaration made from text (or by kind) lives in a one-declaration libxml2 DTD of its
// own, which the wrapper owns wherever the declaration is inserted; one read by libxml2 as
// part of a DTD lives in that DTD until it is removed from it, when it moves into a DTD of
// its own (the wrapper stays the same).
//
// Values by kind:
// - entity: name; DTDKind 1 to 5; stringValue the replacement text; publicID, systemID;
//   notationName (NDATA) of an unparsed entity; isExternal when it has a system identifier.
// - attribute: name; elementName the element it belongs to; DTDKind 6 to 15 (its type);
//   stringValue its default value; enumerations of an enumerated or notation type.
// - element: name and elementName the element's name; DTDKind 16 to 20; stringValue the
//   content model as written in a declaration ("EMPTY", "ANY", "(b|c)*").
// - notation: name; publicID, systemID; DTDKind None.
#pragma once

#include "platform/xml/XMLNode.h"

#include <QStringList>

struct _xmlDtd;
struct _xmlElementContent;
struct _xmlEnumeration;

namespace platform {

class XMLDTDNode : public XMLNode {
public:
    // The declaration written in `text` ("<!ELEMENT a (b|c)*>", "<!ATTLIST a x CDATA
    // #IMPLIED>", "<!ENTITY e \"v\">", "<!ENTITY % p \"v\">", "<!NOTATION n SYSTEM \"x\">"),
    // as a parentless node; null when the text is not one markup declaration. Of an
    // attribute-list declaration with several definitions, the first is taken.
    static XMLRef<XMLDTDNode> DTDNodeWithXMLString(const QString& text);
    // The element or attribute declaration a DTD parse reported (libxml2's arguments, names
    // in UTF-8), the same node as DTDNodeWithXMLString gives for the text that writes it,
    // without writing and reading that text. Null where the text is the only sure way (see
    // XMLDeclarations.h); the caller then writes it.
    static XMLRef<XMLDTDNode> elementDeclarationWithContent(const unsigned char* name, int type,
                                                            const _xmlElementContent* content);
    static XMLRef<XMLDTDNode> attributeDeclarationWithDefinition(const unsigned char* elementName,
                                                                 const unsigned char* name, int type,
                                                                 int defaultKind, const unsigned char* defaultValue,
                                                                 const _xmlEnumeration* enumeration);

    XMLDTDNodeKind DTDKind() const;
    // Changes the kind within the declaration's group (entity, attribute or element kinds);
    // a kind of another group is ignored.
    void setDTDKind(XMLDTDNodeKind kind);
    bool isExternal() const;
    QString publicID() const;
    void setPublicID(const QString& publicID);
    QString systemID() const;
    void setSystemID(const QString& systemID);
    QString notationName() const;
    void setNotationName(const QString& notationName);
    // An entity's replacement text as setStringValue sets it, given in UTF-8 as libxml2
    // reports it (no string made); nothing for other kinds and for an unparsed entity.
    void setEntityValueUTF8(const unsigned char* value);
    // Null for entity and notation declarations.
    QString elementName() const;
    // The enumerated values of an enumeration or notation attribute; none otherwise.
    std::optional<QStringList> enumerations() const;

private:
    friend class detail::XMLTree;
    XMLDTDNode(void* node, XMLNodeKind kind) : XMLNode(node, kind) {}
    ~XMLDTDNode() = default;

    // The one-declaration DTD that owns the declaration's memory; null while the
    // declaration belongs to a DTD read by libxml2.
    _xmlDtd* m_holder = nullptr;
};

}  // namespace platform
