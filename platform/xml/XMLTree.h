// The machinery under XMLNode: wrappers and ownership (XMLChildList has the lists). Only the
// platform XML tree's own files use it.
//
// Invariants kept here (see XMLNode.h for the public contract):
// - A libxml2 object has a wrapper exactly when its `_private` is non-null. Wrappers are
//   destroyed only together with their object.
// - Every node of one subtree has the same `doc`. Nodes of a document's tree point at it;
//   a parentless subtree points at the document it came from (counted in that document's
//   m_foreignSubtrees) or at none when it was made on its own. Names (and short texts of a
//   parse) may live in the document's dictionary; moving a subtree to another document
//   moves them (adopt). Namespace declarations and everything in DTDs are plainly allocated.
// - An element's or attribute's `ns` points at a process-wide binding record, never at a
//   declaration (see XMLNamespaces.h).
// - DTDs in our trees are lists (see XMLDTD.h): their declarations each live in a
//   one-declaration holder DTD owned by the declaration's wrapper, or are owned by the
//   wrapper outright (see XMLDeclarations.h); the DTD and its
//   children never belong to a document dictionary. A document keeps its DTD among its
//   libxml2 children; a parsed document also keeps the DTD libxml2 read as its intSubset,
//   out of the child list, so that entity references resolve.
// - No libxml2 function that links, unlinks or merges nodes (xmlAddChild and the like) is
//   used on our trees: XMLChildList splices the lists, so nothing is merged or freed behind
//   a wrapper's back. libxslt, which may change its input, only ever gets a copy.
#pragma once

#include "platform/xml/XMLNode.h"

#include <libxml/tree.h>

namespace platform::detail {

// The wrapper of a namespace declaration (an xmlNs, which has no parent pointer).
class XMLNamespaceNode : public XMLNode {
public:
    xmlNode* owner = nullptr; // the element whose nsDef list holds the declaration; not owned

private:
    friend class XMLTree;
    explicit XMLNamespaceNode(void* ns) : XMLNode(ns, XMLNodeKind::Namespace) {}
    ~XMLNamespaceNode() = default;
};

class XMLTree {
public:
    // --- wrappers
    static XMLNodeKind kindOfType(int type);
    // The wrapper of a libxml2 object, made on first request; null for null. Namespace
    // declarations go through wrapNamespace, which needs the owning element.
    static XMLNode* wrap(void* object);
    static XMLNode* wrapNamespace(xmlNs* ns, xmlNode* owner);
    static XMLNode* existingWrapper(const void* object)
    {
        if (!object)
            return nullptr;
        // A namespace declaration keeps `_private` elsewhere than the other libxml2 objects.
        auto* node = static_cast<const xmlNode*>(object);
        return static_cast<XMLNode*>(node->type == XML_NAMESPACE_DECL ? static_cast<const xmlNs*>(object)->_private
                                                                        : node->_private);
    }
    // A wrapped object made by us: wraps it and hands back the first reference.
    static XMLRef<XMLNode> adoptNew(void* object);

    static void* object(const XMLNode* node) { return node->m_node; }
    // Points a declaration wrapper at a replacement object (see XMLDeclarations).
    static void setObject(XMLNode* node, void* object);
    static xmlNode* xmlNodeOf(const XMLNode* node) { return static_cast<xmlNode*>(node->m_node); }
    static xmlNs* xmlNsOf(const XMLNode* node) { return static_cast<xmlNs*>(node->m_node); }
    static xmlDoc* xmlDocOf(const XMLNode* node) { return static_cast<xmlDoc*>(node->m_node); }
    static xmlDtd* xmlDtdOf(const XMLNode* node) { return static_cast<xmlDtd*>(node->m_node); }
    static xmlNode* namespaceOwner(const XMLNode* node);
    static void setNamespaceOwner(XMLNode* node, xmlNode* owner);
    static xmlDtd* holderOf(const XMLNode* declaration);
    static void setHolder(XMLNode* declaration, xmlDtd* holder);
    // A declaration without a holder, whose wrapper frees it field by field.
    static bool isOwnedOutright(const XMLNode* declaration)
    {
        return declaration->m_flags & XMLNode::OwnedOutright;
    }
    static void setOwnedOutright(XMLNode* declaration, bool on);

    static bool hasExplicitURI(const xmlNode* node)
    {
        const XMLNode* wrapper = existingWrapper(node);
        return wrapper && (wrapper->m_flags & XMLNode::ExplicitURI);
    }
    static void setExplicitURI(XMLNode* node, bool on);
    static std::uint32_t refCount(const XMLNode* node) { return node->m_refs; }

    // --- lifecycle
    static void lastReferenceDropped(XMLNode* node);
    // Whether the node is the root of a parentless subtree (documents are not).
    static bool isParentless(const XMLNode* node);
    // The document whose dictionary a subtree rooted at `object` uses, or null.
    static xmlDoc* dictionaryDocument(const void* object);
    // A document's xmlDoc as the caller may see it: null once its tree was freed.
    static xmlDoc* liveDocument(xmlDoc* doc);
    // The document at the top of `node`'s tree, or null when the top is not a live document.
    static xmlDoc* treeDocument(const xmlNode* node);
    // Frees a subtree that no longer has a parent. Referenced wrappers inside it (and the
    // root itself when referenced) are cut out and live on as parentless subtrees.
    static void releaseParentless(void* object);
    // Frees the subtree of a parentless, unreferenced (or unwrapped) object.
    static void freeSubtree(void* object);
    // Counts a new parentless subtree (a copy) against the document whose dictionary it uses.
    static void registerParentless(void* object);
    // Adds `delta` to the count of `doc`'s parentless subtrees (nothing for null); the
    // document's record goes when the count drops to 0 after its tree was freed.
    static void noteParentless(xmlDoc* doc, int delta);

    // Moves the parentless subtree at `object` into `doc`'s dictionary (null: none) and
    // settles the foreign-subtree count of the document it leaves.
    static void prepareForInsertion(void* object, xmlDoc* doc);

    // --- documents
    // Wraps a document libxml2 built (parse, transformation): clears stale `_private`
    // pointers, rebinds namespaces, turns its DTD into our list form.
    static XMLRef<XMLDocument> adoptParsedDocument(xmlDoc* doc);
    // A new empty document with a name dictionary.
    static xmlDoc* newDocument();

private:
    static XMLNode* makeWrapper(void* object, XMLNodeKind kind);
    static void destroyWrapper(XMLNode* node);
    static void freeDocumentShell(XMLDocument* document);
    static void releaseDocumentTree(XMLDocument* document);
    static void rescue(void* object, xmlNode* parent);
    static void freeDeclaration(XMLNode* declaration);
    static void adopt(xmlNode* root, xmlDoc* from, xmlDoc* to);
};

}  // namespace platform::detail
