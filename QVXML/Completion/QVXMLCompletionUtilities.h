// Look-ups between the editor's node model and a libxml2 tree read from the same text: the
// grammar queries of libxml2 (valid elements, schema completions) work on libxml2's own
// tree, so a completion finds there the node that stands for a model node.
//
// Model XPaths are what the model reports for its nodes (QVXMLNode::XPath): absolute, steps
// separated by "/", each step a name or node test with a 1-based position in brackets.
//
// Threads: no state; the calling thread must own both trees for the call.
//
// An object of the class is the completion engine of one request of the text view: it
// classifies the caret (QVXMLCompletionContext), assembles the items of that place in the
// order they are produced (DTD queries, schema completions, templates), leaving out only
// items whose plain text is already listed, and keeps the filter text and the text carried
// over into a replaced opening tag. The view must outlive the engine. Main thread only.
#pragma once

#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Completion/QVXMLCompletionContext.h"
#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/LibXMLForward.h"
#include "platform/URL.h"

#include <QString>

#include <memory>
#include <optional>

class QVXMLDocument;

class QVXMLCompletionUtilities {
public:
    // An engine for one request; the base path is `baseURL`'s path, or the current directory
    // for a null URL.
    static std::unique_ptr<QVXMLCompletionUtilities> completionsForTextViewBaseURL(QVXMLCompletionContextView& textView,
                                                                                   const platform::URL& baseURL);
    QVXMLCompletionUtilities(QVXMLCompletionContextView& textView, const std::optional<QString>& basePath);

    // The items at the caret; sets the view's filter and replacement ranges, the filter and
    // (in an opening tag) the carry-over fields. Never null, possibly empty.
    QVXMLCompletionArray completionsIncludingAttributeValuesInsertLeadingWhitespaceIfNecessaryElementsAreSelfClosing(
        bool includeAttributeValues, bool insertLeadingWhitespaceIfNecessary, bool elementsAreSelfClosing);
    // The document-level items: the DTD's root items when `document` has a DTD; else the XML
    // declaration (unless the text starts with "<?xml"), two DOCTYPE items, then the schema's
    // items at the caret (a document with a root element) or three root templates.
    QVXMLCompletionArray completionsForDocumentNodeIncludeOpeningTagBracketsElementsAreSelfClosing(
        const QVXMLRef<QVXMLDocument>& document, bool includeOpeningTagBrackets, bool elementsAreSelfClosing);

    const std::optional<QString>& filter() const { return m_filter; }
    // The namespace declarations and xml/xs/xsi attributes of the edited opening tag, and
    // their source texts each preceded by a space; none outside an opening tag.
    const std::optional<QVXMLNodeArray>& carryOverNamespacesAndAttributes() const
    {
        return m_carryOverNamespacesAndAttributes;
    }
    const std::optional<QString>& carryOverNamespacesAndAttributesString() const
    {
        return m_carryOverNamespacesAndAttributesString;
    }
    const QString& basePath() const { return m_basePath; }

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

private:
    void appendPositionItems(QVXMLCompletionArray& list, const QVXMLCompletionPosition& position,
                             const QVXMLCompletionRequest& request);
    void appendOpeningTagItems(QVXMLCompletionArray& list, const QVXMLCompletionPosition& position);
    void appendSchemaElementItems(QVXMLCompletionArray& list, const QVXMLCompletionPosition& position);
    void appendOtherTagItems(QVXMLCompletionArray& list, const QVXMLCompletionPosition& position,
                             const QVXMLCompletionRequest& request);
    void appendElementContentItems(QVXMLCompletionArray& list, const QVXMLCompletionPosition& position,
                                   const QVXMLCompletionRequest& request);
    // The schema specification's items at `location`, asked with the view's marked-up text;
    // nothing without a document, a specification of the schema kind or a marked-up text.
    QVXMLCompletionArray schemaItems(const QVXMLRef<QVXMLDocument>& document, quint64 location,
                                     bool insertLeadingWhitespace, bool elementsAreSelfClosing);
    void fillCarryOver(const QVXMLNodePtr& element);

    QVXMLCompletionContextView& m_textView;
    QString m_basePath;
    std::optional<QVXMLNodeArray> m_carryOverNamespacesAndAttributes;
    std::optional<QString> m_carryOverNamespacesAndAttributesString;
    std::optional<QString> m_filter;
};
