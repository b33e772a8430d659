// A document type declaration of the platform XML tree: its name and external identifiers
// and its children, the markup declarations (XMLDTDNode), comments and processing
// instructions, in order. Ownership and threads: see XMLNode.h.
//
// The DTD is a list: it may hold several declarations of one name, as a DTD text may.
// Serialisation writes the children in order; validation (XMLDocument) reads them as a DTD
// text would be read, so the first entity and attribute declaration of a name counts.
// A DTD read by libxml2 (documentWithDataOptionsError, DTDWithDataError) lists its
// notation declarations through serialisation only, not as children.
#pragma once

#include "platform/xml/XMLChildIndex.h"
#include "platform/xml/XMLNode.h"

#include <QByteArray>

namespace platform {

class XMLDTD : public XMLNode {
public:
    // A new empty parentless DTD.
    static XMLRef<XMLDTD> DTD();
    // A DTD read from the text of an external subset (declarations, comments, processing
    // instructions; external parameter entities are not loaded); null and the parse
    // errors when it is not well-formed.
    static XMLRef<XMLDTD> DTDWithDataError(const QByteArray& data, Error* error);
    // The same from a local file path or file URL; other URLs are refused.
    static XMLRef<XMLDTD> DTDWithContentsOfURLError(const QString& url, Error* error);
    // A new parentless declaration of a predefined entity ("amp", "lt", "gt", "quot",
    // "apos"), or null.
    static XMLRef<XMLDTDNode> predefinedEntityDeclarationForName(const QString& name);

    // The external identifiers; null strings when absent.
    QString publicID() const;
    void setPublicID(const QString& publicID);
    QString systemID() const;
    void setSystemID(const QString& systemID);

    // Inserts a parentless declaration, comment or processing instruction so that it has
    // `index` (0 to childCount()).
    void insertChildAtIndex(XMLNode* child, quint64 index);
    void removeChildAtIndex(quint64 index);
    void replaceChildAtIndexWithNode(quint64 index, XMLNode* node);

private:
    friend class detail::XMLTree;
    friend class detail::XMLChildList;
    explicit XMLDTD(void* node) : XMLNode(node, XMLNodeKind::DTD) {}
    ~XMLDTD() = default;

    XMLChildIndex m_childIndex;
};

}  // namespace platform
