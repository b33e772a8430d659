/*
 * Ties libxml2 objects to their wrappers and decides when either is freed. An object's private
 * slot points to its single wrapper, so repeated wrapping finds the same one. When the last
 * reference on a parentless node goes, its subtree is freed, but descendants that are still
 * referenced are cut out first and live on as parentless subtrees. Such subtrees may use strings
 * from their document's dictionary, so the document counts them and its shell outlives its tree
 * until the count is zero. Moving a subtree to another document rehomes those strings before the
 * old count is lowered.
 */
#include "platform/xml/XMLTree.h"
#include "platform/xml/XMLStrings.h"
#include "platform/libxml/Library.h"

#include "platform/SystemLog.h"

#include "platform/xml/XMLChildList.h"
#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLDeclarations.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLNamespaces.h"

#include <libxml/dict.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>

namespace platform::detail {

namespace {

// libxml2 keeps `type` at the same offset in its node structures and in xmlNs, so it can be read
// before the real type is known. The private field sits elsewhere in xmlNs, hence the split.
void** privateSlot(void* object)
{
    auto* node = static_cast<xmlNode*>(object);
    if (node->type == XML_NAMESPACE_DECL)
        return &static_cast<xmlNs*>(object)->_private;
    return &node->_private;
}

bool isDeclarationType(int type)
{
    return type == XML_ELEMENT_DECL || type == XML_ATTRIBUTE_DECL || type == XML_ENTITY_DECL
        || type == XML_NOTATION_NODE;
}

// The next node after `node`'s subtree within `root`'s subtree, or null.
xmlNode* skipSubtree(xmlNode* node, const xmlNode* root)
{
    // With root holding a and c, and a holding b, the node after b is c: b has no sibling, so the
    // walk climbs to a and takes its next. From c it climbs to root and ends, so root's own
    // siblings are never reached.
    while (node && node != root) {
        if (node->next)
            return node->next;
        node = node->parent;
    }
    return nullptr;
}

}  // namespace

// --- wrappers

XMLNodeKind XMLTree::kindOfType(int type)
{
    switch (type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return XMLNodeKind::Document;
    case XML_ELEMENT_NODE:
        return XMLNodeKind::Element;
    case XML_ATTRIBUTE_NODE:
        return XMLNodeKind::Attribute;
    case XML_NAMESPACE_DECL:
        return XMLNodeKind::Namespace;
    case XML_PI_NODE:
        return XMLNodeKind::ProcessingInstruction;
    case XML_COMMENT_NODE:
        return XMLNodeKind::Comment;
    // CDATA sections and entity references count as text. Types not listed become Invalid.
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
        return XMLNodeKind::Text;
    case XML_DTD_NODE:
        return XMLNodeKind::DTD;
    case XML_ENTITY_DECL:
        return XMLNodeKind::EntityDeclaration;
    case XML_ATTRIBUTE_DECL:
        return XMLNodeKind::AttributeDeclaration;
    case XML_ELEMENT_DECL:
        return XMLNodeKind::ElementDeclaration;
    case XML_NOTATION_NODE:
        return XMLNodeKind::NotationDeclaration;
    default:
        return XMLNodeKind::Invalid;
    }
}

// The class chosen here must match the one destroyWrapper deletes for the same kind. The slot is
// overwritten, so the object must not have a wrapper yet.
XMLNode* XMLTree::makeWrapper(void* object, XMLNodeKind kind)
{
    XMLNode* node;
    switch (kind) {
    case XMLNodeKind::Document:
        node = new XMLDocument(object);
        break;
    case XMLNodeKind::Element:
        node = new XMLElement(object);
        break;
    case XMLNodeKind::DTD:
        node = new XMLDTD(object);
        break;
    case XMLNodeKind::Namespace:
        node = new XMLNamespaceNode(object);
        break;
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration:
        node = new XMLDTDNode(object, kind);
        break;
    default:
        node = new XMLNode(object, kind);
        break;
    }
    *privateSlot(object) = node;
    return node;
}

// Clears the slot so that later lookups cannot find the deleted wrapper. The libxml2 object itself
// is left alone, but must still be valid, so this runs before the object is freed.
void XMLTree::destroyWrapper(XMLNode* node)
{
    *privateSlot(node->m_node) = nullptr;
    switch (node->kind()) {
    case XMLNodeKind::Document:
        delete static_cast<XMLDocument*>(node);
        break;
    case XMLNodeKind::Element:
        delete static_cast<XMLElement*>(node);
        break;
    case XMLNodeKind::DTD:
        delete static_cast<XMLDTD*>(node);
        break;
    case XMLNodeKind::Namespace:
        delete static_cast<XMLNamespaceNode*>(node);
        break;
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration:
        delete static_cast<XMLDTDNode*>(node);
        break;
    default:
        delete node;
        break;
    }
}

// An existing wrapper is returned before the assertions, so declarations and namespaces that
// already have one pass. A new namespace wrapper needs its element, which xmlNs does not record;
// wrapNamespace takes it as an argument.
XMLNode* XMLTree::wrap(void* object)
{
    if (!object)
        return nullptr;
    if (XMLNode* node = existingWrapper(object))
        return node;
    const int type = static_cast<xmlNode*>(object)->type;
    Q_ASSERT_X(type != XML_NAMESPACE_DECL, "XMLTree::wrap", "namespace declarations need their element");
    Q_ASSERT_X(!isDeclarationType(type), "XMLTree::wrap", "declarations are wrapped when they are made");
    return makeWrapper(object, kindOfType(type));
}

XMLNode* XMLTree::wrapNamespace(xmlNs* ns, xmlNode* owner)
{
    if (!ns)
        return nullptr;
    XMLNode* node = existingWrapper(ns);
    if (!node)
        node = makeWrapper(ns, XMLNodeKind::Namespace);
    // Refreshed for an existing wrapper too, since the wrapper is the only place that records
    // which element holds the declaration.
    static_cast<XMLNamespaceNode*>(node)->owner = owner;
    return node;
}

// Returns a counted reference on an object that has just been made. A namespace starts without an
// owner, which is what makes it parentless. The document's count of parentless subtrees is not
// touched here; registerParentless does that.
XMLRef<XMLNode> XMLTree::adoptNew(void* object)
{
    auto* node = static_cast<xmlNode*>(object);
    XMLNode* wrapper = existingWrapper(object);
    if (!wrapper) {
        wrapper = node->type == XML_NAMESPACE_DECL ? wrapNamespace(static_cast<xmlNs*>(object), nullptr)
                                                   : makeWrapper(object, kindOfType(node->type));
    }
    return XMLRef<XMLNode>(wrapper);
}

// Points a wrapper at another libxml2 object, so references held on the wrapper stay valid. The
// old object is not freed, and any wrapper recorded in the new object's slot is replaced.
void XMLTree::setObject(XMLNode* node, void* object)
{
    *privateSlot(node->m_node) = nullptr;
    node->m_node = object;
    *privateSlot(object) = node;
}

xmlNode* XMLTree::namespaceOwner(const XMLNode* node)
{
    return static_cast<const XMLNamespaceNode*>(node)->owner;
}

void XMLTree::setNamespaceOwner(XMLNode* node, xmlNode* owner)
{
    static_cast<XMLNamespaceNode*>(node)->owner = owner;
}

// The cast is unchecked: the wrapper must be of one of the four declaration kinds.
xmlDtd* XMLTree::holderOf(const XMLNode* declaration)
{
    return static_cast<const XMLDTDNode*>(declaration)->m_holder;
}

void XMLTree::setHolder(XMLNode* declaration, xmlDtd* holder)
{
    static_cast<XMLDTDNode*>(declaration)->m_holder = holder;
}

// The flag selects how freeDeclaration releases the memory.
void XMLTree::setOwnedOutright(XMLNode* declaration, bool on)
{
    if (on)
        declaration->m_flags |= XMLNode::OwnedOutright;
    else
        declaration->m_flags &= ~XMLNode::OwnedOutright;
}

void XMLTree::setExplicitURI(XMLNode* node, bool on)
{
    if (on)
        node->m_flags |= XMLNode::ExplicitURI;
    else
        node->m_flags &= ~XMLNode::ExplicitURI;
}

// --- lifecycle

bool XMLTree::isParentless(const XMLNode* node)
{
    // A document is the root of its tree and is never parentless; lastReferenceDropped handles it
    // before asking. A namespace is judged by its recorded owner.
    switch (node->kind()) {
    case XMLNodeKind::Document:
        return false;
    case XMLNodeKind::Namespace:
        return namespaceOwner(node) == nullptr;
    case XMLNodeKind::Attribute:
        return static_cast<const xmlAttr*>(node->m_node)->parent == nullptr;
    default:
        return xmlNodeOf(node)->parent == nullptr;
    }
}

// Gives the document whose dictionary may hold the object's strings. Namespaces, DTDs and
// declarations give null, and noteParentless ignores null, so these kinds do not keep a document
// shell alive.
xmlDoc* XMLTree::dictionaryDocument(const void* object)
{
    auto* node = static_cast<const xmlNode*>(object);
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return node->doc;
    default:
        return nullptr;
    }
}

