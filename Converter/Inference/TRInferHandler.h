// The instance reader: reads one or more XML documents through the platform's push parser
// (platform::libxml::NamespacePushParser), drives one element declaration inferrer per
// element name, then hands out the inferred schema (declarations, start particle, prefix
// map). It builds no tree.
//
// Calling order: any number of processXMLString() and processContentsOfURL() calls, then
// inferSchema() once. Every document accumulates into the same inferrers, so an element name
// met in several documents gets one declaration that covers all its occurrences.
//
// Reading a document
// - The text reaches libxml2 as UTF-8 with its encoding declaration ignored, in chunks (see
//   TRUTF8Chunker: up to a NUL; unpaired surrogates as U+FFFD). Bytes (processXMLData,
//   processXMLFile) that are valid UTF-8 and declare no other encoding go to libxml2 as they are, up to a NUL and
//   without a byte-order mark; any other bytes are decoded first, as the resource cache does. Internal entities declared in
//   the document are expanded (also in attribute values and namespace declarations); no
//   external DTD or entity is ever read (an external parameter entity counts as empty, and the
//   general entities it would declare are left out).
// - Elements and attributes in the XML Schema instance namespace are invisible: they are
//   neither declared nor counted; an invisible element's content counts as its parent's.
// - A malformed document contributes the events before its first fatal error. Each document
//   then starts clean: the elements left open are closed as end tags would close them.
// - A URL is read through the resource cache (its catalog, limits and time-outs); one that
//   cannot be read is logged ("unable to load contents of URL %@: %@") and contributes nothing.
//
// Names and strings from the parser are interned: one TRName per (namespace URI, local name)
// and one string per distinct name, URI and prefix. Attribute and text values are not kept
// beyond the datatype inference they feed, so memory follows the grammar, not the document.
//
// Errors: exceptions (out of memory) raised inside the parser's callbacks stop that parse and
// are raised again from processXMLString() once libxml2 has returned.
//
// Threads: a reader belongs to one thread from creation to inferSchema(); it keeps no state
// outside itself.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedMap.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/Datatype/TRDatatypeRepertoire.h"
#include "Converter/Inference/TRElementDeclarationInferrer.h"
#include "Converter/Inference/TRSchema.h"
#include "platform/URL.h"

#include <QHash>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TRInferHandler {
public:
    TRInferHandler();
    ~TRInferHandler();
    TRInferHandler(const TRInferHandler&) = delete;
    TRInferHandler& operator=(const TRInferHandler&) = delete;

    static std::unique_ptr<TRInferHandler> inferHandler() { return std::make_unique<TRInferHandler>(); }

    // Reads `url` through the shared resource cache (blocking), then as processXMLString().
    void processContentsOfURL(const platform::URL& url);
    // Reads one whole XML document.
    void processXMLString(const QString& text);
    // Reads one whole XML document from its bytes (a file's contents). Bytes that cannot be
    // decoded are logged ("unable to decode XML data: %@") and contribute nothing.
    void processXMLData(const QByteArray& data);
    // Reads the XML document in the file at `path`, as processXMLData() would read its bytes,
    // a chunk at a time when they go to the parser as they are (see TRUTF8FileScanner). A file
    // that cannot be read is logged ("unable to read file %@: %@"); what was read counts.
    void processXMLFile(const QString& path);

    // Declarations for every element name, the start particle and the pruned prefix map.
    std::shared_ptr<TRSchema> inferSchema();

    // The reader's one TRName for the pair; a non-empty namespace URI counts as used.
    TRName nameWithNamespaceURILocalName(const QString& namespaceURI, const QString& localName);
    // The reader's one shared copy of a string equal to `string`; null for null.
    QString internedStringForString(const QString& string);
    // Null without root elements; one element particle; else a left-nested choice of them in
    // the order first seen.
    TRParticlePtr start() const;
    const std::shared_ptr<TRSchema>& schema() const { return m_schema; }

private:
    friend class TRInferHandlerEvents;

    // A name the parser gave, with what the reader made of it. Entries live as long as the
    // reader; `inferrer` is set once the name occurs as an element.
    struct NameEntry {
        TRName name;
        QByteArray namespaceURI;  // UTF-8, as the parser gave it ("" for none)
        QByteArray localName;
        bool inXSINamespace = false;
        TRElementDeclarationInferrer* inferrer = nullptr;  // owned by m_inferrerMap
    };

    // The entry of a name the parser gave (UTF-8); cached by the parser's string addresses
    // for the current document.
    NameEntry& entryForName(const unsigned char* namespaceURI, const unsigned char* localName);
    // Hands the document's UTF-8 bytes to `push` in order, until `push` answers false.
    using UTF8Feeder = std::function<void(const std::function<bool(const char* bytes, int length)>& push)>;
    void parseUTF8(const UTF8Feeder& feed);
    void parseText(const QString& text);
    void parseData(QByteArrayView utf8);
    // Closes what is left open and raises the exception a callback kept, if any.
    void finishDocument();
    // Closes what a malformed or truncated document left open, as end tags would.
    void closeOpenElements();

    // -- Parser events (TRInferHandlerEvents.cpp)
    void startElement(const unsigned char* localName, const unsigned char* namespaceURI, int namespaceCount,
                      const unsigned char** namespaces, int attributeCount, const unsigned char** attributes);
    void endElement(const unsigned char* namespaceURI);
    void characters(const unsigned char* bytes, int length);
    void namespaceDeclaration(const unsigned char* prefix, const unsigned char* namespaceURI);

    struct AddressPairHash {
        std::size_t operator()(const std::pair<const void*, const void*>& key) const noexcept;
    };

    std::shared_ptr<const TRDatatypeRepertoire> m_datatypes;
    TROrderedMap<TRName, std::unique_ptr<TRElementDeclarationInferrer>> m_inferrerMap;
    // The open elements, innermost last (their inferrers; an invisible element is not here).
    std::vector<TRElementDeclarationInferrer*> m_openElements;
    TROrderedSet<TRName> m_startSet;
    TROrderedSet<QString> m_usedNamespaceURIs;
    TROrderedSet<QString> m_assignedPrefixes;
    // The attribute names of the start tag being handled (reused between tags).
    std::vector<TRName> m_attributeNames;
    std::vector<std::pair<const NameEntry*, QString>> m_attributeValues;
    // Character data of the innermost open element while it wants a value.
    QString m_textBuffer;
    std::shared_ptr<TRSchema> m_schema;
    std::vector<std::unique_ptr<NameEntry>> m_entries;
    std::unordered_map<TRName, NameEntry*> m_entryByName;
    // (namespace URI, local name) string addresses of the current document -> entry.
    std::unordered_map<std::pair<const void*, const void*>, NameEntry*, AddressPairHash> m_entryByAddress;
    QHash<QString, QString> m_internedStrings;
    // The first exception a parser event raised in the current document.
    std::exception_ptr m_pendingException;
};
