// A document of the platform XML tree: owns its xmlDoc, its top-level nodes and its DTD;
// answers its XML declaration properties, serialisation, DTD validation and XSLT.
// Ownership and threads: see XMLNode.h.
#pragma once

#include "platform/xml/XMLChildIndex.h"
#include "platform/xml/XMLNode.h"

#include <QByteArray>

#include <memory>

namespace platform {

// What a transformation produced: the result tree, and its serialisation as the
// stylesheet's xsl:output asks (method, encoding, indentation).
struct XMLTransformResult {
    XMLRef<XMLDocument> document;
    QByteArray output;
};

class XMLDocument : public XMLNode {
public:
    // A new document (version "1.0", no encoding) whose only child is `rootElement` (a
    // parentless element), or without children for null.
    static XMLRef<XMLDocument> documentWithRootElement(XMLElement* rootElement);
    // Parses bytes (the encoding found as XML says). Never loads an external DTD or entity
    // and never uses the network; entity references stay in the tree as text nodes.
    // Options: TidyXML keeps whatever can be recovered of a malformed text (the errors
    // still come back through `error`); Validate also validates against the internal
    // subset. Without TidyXML a malformed text gives null and the parse errors.
    static XMLRef<XMLDocument> documentWithDataOptionsError(const QByteArray& data, quint64 options,
                                                             Error* error);

    // The XML declaration's values; null strings when not set.
    QString characterEncoding() const;
    void setCharacterEncoding(const QString& encoding);
    QString version() const;
    void setVersion(const QString& version);
    bool isStandalone() const;
    void setStandalone(bool standalone);
    XMLDocumentContentKind documentContentKind() const;
    void setDocumentContentKind(XMLDocumentContentKind kind);
    QString MIMEType() const;
    void setMIMEType(const QString& type);

    // The document type declaration, which is not one of the children. setDTD takes a
    // parentless DTD (or null); the previous one is detached.
    XMLRef<XMLDTD> DTD() const;
    void setDTD(XMLDTD* dtd);
    // The first element child. setRootElement makes the parentless `root` the only child:
    // every other child (comments and processing instructions included) is removed.
    XMLRef<XMLElement> rootElement() const;
    void setRootElement(XMLElement* root);

    // Inserts a parentless element, comment, processing instruction or text so that it has
    // `index` (0 to childCount()).
    void insertChildAtIndex(XMLNode* child, quint64 index);
    void removeChildAtIndex(quint64 index);
    void replaceChildAtIndexWithNode(quint64 index, XMLNode* node);

    // XMLStringWithOptions in the document's character encoding (UTF-8 when none is set);
    // characters the encoding cannot hold are written as character references.
    QByteArray XMLData() const;
    QByteArray XMLDataWithOptions(quint64 options) const;

    // Validates the document against its DTD (all its declarations, internal or not). On
    // failure answers false with an error listing every problem.
    bool validateAndReturnError(Error* error) const;

    // Applies a stylesheet (as bytes, as text, or read from a local file path or file URL)
    // to a copy of this document, so the document itself never changes. `arguments` are
    // passed as string parameters. The stylesheet cannot write files or use the network.
    std::optional<XMLTransformResult> objectByApplyingXSLTArgumentsError(const QByteArray& xslt,
                                                                         const QVariantMap& arguments,
                                                                         Error* error) const;
    std::optional<XMLTransformResult> objectByApplyingXSLTStringArgumentsError(const QString& xslt,
                                                                               const QVariantMap& arguments,
                                                                               Error* error) const;
    std::optional<XMLTransformResult> objectByApplyingXSLTAtURLArgumentsError(const QString& url,
                                                                              const QVariantMap& arguments,
                                                                              Error* error) const;

private:
    friend class detail::XMLTree;
    friend class detail::XMLChildList;
    friend class XMLNodeFactory;
    explicit XMLDocument(void* node);
    ~XMLDocument();

    XMLChildIndex m_childIndex;
    // `name` in this document's dictionary. A parser gives the same name at the same address
    // again and again (its own dictionary's): the last answers are kept by that address, and
    // checked against the text, so that most names are not hashed a second time.
    const unsigned char* internedName(const char* name);
    struct NameCache;
    std::unique_ptr<NameCache> m_nameCache;  // made on first use
    QString m_MIMEType;
    XMLDocumentContentKind m_contentKind = XMLDocumentContentKind::XML;
    // Parentless subtrees whose nodes still belong to this xmlDoc (they use its name
    // dictionary). The xmlDoc record is freed when this reaches 0 after the tree is freed.
    std::uint32_t m_foreignSubtrees = 0;
    bool m_treeReleased = false; // the last reference went and the tree was freed
};

}  // namespace platform
