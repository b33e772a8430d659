// A W3C XML Schema parser context over a text in memory that knows the text's URL, so that
// relative schemaLocations of its includes, imports and redefines resolve against it; or,
// for a schema whose text is not at hand, over its URL (libxml2 reads it through the
// process's external entity loader).
//
// Stock libxml2's memory parser context takes no URL; this reads the text into a document
// carrying the URL and makes the context from that document. libxml2's compiled schema
// keeps pointers into the document (annotations, components' nodes), so the document lives
// as long as the parser and every schema compiled from it.
//
// Threads: one thread at a time; the caller serialises (a compiled schema may then be shared
// read-only, as libxml2 allows).
#pragma once

#include <QString>

#include <libxml/xmlschemas.h>

#include <memory>

namespace platform::libxml {

class SchemaParser {
public:
    // `buffer` holds `size` bytes of UTF-8 (a trailing NUL counted in `size` is ignored);
    // its own encoding declaration is ignored. `url` may be empty (then relative locations
    // resolve as libxml2 resolves them without a base). Problems reading the text, and later
    // compiling it, go to `errors(errorContext, error)` when given.
    SchemaParser(const char* buffer, int size, const QString& url, xmlStructuredErrorFunc errors = nullptr,
                 void* errorContext = nullptr);
    // Over the schema at `url` (UTF-8 URL text), read by libxml2 itself when parse() runs.
    // Problems go to `errors` as above.
    static std::unique_ptr<SchemaParser> parserForURL(const QString& url, xmlStructuredErrorFunc errors = nullptr,
                                                      void* errorContext = nullptr);
    ~SchemaParser();
    SchemaParser(const SchemaParser&) = delete;
    SchemaParser& operator=(const SchemaParser&) = delete;

    // Null when the text could not be read as XML.
    xmlSchemaParserCtxtPtr context() const { return m_context; }
    xmlDocPtr document() const { return m_document.get(); }

    // Compiles the schema (once per parser); null when it is not a valid schema. While it
    // runs, this thread's structured error handler is the caller's, for the documents libxml2
    // reads itself.
    std::shared_ptr<xmlSchema> parse();

    // Sends later problems (of parse()) to `errors(errorContext, error)`; null: none.
    void setErrors(xmlStructuredErrorFunc errors, void* errorContext);

private:
    SchemaParser() = default;

    std::shared_ptr<xmlDoc> m_document;
    xmlSchemaParserCtxtPtr m_context = nullptr;
    xmlStructuredErrorFunc m_errors = nullptr;
    void* m_errorContext = nullptr;
};

}  // namespace platform::libxml
