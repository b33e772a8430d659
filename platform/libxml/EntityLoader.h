// The process-wide external entity loader with four arguments (URL, base URL, public ID,
// parser context), as an adapter over libxml2's three-argument loader.
//
// libxml2 calls its loader for external DTDs, external parameter entities, XIncludes and
// schema documents, with the system ID (often already resolved against the current input)
// and the public ID. The adapter adds the base URL the identifier is relative to: the file
// name of the innermost input that has one (our inputs carry their absolute URL there, see
// newInput()), else the context's document URL (ParserContext), else its document's URL.
//
// The loader answers a new parser input, or null when the entity is not available now
// (libxml2 then reports it as not loadable). Threads: install once at launch, before any
// parse; the loader runs on whichever thread parses.
#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/parser.h>

namespace platform::libxml {

using EntityLoaderFunc = xmlParserInputPtr (*)(const char* URL, const char* baseURL, const char* publicID,
                                               xmlParserCtxtPtr context);

class EntityLoader {
public:
    // Makes `loader` libxml2's external entity loader for the whole process; null puts
    // libxml2's own loader back.
    static void install(EntityLoaderFunc loader);
    static EntityLoaderFunc installed();

    // The base URL the adapter passes for `context` (empty when none is known).
    static QByteArray baseURL(xmlParserCtxtPtr context);

    // A new input over `text` (fed as UTF-8 without its byte-order mark and without a leading
    // XML or text declaration that names an encoding) whose absolute URL is `absoluteURL`;
    // null when libxml2 cannot make one.
    static xmlParserInputPtr newInput(xmlParserCtxtPtr context, const QString& text, const QString& absoluteURL);

    // The absolute URL of what an input reads (libxml2 keeps it as the input's file name,
    // owns and frees it).
    static QString absoluteURL(const xmlParserInput* input);
    static void setAbsoluteURL(xmlParserInputPtr input, const QString& url);

private:
    static xmlParserInputPtr adapter(const char* URL, const char* publicID, xmlParserCtxtPtr context);
};

}  // namespace platform::libxml
