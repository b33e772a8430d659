// The DTD node of a parsed document. Its link to the document lives in a class-wide map
// (not a field), guarded by a lock, because a DTD is built on the markup thread and read on
// the main thread. It carries the liveness link that text attributes pointing into it check,
// and shows its identifiers as attributed strings in the directive style.
#pragma once

#include "QVXML/Model/QVXMLAbstractDTD.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/URL.h"

class QVXMLDTD : public QVXMLAbstractDTD {
public:
    QVXMLDTD();
    explicit QVXMLDTD(platform::XMLRef<platform::XMLNode> DTD);
    ~QVXMLDTD() override;

    // A new empty DTD.
    static QVXMLRef<QVXMLDTD> DTD() { return QVXMLMakeNode<QVXMLDTD>(); }
    // A DTD read by the platform from the text of an external subset, or from a local file
    // path or file URL; null and the platform's error when it reads none. The declarations
    // read stay in the platform DTD only: the model starts empty (the editor reads DTDs
    // through the parser instead).
    static QVXMLRef<QVXMLDTD> DTDWithDataOptionsError(const QByteArray& data, quint64 options, platform::Error* error);
    static QVXMLRef<QVXMLDTD> DTDWithContentsOfURLOptionsError(const QString& url, quint64 options,
                                                               platform::Error* error);
    // An external DTD: its text from the shared resource cache (catalog consulted, UTF-8 to
    // start from), parsed as a DTD by the installed parser. Without `block` a resource that
    // is not cached yet gives none and no error (it loads in the background and the cache
    // announces it). None and the error for a failed load or a DTD text with errors. The
    // declarations are bound to no document. `options` is not used.
    static QVXMLRef<QVXMLDTD> DTDWithContentsOfURLBlockIfURLNotCachedOptionsError(const platform::URL& url, bool block,
                                                                                  quint64 options,
                                                                                  platform::Error* error);
    // Wraps a platform DTD (its declarations are not wrapped); null for another kind of node.
    static QVXMLRef<QVXMLDTD> DTDWithNSXMLNode(platform::XMLRef<platform::XMLNode> DTD);

    // The document this DTD is bound to (none removes the binding); not owned.
    QVXMLDocument* rootDocumentPointer() const override;
    void setRootDocument(QVXMLDocument* document);

    QVXMLStringAttributeLink attributeLink() const override { return m_link; }

    // The entity completions of the editor show each entity's declared value.
    using QVXMLAbstractDTD::entityDeclarationForName;
    using QVXMLAbstractDTD::parameterEntityDeclarationForName;
    using QVXMLAbstractDTD::predefinedEntityDeclarationForName;

    // The public identifier (external ID) and the system identifier (URI) in the directive
    // style, the tail-truncating paragraph style and a font; none when absent.
    std::optional<platform::AttributedString> attributedExternalIDUsingFont(const std::optional<platform::Font>& font) const;
    std::optional<platform::AttributedString> attributedExternalIDUsingUIFont() const override;
    std::optional<platform::AttributedString> attributedExternalID() const override;
    std::optional<platform::AttributedString> attributedURIUsingFont(const std::optional<platform::Font>& font) const;
    std::optional<platform::AttributedString> attributedURIUsingUIFont() const override;
    std::optional<platform::AttributedString> attributedURI() const override;

    // Every declaration forgets its range (for a DTD read from another file).
    void removeRanges();

    const char* className() const override { return "QVXMLDTD"; }
    using QVXMLAbstractNode::asDTD;
    QVXMLDTD* asDTD() override { return this; }

protected:
    QVXMLRef<QVXMLNode> makeEmptyCopy() const override { return QVXMLMakeNode<QVXMLDTD>(nullptr); }
    void copyFieldsTo(QVXMLNode& copy) const override;

private:
    QVXMLStringAttributeLink m_link;
};
