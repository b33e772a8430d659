// XPath 1.0 over the platform XML tree (libxml2's evaluator on the libxml2 tree itself),
// with results mapped back to wrappers, and the node paths that XMLNode::XPath answers.
#pragma once

#include "platform/xml/XMLNode.h"

namespace platform::detail {

class XMLQuery {
public:
    static std::optional<XMLNodeList> nodes(const XMLNode* context, const QString& xpath, Error* error);
    static std::optional<std::vector<XMLQueryValue>> objects(const XMLNode* context, const QString& query,
                                                             const QVariantMap& constants, Error* error);
    static QString pathOf(const XMLNode* node);
};

}  // namespace platform::detail
