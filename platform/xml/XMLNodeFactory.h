// Nodes for one document, made straight from UTF-8 text: a parser's way of building a tree.
//
// Each node is parentless (as from XMLNode::nodeWithKindOptions and a setter per field) but
// is made in one libxml2 call, with its names in the document's name dictionary from the
// start, so that inserting it into that document moves nothing. Inserted elsewhere, it is
// moved like any node cut out of a document. The nodes equal what the setters would make:
// an attribute always has one text child (empty for an empty value), a processing
// instruction always has content (empty without data), names stay as written until
// insertion resolves their prefixes.
//
// Ownership and threads: see XMLNode.h; the factory is used on the document's thread.
#pragma once

#include "platform/xml/XMLNode.h"

namespace platform {

class XMLNodeFactory {
public:
    // `document` is not owned and must outlive the factory's calls; its tree must be live.
    explicit XMLNodeFactory(XMLDocument* document) : m_document(document) {}

    // `qualifiedName`, `prefix`, `uri`, `target` and `text` of a comment are NUL-terminated;
    // texts and values are given with their byte lengths.
    XMLRef<XMLElement> element(const char* qualifiedName) const;
    XMLRef<XMLNode> attribute(const char* qualifiedName, const char* value, qsizetype length) const;
    // A namespace declaration: `prefix` "" for the default namespace.
    XMLRef<XMLNode> namespaceDeclaration(const char* prefix, const char* uri) const;
    XMLRef<XMLNode> text(const char* text, qsizetype length) const;
    XMLRef<XMLNode> comment(const char* text) const;
    // `data` may be null (no data).
    XMLRef<XMLNode> processingInstruction(const char* target, const char* data) const;

private:
    XMLDocument* m_document;
};

}  // namespace platform