// A document whose tree has been released exists only as a shell for its dictionary and counts as
// no document.
xmlDoc* XMLTree::liveDocument(xmlDoc* doc)
{
    auto* wrapper = static_cast<XMLDocument*>(existingWrapper(doc));
    return (wrapper && !wrapper->m_treeReleased) ? doc : nullptr;
}

xmlDoc* XMLTree::treeDocument(const xmlNode* node)
{
    if (!node)
        return nullptr;
    // xmlNs has no parent field, so it must be turned away before the climb.
    if (node->type == XML_NAMESPACE_DECL)
        return nullptr;
    // The climb is used instead of `node->doc` because a detached subtree keeps that field while
    // no longer belonging to the document's tree.
    while (node->parent)
        node = node->parent;
    if (node->type != XML_DOCUMENT_NODE && node->type != XML_HTML_DOCUMENT_NODE)
        return nullptr;
    return liveDocument(const_cast<xmlDoc*>(reinterpret_cast<const xmlDoc*>(node)));
}

void XMLTree::lastReferenceDropped(XMLNode* node)
{
    if (node->kind() == XMLNodeKind::Document) {
        auto* document = static_cast<XMLDocument*>(node);
        if (!document->m_treeReleased)
            releaseDocumentTree(document);
        // With parentless subtrees left, the shell stays and noteParentless frees it when the last
        // one goes.
        if (document->m_foreignSubtrees == 0)
            freeDocumentShell(document);
        return;
    }
    if (!isParentless(node))
        return; // the tree it belongs to owns it
    void* object = node->m_node;
    // Read before the free, as the node is gone afterwards. The count is lowered last because that
    // may free the dictionary, which freeing the subtree still consults.
    xmlDoc* doc = dictionaryDocument(object);
    freeSubtree(object);
    noteParentless(doc, -1);
}

