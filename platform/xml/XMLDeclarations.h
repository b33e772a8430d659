// DTD declarations of the platform XML tree: making one from its text, writing one back as
// text, and the list form of DTDs (see XMLTree.h).
//
// A declaration lives in a one-declaration "holder" DTD that libxml2's DTD parser made from
// its text: the holder's tables own the declaration's memory, which is the only way to free
// a single declaration with libxml2's public functions. The declaration itself is unlinked
// from the holder's child list so that it can be spliced into another DTD's list. A
// notation, which libxml2 keeps only in a table, is represented by a node of type
// XML_NOTATION_NODE that we allocate, whose `psvi` points at the xmlNotation.
//
// Element, attribute and entity declarations made from their parts (a DTD parse makes
// thousands) have no holder of their own: libxml2 adds each to a holder shared by the
// thread, which it then leaves (out of the tables and the list), and its wrapper owns it
// outright and frees it field by field (all plainly allocated, as in any holder).
#pragma once

#include "platform/xml/XMLNode.h"

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

namespace platform::detail {

class XMLDeclarations {
public:
    // The first markup declaration of `text` as a new parentless declaration node; null
    // when the text is not well-formed or holds none.
    static XMLRef<XMLDTDNode> declarationWithText(const QString& text);
    // A declaration of `kind` (9 to 12) with empty names and values.
    static XMLRef<XMLDTDNode> declarationWithKind(XMLNodeKind kind);
    // The element or attribute declaration libxml2 reported while reading a DTD, made from
    // its parts with no text in between; the same declaration as declarationWithText makes
    // from the text that writes it. Null where that sameness is not certain (the caller then
    // goes through the text): an element type other than the content kinds, an attribute
    // with an odd qualified name or a default value that reading would change.
    static XMLRef<XMLDTDNode> elementDeclaration(const xmlChar* name, int type, const xmlElementContent* content);
    static XMLRef<XMLDTDNode> attributeDeclaration(const xmlChar* elementName, const xmlChar* name, int type,
                                                   int defaultKind, const xmlChar* defaultValue,
                                                   const xmlEnumeration* enumeration);
    static XMLRef<XMLDTDNode> copyOf(const XMLNode* declaration);
    // Replaces the declaration a wrapper stands for by the one written in `text` (same
    // place in its DTD); false, and nothing changed, when the text gives none of that kind.
    static bool replaceWithText(XMLNode* declaration, const QString& text);

    // The declaration as DTD text ("<!ELEMENT a (b|c)*>"); for a declaration wrapper or a
    // declaration libxml2 made.
    static QString textOf(const xmlNode* declaration);
    // An element declaration's content: "EMPTY", "ANY" or a model such as "(b|c)*".
    static QString contentText(const xmlElement* element);

    // Parses the text of an external subset into a libxml2 DTD (nothing external is
    // loaded); null on a well-formedness error. Errors go to the caller's XMLErrorCapture.
    // `text` is UTF-8 unless `detectEncoding`, when a byte-order mark or text declaration
    // decides.
    static xmlDtd* parseDTD(const QByteArray& text, bool detectEncoding = false);
    // A new parentless DTD in list form holding the declarations, comments and processing
    // instructions of a DTD libxml2 made (notations first, as libxml2 loses their place).
    static xmlDtd* listFormOf(const xmlDtd* dtd);
    // A libxml2 DTD with tables, read from the declarations of a list-form DTD, for
    // validation; null when they do not read as a DTD.
    static xmlDtd* tableFormOf(const xmlDtd* listForm);

    // Frees a declaration owned outright (element, attribute or entity, unlinked).
    static void freeOwnedOutright(xmlNode* declaration);

    // The xmlNotation of a notation node.
    static xmlNotation* notationOf(const xmlNode* declaration);
    // Renames a declaration (element and attribute declarations keep the prefix apart).
    static void setName(xmlNode* declaration, const QByteArray& name);
    // Replaces a string field of a declaration (all of them are plainly allocated); a null
    // value clears it.
    static void replaceField(const xmlChar*& field, const QByteArray& value);
};

}  // namespace platform::detail
