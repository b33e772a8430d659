// XMLDocument's XSLT transforms: a file of their own, so that what only parses and validates
// links no XSLT library.
#include "platform/xml/XMLDocument.h"

#include "platform/xml/XMLTransform.h"

#include <QFile>
#include <QUrl>

namespace platform {

// The bytes come with no location of their own, so the third argument to apply is an empty string;
// only the URL variant passes one.
std::optional<XMLTransformResult> XMLDocument::objectByApplyingXSLTArgumentsError(const QByteArray& xslt,
                                                                                  const QVariantMap& arguments,
                                                                                  Error* error) const
{
    return detail::XMLTransform::apply(this, xslt, QString(), arguments, error);
}

std::optional<XMLTransformResult> XMLDocument::objectByApplyingXSLTStringArgumentsError(const QString& xslt,
                                                                                        const QVariantMap& arguments,
                                                                                        Error* error) const
{
    return detail::XMLTransform::apply(this, xslt.toUtf8(), QString(), arguments, error);
}

// Resolves the URL to a local path, reads the whole file and hands its bytes to the same apply
// call as the other two variants.
std::optional<XMLTransformResult> XMLDocument::objectByApplyingXSLTAtURLArgumentsError(const QString& url,
                                                                                       const QVariantMap& arguments,
                                                                                       Error* error) const
{
    const QUrl u(url);
    // A file URL gives its local path, and text without a scheme, such as "styles/a.xsl", is taken
    // as a path unchanged. Any other scheme, such as http, gives an empty path, which the next
    // test turns into the Unreadable error.
    const QString path = u.isLocalFile() ? u.toLocalFile() : (u.scheme().isEmpty() ? url : QString());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        setError(error, errorWithDescription(XMLParserErrorDomain, XMLErrorCode::Unreadable,
                                             QStringLiteral("The stylesheet \"%1\" cannot be read.").arg(url)));
        return std::nullopt;
    }
    // Both accepted spellings reach apply as a file URL built from the path.
    return detail::XMLTransform::apply(this, file.readAll(), QUrl::fromLocalFile(path).toString(), arguments, error);
}

}  // namespace platform