// Example: a document is dropped while two of its elements are still referenced. Its count is 2
// and the shell stays; the first release makes it 1, the second 0, and then the shell is freed.
void XMLTree::noteParentless(xmlDoc* doc, int delta)
{
    if (!doc)
        return;
    auto* document = static_cast<XMLDocument*>(existingWrapper(doc));
    Q_ASSERT_X(document, "XMLTree::noteParentless", "every document in use has a wrapper");
    if (delta < 0 && document->m_foreignSubtrees == 0) {
        diagnostic(SystemLog::Error, QStringLiteral("XMLTree: a document's parentless subtree count went below 0"));
        return;
    }
    document->m_foreignSubtrees += delta;
    // All three conditions are needed: the tree may still be in place, or someone may still hold
    // the document itself.
    if (delta < 0 && document->m_foreignSubtrees == 0 && document->m_treeReleased && document->m_refs == 0)
        freeDocumentShell(document);
}

void XMLTree::freeDocumentShell(XMLDocument* document)
{
    xmlDoc* doc = xmlDocOf(document);
    // The slot lies inside the document, so the wrapper goes first.
    destroyWrapper(document);
    xmlFreeDoc(doc); // its children are gone; frees the entity store, IDs, dictionary
}

void XMLTree::releaseDocumentTree(XMLDocument* document)
{
    xmlDoc* doc = xmlDocOf(document);
    // Each child is unlinked before the decision, so a referenced one survives as a counted
    // parentless subtree and the others are freed.
    while (xmlNode* child = doc->children) {
        XMLChildList::unlinkRaw(child);
        releaseParentless(child);
    }
    XMLChildList::resetIndex(document);
    document->m_treeReleased = true;
}

