/*
 * Wraps a platform DTD as a model node, made from an existing platform node, from data, from a
 * URL, or from text run through the document parser. The document a DTD belongs to is kept outside
 * the object, in one map keyed by the DTD's address, which setRootDocument writes,
 * rootDocumentPointer reads and the destructor clears. The attributed string methods all end in
 * directiveString and differ in the identifier and font they pass.
 */
#include "QVXML/Model/QVXMLDTD.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLIdentityMap.h"
#include "QVXML/QVXMLConstants.h"
#include "platform/xml/XMLDTD.h"

namespace {

// Holds plain document pointers that keep nothing alive, so a binding must be removed before its
// document goes.
QVXMLIdentityMap<QVXMLDocument*>& dtdDocumentMap()
{
    static auto* map = new QVXMLIdentityMap<QVXMLDocument*>;  // lives until exit
    return *map;
}

}  // namespace

QVXMLDTD::QVXMLDTD() : m_link(QVXMLStringAttributeLink::liveStringAttributeLink()) {}

QVXMLDTD::QVXMLDTD(platform::XMLRef<platform::XMLNode> DTD)
    : QVXMLAbstractDTD(std::move(DTD)), m_link(QVXMLStringAttributeLink::liveStringAttributeLink())
{
}

QVXMLDTD::~QVXMLDTD()
{
    // The key is an address, which a later DTD may reuse; an entry left behind would give that one
    // a stale document.
    dtdDocumentMap().setValue(this, std::nullopt);
    m_link.setReferencedObjectIsLive(false);
}

QVXMLRef<QVXMLDTD> QVXMLDTD::DTDWithNSXMLNode(platform::XMLRef<platform::XMLNode> DTD)
{
    // A null node or one of another kind gives null, so the wrapper is made only around a DTD.
    if (!DTD || DTD->kind() != platform::XMLNodeKind::DTD)
        return nullptr;
    return QVXMLMakeNode<QVXMLDTD>(std::move(DTD));
}

QVXMLRef<QVXMLDTD> QVXMLDTD::DTDWithDataOptionsError(const QByteArray& data, quint64, platform::Error* error)
{
    auto DTD = platform::XMLDTD::DTDWithDataError(data, error);
    return DTD ? QVXMLMakeNode<QVXMLDTD>(platform::XMLRef<platform::XMLNode>(DTD)) : nullptr;
}

QVXMLRef<QVXMLDTD> QVXMLDTD::DTDWithContentsOfURLOptionsError(const QString& url, quint64, platform::Error* error)
{
    auto DTD = platform::XMLDTD::DTDWithContentsOfURLError(url, error);
    return DTD ? QVXMLMakeNode<QVXMLDTD>(platform::XMLRef<platform::XMLNode>(DTD)) : nullptr;
}

// Loads the text through the shared URL cache and parses it as a DTD document. A load or parse
// failure returns null and passes its error on; null text or no parser set returns null and leaves
// the error as it was.
QVXMLRef<QVXMLDTD> QVXMLDTD::DTDWithContentsOfURLBlockIfURLNotCachedOptionsError(const platform::URL& url, bool block,
                                                                                 quint64, platform::Error* error)
{
    platform::Error loadError;
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    const QString text =
        QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(url, &encoding, true, block, &loadError);
    if (!loadError.isNull())
        return platform::setError(error, loadError), nullptr;
    const QVXMLDocument::Parser parse = QVXMLDocument::parser();
    if (text.isNull() || !parse)
        return nullptr;
    platform::Error parseError;
    const QVXMLRef<QVXMLDocument> document = parse(text, url, QVXMLDocumentKindDTD, 0, &parseError);
    if (!parseError.isNull())
        return platform::setError(error, parseError), nullptr;
    // This handle keeps the DTD alive when the local document is released on return.
    QVXMLRef<QVXMLDTD> DTD = document ? document->DTD() : nullptr;
    if (DTD) {
        // The declarations are unbound one by one, since they would otherwise keep pointing at a
        // document that ends with this call.
        for (const QVXMLNodePtr& child : DTD->childNodes()) {
            if (auto* declaration = QVXMLNodeAs<QVXMLDTDNode>(child.get()))
                declaration->setRootDocument(nullptr);
        }
    }
    return DTD;  // the parse's document goes; it unbinds its DTD as it does
}

QVXMLDocument* QVXMLDTD::rootDocumentPointer() const
{
    return dtdDocumentMap().value(this).value_or(nullptr);
}

void QVXMLDTD::setRootDocument(QVXMLDocument* document)
{
    // A null document is passed as nullopt, as in the destructor, so that being unbound means
    // having no entry.
    dtdDocumentMap().setValue(this, document ? std::optional<QVXMLDocument*>(document) : std::nullopt);
}

std::optional<platform::AttributedString> QVXMLDTD::attributedExternalIDUsingFont(
    const std::optional<platform::Font>& font) const
{
    return directiveString(publicID(), font);
}

std::optional<platform::AttributedString> QVXMLDTD::attributedExternalIDUsingUIFont() const
{
    return attributedExternalIDUsingFont(QVXMLConstants::UIFont());
}

std::optional<platform::AttributedString> QVXMLDTD::attributedExternalID() const
{
    return attributedExternalIDUsingFont(QVXMLConstants::outlineFont());
}

std::optional<platform::AttributedString> QVXMLDTD::attributedURIUsingFont(const std::optional<platform::Font>& font) const
{
    return directiveString(systemID(), font);
}

std::optional<platform::AttributedString> QVXMLDTD::attributedURIUsingUIFont() const
{
    return attributedURIUsingFont(QVXMLConstants::UIFont());
}

std::optional<platform::AttributedString> QVXMLDTD::attributedURI() const
{
    return attributedURIUsingFont(QVXMLConstants::outlineFont());
}

void QVXMLDTD::removeRanges()
{
    for (const QVXMLNodePtr& child : childNodes())
        child->removeRange();
}

void QVXMLDTD::copyFieldsTo(QVXMLNode& copy) const
{
    QVXMLAbstractDTD::copyFieldsTo(copy);
    // The cast needs the copy to be a QVXMLDTD. The link is copied rather than shared, and the
    // document binding is not carried over here, as it belongs to this object's address.
    static_cast<QVXMLDTD&>(copy).m_link = m_link.copy();
}
