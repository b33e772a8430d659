// Nodes made straight from UTF-8 text, each in one libxml2 call: a parser's way of building
// a tree, and the short way of XMLNode::nodeWithKindOptions followed by a setter per field,
// whose nodes these equal: an attribute always has one text child (empty for an empty
// value) and the CDATA type, a processing instruction always has content (empty without
// data), names stay as written until insertion resolves their prefixes.
//
// With a document, the nodes are parentless nodes of that document: their names go into its
// name dictionary as they are made, so that inserting them into that document moves
// nothing (inserted elsewhere, they move like any node cut out of a document). Without one,
// they belong to no document.
//
// Ownership and threads: see XMLNode.h; the factory is used on the document's thread.
#pragma once

#include "platform/xml/XMLNode.h"

struct _xmlDoc;

namespace platform {

class XMLNodeFactory {
public:
    // `document` (may be null) is not owned and must outlive the factory's calls; its tree
    // must be live.
    explicit XMLNodeFactory(XMLDocument* document = nullptr) : m_document(document) {}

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
    _xmlDoc* document() const;

    XMLDocument* m_document;  // not owned; may be null
};

}  // namespace platform
