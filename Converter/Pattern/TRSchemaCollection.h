// The seam between inference and XML Schema construction: schema documents keyed by URI,
// one of which is the main document.
//
// What inference delivers: exactly one document, stored under the main URI ("EditorDocument"
// for an editor's text, else the first file's absolute URL); its pattern is a
// TRGrammarPattern of TRDefineComponents without combine method, "#start" first, then one
// define per element name that needs one; no divs, includes, source locations, contexts or
// annotations; no encoding. The grammar analysis may replace the main document's pattern
// by a grammar once, at its start; nothing else changes the collection afterwards.
//
// Owns its documents (which own their patterns). Identity semantics; never copied. One
// conversion, one thread at a time.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/Pattern/TRSchemaDocument.h"

#include <QString>

// URI -> document, in first-added order.
using TRSchemaDocumentMap = TROrderedMap<QString, std::shared_ptr<TRSchemaDocument>>;

class TRSchemaCollection {
public:
    // An empty map and no main URI.
    TRSchemaCollection() = default;
    static std::shared_ptr<TRSchemaCollection> schemaCollection() { return std::make_shared<TRSchemaCollection>(); }
    TRSchemaCollection(const TRSchemaCollection&) = delete;
    TRSchemaCollection& operator=(const TRSchemaCollection&) = delete;

    // The live map; the producer fills it.
    TRSchemaDocumentMap& schemaDocumentMap() { return m_schemaDocumentMap; }
    const TRSchemaDocumentMap& schemaDocumentMap() const { return m_schemaDocumentMap; }
    // Null until set.
    const QString& mainURI() const { return m_mainURI; }
    void setMainURI(const QString& mainURI) { m_mainURI = mainURI; }

    // "[TRSchemaCollection/<address>] mainURI: %@; schemaDocumentMap: %@" (diagnostics).
    QString description() const;

private:
    TRSchemaDocumentMap m_schemaDocumentMap;
    QString m_mainURI;
};
