// Builds the model over a platform tree that was built or parsed elsewhere, and binds a
// document's whole model to a document (copies). Every platform node gets one model node of
// its class (elements, text nodes, the DTD and its declarations; plain nodes for the other
// kinds) with its parent set; ranges stay unset.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"

class QVXMLTreeBuilder {
public:
    // Null for a node that is not a document.
    static QVXMLRef<QVXMLDocument> documentWithNSXMLDocument(platform::XMLRef<platform::XMLNode> document);
    // The model node of `node` and of its whole subtree (namespaces and attributes included).
    static QVXMLNodePtr nodeWithSubtree(const platform::XMLRef<platform::XMLNode>& node);
    // The model DTD of a platform DTD and of its declarations.
    static QVXMLRef<QVXMLDTD> DTDWithDeclarations(const platform::XMLRef<platform::XMLNode>& DTD);
    // Ranges of `document`'s nodes that belong to `from` are moved to `document`, and the
    // DTD, its declarations and the XML declaration are bound to `document`.
    static void bindSubtreeToDocument(QVXMLDocument& document, const QVXMLDocument* from);
};
