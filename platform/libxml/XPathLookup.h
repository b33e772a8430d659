// XPath look-ups in a libxml2 tree that is not the platform tree (a tree read again from a
// text): one evaluation context over the tree, owned, with the namespace prefixes the caller
// registers. For the platform tree use platform::XMLNode's queries instead.
//
// Threads: one thread at a time; the caller owns the tree for the object's life.
#pragma once

#include <QString>

#include <libxml/xpath.h>

#include <memory>

namespace platform::libxml {

class XPathLookup {
public:
    // isValid() is false when there is no tree or libxml2 could not make the context.
    explicit XPathLookup(xmlDocPtr tree);
    ~XPathLookup();
    XPathLookup(const XPathLookup&) = delete;
    XPathLookup& operator=(const XPathLookup&) = delete;

    bool isValid() const { return m_context != nullptr; }
    // Binds `prefix` to `URI` for later evaluations (a second call for a prefix rebinds it).
    void registerNamespace(const QString& prefix, const QString& URI);
    // The first node `path` selects, in document order; null for an empty path, an expression
    // libxml2 cannot evaluate, or one that selects no node.
    xmlNodePtr firstSelectedNode(const QString& path);

    // Whether `name` is an NCName (a name that can stand in an XPath step unquoted).
    static bool isNCName(const QString& name);

private:
    xmlXPathContextPtr m_context = nullptr;
};

}  // namespace platform::libxml
