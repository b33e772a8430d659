// Makes the source URI of a new schema document for a namespace that has no single document
// of its own. The URI must name no existing document of the conversion.
#pragma once

#include <QString>

class TRSourceURIGenerator {
public:
    virtual ~TRSourceURIGenerator() = default;
    virtual QString generateSourceURIForNamespace(const QString& namespaceURI) = 0;
};
