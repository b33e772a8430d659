// The part of a document that the schema completion query reads, built as a small libxml2
// tree from the model instead of reading the whole text again: the elements from the root
// down to the parent of the place, each with its element siblings, and the parent's element
// children. Each copied element keeps its name, namespace and namespace declarations; those
// on the path and the child at the place also keep their xsi attributes (xsi:type decides a
// type on the way down). Text, comments and processing instructions are left out: the query
// skips them.
//
// Only sound when the model is the parse of the current text and that text is well-formed
// and has no DTD (no entity references, no defaulted attributes): then libxml2 would read
// the same elements, names, namespaces and attribute values. The caller decides that; build()
// refuses what it can see is not so (an incomplete element, a node without a range, an
// entity reference on the way).
//
// Threads: the thread that owns the model (the main thread for the window's tree); the tree
// built is the caller's.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "platform/LibXMLForward.h"

#include <QByteArray>

class QVXMLSchemaCompletionSkeleton {
public:
    struct Result {
        platform::libxml::OwnedTree tree;
        xmlNodePtr parent = nullptr;  // the document node or the element standing for `parent`
        xmlNodePtr next = nullptr;    // the element standing for `next`; null for none
    };

    // The tree for the place in `parent` (the document or an element of it) before `next` (an
    // element child of `parent`, or null for the end). No tree when the model cannot stand for
    // the text (see above) or libxml2 has no memory.
    static Result build(const QVXMLNode& parent, const QVXMLNodePtr& next, const QByteArray& documentURL);
};