void XMLTree::registerParentless(void* object)
{
    noteParentless(dictionaryDocument(object), +1);
}

// Expects an object already unlinked and not yet counted. If it is referenced it is counted and
// kept; otherwise it is freed without touching the count.
void XMLTree::releaseParentless(void* object)
{
    XMLNode* wrapper = existingWrapper(object);
    if (wrapper && wrapper->m_refs > 0) {
        noteParentless(dictionaryDocument(object), +1);
        return;
    }
    freeSubtree(object);
}

// Detaches a still referenced object from a tree about to be freed. `parent` matters for
// namespaces only, which cannot name their element; they also return early, as they are not
// counted.
void XMLTree::rescue(void* object, xmlNode* parent)
{
    auto* node = static_cast<xmlNode*>(object);
    switch (node->type) {
    case XML_ATTRIBUTE_NODE:
        XMLChildList::unlinkAttribute(reinterpret_cast<xmlAttr*>(node));
        break;
    case XML_NAMESPACE_DECL:
        XMLChildList::unlinkNamespace(parent, static_cast<xmlNs*>(object));
        setNamespaceOwner(existingWrapper(object), nullptr);
        return;
    default:
        XMLChildList::unlinkRaw(node);
        break;
    }
    noteParentless(dictionaryDocument(object), +1);
}

void XMLTree::freeDeclaration(XMLNode* declaration)
{
    // Holder and ownership flag are read first, because the holder and flag live in the wrapper
    // that is destroyed next.
    xmlNode* decl = xmlNodeOf(declaration);
    xmlDtd* holder = holderOf(declaration);
    const bool outright = isOwnedOutright(declaration);
    destroyWrapper(declaration);
    if (outright) {
        XMLDeclarations::freeOwnedOutright(decl);
        return;
    }
    // A notation's list node and its name are freed by hand before the holder DTD is.
    if (decl->type == XML_NOTATION_NODE) {
        xmlFree(const_cast<xmlChar*>(decl->name));
        xmlFree(decl);
    }
    xmlFreeDtd(holder);
}

