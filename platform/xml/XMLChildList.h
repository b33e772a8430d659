// The child, attribute and namespace lists of elements, documents and DTDs in the platform
// XML tree, spliced by hand so that libxml2 never merges or frees a node behind a
// wrapper's back, and the bookkeeping (XMLChildIndex) that gives children constant-time
// counts and amortised constant-time positions:
// - a parent counts its children once and keeps the count current on every change;
// - appending at the end numbers the new child; any other change clears `numbered`, and
//   the next position asked for renumbers all children in one walk (wrapping them all);
// - a cursor remembers the last child reached by position, so neighbours are one step away.
// A document's DTD is among its libxml2 children but not among ours.
#pragma once

#include "platform/xml/XMLChildIndex.h"
#include "platform/xml/XMLNode.h"

#include <libxml/tree.h>

namespace platform::detail {

class XMLChildList {
public:
    static bool isContainer(XMLNodeKind kind);
    static bool canHoldChild(XMLNodeKind parent, XMLNodeKind child);
    static std::uint32_t childCount(XMLNode* parent);
    static xmlNode* childAt(XMLNode* parent, std::uint32_t index);
    static std::uint32_t indexOf(const XMLNode* node);
    // Throws std::invalid_argument unless `child` is a parentless node that `parent` can
    // hold and that is not an ancestor of `parent`.
    static void checkInsertable(const XMLNode* parent, const XMLNode* child);
    static void insertChild(XMLNode* parent, XMLNode* child, quint64 index);
    // insertChild at the end, with a short way for a node that uses the parent's document
    // dictionary already (made by XMLNodeFactory for that document): a parser's common case.
    static void appendChild(XMLNode* parent, XMLNode* child);
    static void removeChild(XMLNode* parent, quint64 index);
    // removeChild then insertChild, checked before anything changes.
    static void replaceChild(XMLNode* parent, quint64 index, XMLNode* child);
    // Removes every child (a document keeps its DTD).
    static void removeAllChildren(XMLNode* parent);
    // Forgets the bookkeeping of a parent whose children went away.
    static void resetIndex(XMLNode* parent);

    // Appends a node to a parent whose children are not counted yet (no checks, no
    // adoption): used while building copies and DTDs.
    static void appendRaw(xmlNode* parent, xmlNode* child);
    static void unlinkRaw(xmlNode* child);
    static void unlinkAttribute(xmlAttr* attribute);
    static void unlinkNamespace(xmlNode* element, xmlNs* declaration);

    // A document's DTD child, or null.
    static xmlDtd* documentDTD(xmlDoc* doc);
    static void setDocumentDTD(XMLNode* document, XMLNode* dtd);

    static void appendAttribute(XMLNode* element, XMLNode* attribute);
    static void removeAttribute(XMLNode* element, xmlAttr* attribute);
    static void appendNamespace(XMLNode* element, XMLNode* declaration);
    static void removeNamespace(XMLNode* element, xmlNs* declaration);

private:
    static XMLChildIndex* childIndexOf(XMLNode* parent);
    static void renumber(XMLNode* parent);
};

// Children of a libxml2 parent as our lists see them: a document's DTD nodes are skipped.
xmlNode* firstListedChild(const xmlNode* parent);
xmlNode* nextListedSibling(const xmlNode* node);

}  // namespace platform::detail
