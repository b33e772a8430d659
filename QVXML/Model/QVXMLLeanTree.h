// Builds the platform tree of nodes a parser made lean (without platform nodes; see
// QVXMLLeanContent), the first time something asks for a platform node of that tree.
//
// The nodes are made and joined in the order the parser would have made and joined them:
// an element with its namespace declarations and attributes first, then joined to its
// parent, then its children in order; so the platform tree is the one an eager parse builds
// (namespace prefixes settle the same way) and the model keeps its nodes, their identity and
// their ranges. A document's lean children go in at their places among the children that
// already have platform nodes (comments before a DTD, say).
//
// A tree is built whole: from a lean node the walk goes up through its lean ancestors to
// the document (or to a parentless lean node) and builds everything lean below it.
//
// Threads: on the thread that uses the tree (a tree is used by one thread at a time).
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"

#include <atomic>

namespace platform {
class XMLNode;
class XMLNodeFactory;
template <class T>
class XMLRef;
}  // namespace platform

class QVXMLLeanTree {
public:
    // Builds the platform tree that `node` (lean, or a document with lean nodes) belongs to.
    static void build(const QVXMLAbstractNode& node);
    // How many documents had their platform trees built in this process (benches and tests
    // watch it). Parentless nodes built on their own (a parser's comment joining a DTD, say)
    // do not count.
    static quint64 buildCount() { return s_buildCount.load(std::memory_order_relaxed); }

private:
    static void buildDocument(QVXMLAbstractDocument& document);
    // The lean children of `parent` (an element or a document) and everything below them.
    static void buildChildren(const QVXMLAbstractNode& parent, platform::XMLNode& platformParent,
                              const platform::XMLNodeFactory& factory);
    // The platform node of lean `node`, with its namespace declarations and attributes; the
    // node holds it from then on and is no longer lean.
    static platform::XMLNode* makePlatformNode(const QVXMLAbstractNode& node, const platform::XMLNodeFactory& factory);

    static std::atomic<quint64> s_buildCount;
};