// The root must already be detached, and references on it are not checked: the caller has decided
// that it goes. Only what lies below is examined for references.
void XMLTree::freeSubtree(void* object)
{
    auto* root = static_cast<xmlNode*>(object);
    XMLNode* rootWrapper = existingWrapper(object);
    switch (root->type) {
    case XML_ATTRIBUTE_NODE:
        if (rootWrapper)
            destroyWrapper(rootWrapper);
        xmlFreeProp(reinterpret_cast<xmlAttr*>(root));
        return;
    case XML_NAMESPACE_DECL:
        if (rootWrapper)
            destroyWrapper(rootWrapper);
        xmlFreeNs(static_cast<xmlNs*>(object));
        return;
    case XML_DTD_NODE: {
        auto* dtd = reinterpret_cast<xmlDtd*>(root);
        // Children that are still referenced leave the DTD here, so xmlFreeDtd does not take them
        // along.
        while (xmlNode* child = dtd->children) {
            XMLChildList::unlinkRaw(child);
            releaseParentless(child);
        }
        if (rootWrapper)
            destroyWrapper(rootWrapper);
        xmlFreeDtd(dtd);
        return;
    }
    case XML_ELEMENT_DECL:
    case XML_ATTRIBUTE_DECL:
    case XML_ENTITY_DECL:
    case XML_NOTATION_NODE:
        freeDeclaration(rootWrapper);
        return;
    default:
        break;
    }

    // Element, text, comment or processing instruction: cut out what is still referenced,
    // drop the other wrappers, then let libxml2 free the rest in one go.
    xmlNode* node = root;
    while (node) {
        if (node != root) {
            if (XMLNode* wrapper = existingWrapper(node)) {
                if (wrapper->m_refs > 0) {
                    // The next node is found before the cut, since unlinking removes the links the
                    // search follows. If a in root holds x and a is referenced, the walk goes on
                    // behind a; x and its wrapper stay with a untouched.
                    xmlNode* next = skipSubtree(node, root);
                    rescue(node, node->parent);
                    node = next;
                    continue;
                }
                destroyWrapper(wrapper);
            }
        }
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttr* a = node->properties; a;) {
                // Saved first because a rescue unlinks the attribute from this list. The namespace
                // loop below does the same.
                xmlAttr* next = a->next;
                if (XMLNode* wrapper = existingWrapper(a)) {
                    if (wrapper->m_refs > 0)
                        rescue(a, node);
                    else
                        destroyWrapper(wrapper);
                }
                a = next;
            }
            for (xmlNs* ns = node->nsDef; ns;) {
                xmlNs* next = ns->next;
                if (XMLNode* wrapper = existingWrapper(ns)) {
                    if (wrapper->m_refs > 0)
                        rescue(ns, node);
                    else
                        destroyWrapper(wrapper);
                }
                ns = next;
            }
            // Only elements are descended into. The children pointer of an entity reference leads
            // to the entity's declaration, which the reference does not own.
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        node = skipSubtree(node, root);
    }
    if (rootWrapper)
        destroyWrapper(rootWrapper);
    // xmlFreeNode consults the dictionary of the node's document to tell which strings to free, so
    // that document must still exist.
    xmlFreeNode(root);
}

// libxml2 treats a string as heap memory unless the node's document dictionary owns it. Changing
// `doc` alone would make it free dictionary strings or keep using a dictionary that is gone, so
// names and content are moved along. Either document may be null.
void XMLTree::adopt(xmlNode* root, xmlDoc* from, xmlDoc* to)
{
    xmlDict* fromDict = from ? from->dict : nullptr;
    xmlDict* toDict = to ? to->dict : nullptr;
    auto moveName = [&](const xmlChar*& name) {
        if (!name || isStaticName(name))
            return;
        const bool inFromDict = fromDict && xmlDictOwns(fromDict, name);
        // A target dictionary gets the name interned, and a heap copy is freed after the lookup
        // has read it. Without a target dictionary, a name owned by the old one is duplicated; a
        // heap name stays as it is.
        if (toDict) {
            const xmlChar* interned = xmlDictLookup(toDict, name, -1);
            if (!inFromDict)
                xmlFree(const_cast<xmlChar*>(name));
            name = interned;
        } else if (inFromDict) {
            name = xmlStrdup(name);
        }
    };
    auto moveContent = [&](xmlNode* node) {
        if (!node->content)
            return;
        // libxml2 can store a short text inside the node, over the `properties` and `nsDef`
        // fields. The text is copied out before those fields are cleared, as clearing destroys it.
        if (node->content == reinterpret_cast<xmlChar*>(&node->properties)) {
            node->content = xmlStrdup(node->content);
            node->properties = nullptr;
            node->nsDef = nullptr;
        } else if (fromDict && xmlDictOwns(fromDict, node->content)) {
            node->content = xmlStrdup(node->content);
        }
    };
    auto moveLeaf = [&](xmlNode* node) {
        moveName(node->name);
        if (node->type == XML_ENTITY_REF_NODE) {
            // They pointed at the old document's entity; lookups go by name from now on.
            node->children = node->last = nullptr;
            // Dropped without freeing, because the text belongs to the entity.
            node->content = nullptr;
        } else
            moveContent(node);
        node->doc = to;
    };
    auto moveAttribute = [&](xmlAttr* a) {
        moveName(a->name);
        // The old document's ID table must not keep pointing at an attribute that has left it. The
        // attribute arrives as ordinary CDATA and is not entered in the new document's table.
        if (a->atype == XML_ATTRIBUTE_ID) {
            if (from)
                xmlRemoveID(from, a);
            a->atype = XML_ATTRIBUTE_CDATA;
        }
        for (xmlNode* c = a->children; c; c = c->next)
            moveLeaf(c);
        a->doc = to;
    };

    if (root->type == XML_ATTRIBUTE_NODE) {
        moveAttribute(reinterpret_cast<xmlAttr*>(root));
        return;
    }
    // The walk uses the tree's own links instead of recursion, so depth costs no stack. Namespace
    // declarations need no move: libxml2 keeps their strings on the heap.
    xmlNode* node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            moveName(node->name);
            node->doc = to;
            for (xmlAttr* a = node->properties; a; a = a->next)
                moveAttribute(a);
            if (node->children) {
                node = node->children;
                continue;
            }
        } else {
            moveLeaf(node);
        }
        node = skipSubtree(node, root);
    }
}

