// XSLT over the platform XML tree through libxslt.
#pragma once

#include "platform/xml/XMLDocument.h"

namespace platform::detail {

class XMLTransform {
public:
    // Applies the stylesheet `stylesheet` (bytes; relative includes resolve against
    // `baseURL`, which may be empty) to a private copy of `input`. The stylesheet may read
    // local files (xsl:include, document()) but cannot write files or use the network.
    static std::optional<XMLTransformResult> apply(const XMLDocument* input, const QByteArray& stylesheet,
                                                   const QString& baseURL, const QVariantMap& arguments,
                                                   Error* error);
};

}  // namespace platform::detail
