/*
 * Renders the collection as diagnostic text, nesting each document's own description under its
 * URI.
 */
#include "Converter/Pattern/TRSchemaCollection.h"

#include "Converter/Base/TRDescription.h"
#include "platform/Format.h"

QString TRSchemaCollection::description() const
{
    // QVariantMap sorts by key, so documents are listed in URI order, not first-added order.
    QVariantMap documents;
    for (const auto& [uri, document] : m_schemaDocumentMap)
        documents.insert(uri, document ? document->description() : QStringLiteral("(null)"));
    return platform::format("[%@/%p] mainURI: %@; schemaDocumentMap: %@", "TRSchemaCollection",
                            static_cast<const void*>(this), m_mainURI, platform::describe(QVariant(documents)));
}