// Expects an object counted as parentless, and removes it from that count. When the last subtree
// of a dropped document A goes into B, its strings are moved first; then A's count falls to 0 and
// its shell is freed with the dictionary. The reverse order would pull the strings away from under
// adopt.
void XMLTree::prepareForInsertion(void* object, xmlDoc* doc)
{
    xmlDoc* from = dictionaryDocument(object);
    auto* node = static_cast<xmlNode*>(object);
    const bool movesDocuments = node->type != XML_NAMESPACE_DECL && node->type != XML_DTD_NODE
                             && !isDeclarationType(node->type);
    if (movesDocuments && from != doc)
        adopt(node, from, doc);
    noteParentless(from, -1);
}

// --- documents

xmlDoc* XMLTree::newDocument()
{
    platform::libxml::Library::ensureInitialized();
    xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
    // xmlNewDoc leaves the dictionary null. With one in place, adopt interns the names of nodes
    // that move in.
    doc->dict = xmlDictCreate();
    return doc;
}

// Takes ownership of `doc`, which must not have a wrapper yet, and returns the first reference on
// it.
XMLRef<XMLDocument> XMLTree::adoptParsedDocument(xmlDoc* doc)
{
    if (!doc->dict)
        doc->dict = xmlDictCreate();
    XMLNamespaces::adoptParsedTree(reinterpret_cast<xmlNode*>(doc));
    // libxml2's DTD stays as the document's entity store, out of the child list; the
    // child list gets our list form of it.
    if (xmlDtd* native = doc->intSubset) {
        native->_private = nullptr;
        auto* nativeNode = reinterpret_cast<xmlNode*>(native);
        // The list form takes over the DTD's exact place among the children, so a comment before
        // the DOCTYPE stays before it. This is skipped when the DTD is not linked under the
        // document.
        if (nativeNode->parent == reinterpret_cast<xmlNode*>(doc)) {
            xmlNode* list = reinterpret_cast<xmlNode*>(XMLDeclarations::listFormOf(native));
            list->parent = nativeNode->parent;
            list->prev = nativeNode->prev;
            list->next = nativeNode->next;
            if (list->prev)
                list->prev->next = list;
            else
                doc->children = list;
            if (list->next)
                list->next->prev = list;
            else
                doc->last = list;
            // Cleared only after the links have been copied. The native DTD remains reachable
            // through `intSubset`.
            nativeNode->prev = nativeNode->next = nullptr;
        }
    }
    auto* document = static_cast<XMLDocument*>(makeWrapper(doc, XMLNodeKind::Document));
    return XMLRef<XMLDocument>(document);
}

}  // namespace platform::detail
