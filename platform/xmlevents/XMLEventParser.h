// An event parser over libxml2 that reports a document as a sequence of structures: the
// caller makes a structure for each node (createStructure), is told which structure holds it
// (addChild) and when it is complete (endStructure). It stands in for the platform's own
// event parser, with the parts our event-parser back-end uses.
//
// Order of calls for one node: createStructure; addChild(holder, node) unless it is the
// document; for a node with content (document, element, document type) the calls of its
// content; then endStructure. A structure left empty (no value) skips the node: no addChild,
// no endStructure, none of its content. The document holds the document type, the top-level
// comments, instructions, white space and the root element; the document type holds its
// declarations, comments and instructions.
//
// The XML declaration is reported as a processing instruction of target "xml" (its data
// being what stands between "<?xml" and "?>"). Predefined entity references ("&amp;")
// come as entity references; character references are resolved into the text. Entity
// references are never expanded, declared or not; nothing external is read; namespaces are
// not processed (xmlns attributes are attributes). A text run that is only white space
// comes as white space.
//
// Location: during a structure call, location() is one more than the UTF-16 index just
// past the construct reported (for endStructure of an element, past its end tag), so
// location() - 1 is where the construct ends; at the document's createStructure it is 1.
// In an error, the point where the parser stopped, plus one. Never more than the text's
// length plus 1. White space between markup outside the root element and in the internal
// subset is reported, so the end of one construct is the start of the next; only parameter
// entity references in the internal subset are not.
//
// Errors: the first well-formedness error (libxml2's, by its code) goes to handleError, and
// the parse stops there when it answers false. Warnings are ignored.
//
// Threads: one parser per parse, on the calling thread.
#pragma once

#include "platform/StringEncoding.h"
#include "platform/xmlevents/XMLEventNode.h"

#include <QByteArray>
#include <QString>

#include <any>
#include <memory>
#include <vector>

namespace platform {

namespace libxml {
class ParserContext;
}

class XMLEventParser {
public:
    // What the caller made for a node: any value; empty to skip the node.
    using Structure = std::any;

    struct Callbacks {
        Structure (*createStructure)(XMLEventParser& parser, const XMLEventNode& node, void* info) = nullptr;
        void (*addChild)(XMLEventParser& parser, const Structure& parent, const Structure& child, void* info) = nullptr;
        void (*endStructure)(XMLEventParser& parser, const Structure& node, void* info) = nullptr;
        // Answers whether to go on; without this callback the parse stops.
        bool (*handleError)(XMLEventParser& parser, int errorCode, void* info) = nullptr;
    };

    // `data` is the document in `encoding`; `info` is handed to every callback.
    XMLEventParser(const QByteArray& data, StringEncoding encoding, const Callbacks& callbacks, void* info);
    ~XMLEventParser();
    XMLEventParser(const XMLEventParser&) = delete;
    XMLEventParser& operator=(const XMLEventParser&) = delete;

    // Parses the whole document; true when it ended without a well-formedness error. Data
    // that does not decode in its encoding is an error at location 1.
    bool parse();

    qint64 location() const { return m_location; }
    // The line of the error being reported (1-based), else of the parser's position.
    qint64 lineNumber() const;
    // The description of the error being reported, or of the last one.
    QString errorDescription() const { return m_errorDescription; }
    // The decoded text; every location counts its UTF-16 code units.
    const QString& text() const { return m_text; }

private:
    class Handler;
    friend class Handler;

    QByteArray m_data;
    StringEncoding m_encoding;
    Callbacks m_callbacks;
    void* m_info;
    QString m_text;
    qint64 m_location = 1;
    qint64 m_errorLine = -1;
    QString m_errorDescription;
    std::unique_ptr<Handler> m_handler;
};

}  // namespace platform
