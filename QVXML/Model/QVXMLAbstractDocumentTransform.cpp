// QVXMLAbstractDocument's XSLT transforms, apart so that a program that only parses links no
// XSLT library.
#include "QVXML/Model/QVXMLAbstractDocument.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "platform/xml/XMLDocument.h"

namespace {

// Parses the transform's output into a fresh model document. An empty optional gives null, so the
// three callers need no check of their own, and whatever the platform wrote to `error` stays as it
// is.
QVXMLRef<QVXMLDocument> modelOfResult(const std::optional<platform::XMLTransformResult>& result)
{
    return result ? QVXMLAbstractDocument::QVXMLDocumentForNSXMLDocument(result->document.get()) : nullptr;
}

}  // namespace

QVXMLRef<QVXMLDocument> QVXMLAbstractDocument::objectByApplyingXSLTArgumentsError(const QByteArray& xslt,
                                                                                  const QVariantMap& arguments,
                                                                                  platform::Error* error) const
{
    const auto* d = NSXMLDocument();
    // The optional is a temporary that lives to the end of this statement, so the platform result
    // still holds its document while modelOfResult reads it through a bare pointer.
    return d ? modelOfResult(d->objectByApplyingXSLTArgumentsError(xslt, arguments, error)) : nullptr;
}

QVXMLRef<QVXMLDocument> QVXMLAbstractDocument::objectByApplyingXSLTStringArgumentsError(const QString& xslt,
                                                                                        const QVariantMap& arguments,
                                                                                        platform::Error* error) const
{
    const auto* d = NSXMLDocument();
    return d ? modelOfResult(d->objectByApplyingXSLTStringArgumentsError(xslt, arguments, error)) : nullptr;
}

QVXMLRef<QVXMLDocument> QVXMLAbstractDocument::objectByApplyingXSLTAtURLArgumentsError(const QString& url,
                                                                                       const QVariantMap& arguments,
                                                                                       platform::Error* error) const
{
    // Without a platform document there is nothing to transform: the method returns null and
    // leaves `error` untouched, so a null result does not mean that `error` was filled in.
    const auto* d = NSXMLDocument();
    return d ? modelOfResult(d->objectByApplyingXSLTAtURLArgumentsError(url, arguments, error)) : nullptr;
}

