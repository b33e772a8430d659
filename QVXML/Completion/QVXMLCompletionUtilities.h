// Look-ups between the editor's node model and a libxml2 tree read from the same text: the
// grammar queries of libxml2 (valid elements, schema completions) work on libxml2's own
// tree, so a completion finds there the node that stands for a model node.
//
// Model XPaths are what the model reports for its nodes (QVXMLNode::XPath): absolute, steps
// separated by "/", each step a name or node test with a 1-based position in brackets.
//
// Threads: no state; the calling thread must own both trees for the call.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"

#include <libxml/tree.h>

#include <optional>

class QVXMLDocument;

class QVXMLCompletionUtilities {
public:
    QVXMLCompletionUtilities() = delete;

    // The first element child of `node` whose range starts at or after `location` (UTF-16
    // units of the current text); null when none does or a child without a range comes first.
    static QVXMLNodePtr nextChildOfStartingFromLocation(const QVXMLNode& node, quint64 location);
    // The decimal number in the brackets that end `step` ("b[12]" -> 12); none without
    // closing bracket or digits before it. Numbers beyond int saturate, as the platform's
    // string-to-int conversion does.
    static std::optional<qint64> indexOfFinalComponentForXPath(const QString& step);
    // What one step selects from `node`: the first node the model's XPath finds, else the
    // first child whose own XPath ends in exactly `step`; null otherwise.
    static QVXMLNodePtr nodeAtXPathFromNode(const QString& step, const QVXMLNode& node);
    // The node of `doc` (read from the same text as `document`) at the model XPath `XPath`:
    // walks the model step by step and builds a libxml2 XPath with the namespaces of each
    // step registered for this look-up only (the default namespace under
    // "quorvel-default-namespace-<n>"). The document node for an XPath without a step ("" or "/"); null when a
    // step is not found, a name is not an NCName, or libxml2 selects nothing.
    static xmlNodePtr xmlNodeAtXPathInXMLDocumentAndXmlDoc(const QString& XPath, QVXMLDocument& document, xmlDocPtr doc);
};
