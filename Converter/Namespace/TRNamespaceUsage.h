// How much of one document's top-level content is in one namespace, while the document's
// target namespace is chosen.
#pragma once

#include <QtGlobal>

struct TRNamespaceUsage {
    qint64 elementCount = 0;
    // Attributes, and wildcards that mean "any namespace but this one".
    qint64 attributeCount = 0;

    // More elements, or as many elements and more attributes.
    static bool namespaceUsageIsBetterThan(const TRNamespaceUsage& a, const TRNamespaceUsage& b)
    {
        return a.elementCount > b.elementCount
               || (a.elementCount == b.elementCount && a.attributeCount > b.attributeCount);
    }
    friend bool operator==(const TRNamespaceUsage&, const TRNamespaceUsage&) = default;
};
