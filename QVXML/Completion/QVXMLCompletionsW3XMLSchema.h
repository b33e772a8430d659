// One schema completion request: what a W3C XML Schema allows at one place of a document's
// marked-up text - elements (and character content, offered as a CDATA section) as a new
// child, attribute names and namespace declarations inside a start tag, values inside an
// attribute value - and the schema declaration that governs an element or attribute.
//
// The answers come from libxml2: the current text is read again (repaired when it is not
// well-formed), the parent and the child before which the new content would go are found in
// that tree by their XPaths (or, when the caller vouches that the model is the parse of the
// well-formed text, the few elements the query reads are copied from the model), and the
// schema completion query (platform::libxml::
// SchemaCompletions) lists what the compiled schema allows there. Each entry becomes an item
// whose text is a coloured template and whose nodeSpecification is the declaration (an
// element of a schema document of the specification) when it can be found.
//
// Where the members are defined:
//   QVXMLCompletionsW3XMLSchema.cpp              request, place classification, the query
//   QVXMLCompletionsW3XMLSchemaAttributes.cpp    attribute, namespace and value items
//   QVXMLCompletionsW3XMLSchemaDeclarations.cpp  declarations of entries and of a node
//
// Locations count UTF-16 units of the marked-up text. nullopt answers "nothing at this place"
// (the caller offers nothing); an empty list answers "nothing allowed".
//
// Threads: the requests run on the main thread. The query holds the specification's lock
// from borrowing its compiled schema until the last entry is turned into an item (validation
// on a markup thread waits meanwhile). specificationForNodeError compiles a schema of its own
// and takes no lock; the documentation queue calls it through the text snapshot form.
#pragma once

#include "QVXML/Completion/QVXMLCompletions.h"
#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/Error.h"
#include "platform/URL.h"

#include <memory>

class QVXMLSchemaCompletionRun;
class QVXMLSpecificationW3XMLSchema;
namespace platform::libxml {
struct SchemaElementCompletion;
}

class QVXMLCompletionsW3XMLSchema : public QVXMLCompletions {
public:
    // The query's record array: an answer of this many entries or more was cut.
    static constexpr int CompletionCapacity = 1024;

    static std::optional<QVXMLCompletionArray> completionsForXMLStringAtLocationSpecificationInsertLeadingWhitespaceElementsAreSelfClosing(
        const std::shared_ptr<const platform::AttributedString>& XML, quint64 location,
        const std::shared_ptr<QVXMLSpecificationW3XMLSchema>& specification, bool insertLeadingWhitespace,
        bool elementsAreSelfClosing, bool modelMatchesText = false);

    QVXMLCompletionsW3XMLSchema(std::shared_ptr<const platform::AttributedString> XML, quint64 location,
                                std::shared_ptr<QVXMLSpecificationW3XMLSchema> specification);

    // The caller vouches that the nodes of the marked-up text are the parse of that text and
    // that it is well-formed: the queries then copy what they read from the model instead of
    // reading the text again (QVXMLSchemaCompletionRun). Off by default.
    void setModelMatchesText(bool matches) { m_modelMatchesText = matches; }

    // ---- The place (QVXMLCompletionsW3XMLSchema.cpp) ----------------------------------------
    // By the node at the location: the document or outside a start tag, element items; in a
    // start tag, element items while the typed text can still be the element's name, else
    // attribute then namespace items; in an attribute value, value items; otherwise nullopt.
    std::optional<QVXMLCompletionArray> completions(bool insertLeadingWhitespace) override;
    std::optional<QVXMLCompletionArray> completionsElementsAreSelfClosing(bool insertLeadingWhitespace,
                                                                         bool elementsAreSelfClosing);
    // Element and CDATA items for a new child of `node` (the document or an element) at `location`.
    std::optional<QVXMLCompletionArray> elementCompletionsWithPrefixForNodeElementsAreSelfClosingForLocationInXMLString(
        const QString& prefix, const QVXMLNodePtr& node, bool elementsAreSelfClosing, quint64 location,
        const QString& XMLString);

    // The query: `parent` (document or element) holds the place before the first element child
    // at or after `location`; `element` / `attribute` name what attribute or value items are
    // for. nullopt without a tree or a compiled schema.
    struct Query {
        QString prefix;  // typed text (not used to filter)
        QVXMLNodePtr parent;
        quint64 location = 0;
        QString XMLString;
        bool insertLeadingWhitespace = false;
        bool includeElementCompletions = false;
        bool elementsAreSelfClosing = false;
        bool includeAttributeCompletions = false;
        bool includeAttributeValueCompletions = false;
        QVXMLNodePtr completeAttributesForElement;
        QVXMLNodePtr completeValuesForAttribute;
        bool includeCDATACompletions = false;
    };
    std::optional<QVXMLCompletionArray> completionsForQuery(const Query& query);

    // ---- Attributes, namespaces, values (QVXMLCompletionsW3XMLSchemaAttributes.cpp) ---------
    // The schema-location items where they fit, then the schema's attributes the element does
    // not have; gives up the request's specification afterwards.
    QVXMLCompletionArray attributeCompletions(bool insertLeadingWhitespace);
    // The namespace declarations worth offering on the element at the location.
    QVXMLCompletionArray namespaceCompletions(bool insertLeadingWhitespace);
    std::optional<QVXMLCompletionArray> attributeCompletionsForElementInsertLeadingWhitespaceExistingAttributes(
        const QVXMLNodePtr& element, bool insertLeadingWhitespace, const QVXMLNodeArray& existingAttributes);
    std::optional<QVXMLCompletionArray> attributeCompletionsWithPrefixForElementForLocationInXMLStringInsertLeadingWhitespace(
        const QString& prefix, const QVXMLNodePtr& element, quint64 location, const QString& XMLString,
        bool insertLeadingWhitespace);
    std::optional<QVXMLCompletionArray> attributeValueCompletionsWithPrefixForAttribute(const QString& prefix,
                                                                                       const QVXMLNodePtr& attribute);
    // The value items at the location inside `attribute`'s quoted value (its opening quote
    // included); nullopt elsewhere. The value's extent is read from the text, so values
    // written with references are measured as written.
    std::optional<QVXMLCompletionArray> attributeValueCompletionsAtLocationForAttribute(const QVXMLNodePtr& attribute);
    // Null and null are equal; null and a string are not.
    static bool objectIsEqual(const QString& a, const QString& b);

    // ---- Declarations (QVXMLCompletionsW3XMLSchemaDeclarations.cpp) --------------------------
    // The declaration an element entry names, in the schema document of the entry's URL, else
    // of `URI`, else the main one; null (and a log line) when not found. `name` is not used.
    static QVXMLRef<QVXMLElement> specificationForElementNamedURIXMLSpecificationFromElementCompletion(
        const QString& name, const QString& URI, QVXMLSpecificationW3XMLSchema& specification,
        const platform::libxml::SchemaElementCompletion& completion);
    // The declaration of the entry's attribute whose qualified name (prefixes resolved against
    // `element`) is `name`; the last matching attribute wins; null when none is found.
    static QVXMLRef<QVXMLElement> specificationForAttributeNamedElementXMLSpecificationFromElementCompletion(
        const QString& name, const QVXMLNodePtr& element, QVXMLSpecificationW3XMLSchema& specification,
        const platform::libxml::SchemaElementCompletion& completion);
    // The declaration that governs `node` (an element or attribute) at its place, from a fresh
    // read of the document's text and a fresh compile of its main schema document. Null with
    // `error` set (when given) to why; null without an error when libxml2 has no memory.
    static QVXMLRef<QVXMLElement> specificationForNodeError(const QVXMLNodePtr& node, platform::Error* error);
    // The same for the node at the model XPath `XPath` of `text` (a copy of a document's text
    // taken from `documentURL`, governed by `specification`), read into a model of its own: safe
    // off the main thread, whatever happens to the live tree meanwhile.
    static QVXMLRef<QVXMLElement> specificationForTextXPathURLSpecificationError(
        const QString& text, const QString& XPath, const platform::URL& documentURL,
        const std::shared_ptr<QVXMLSpecificationW3XMLSchema>& specification, platform::Error* error);

    // "prefix:name" with the prefix `resolver` (an element; for a document its root element)
    // binds to `URI`, else `name` (no URI, no prefix in scope, or the default namespace).
    static QString qualifiedNameForNameURIResolvedAgainst(const QString& name, const QString& URI,
                                                          const QVXMLNodePtr& resolver);
    // A record's text (UTF-8) as a string; null for null.
    static QString stringFromRecordText(const unsigned char* text);

private:
    using QueryRun = QVXMLSchemaCompletionRun;
    void addEntry(QueryRun& run, const platform::libxml::SchemaElementCompletion& entry);
    void addElementItem(QueryRun& run, const platform::libxml::SchemaElementCompletion& entry,
                        const QString& qualified, const QString& URI);
    void addAttributeItems(QueryRun& run, const platform::libxml::SchemaElementCompletion& entry);
    void addValueItems(QueryRun& run, const platform::libxml::SchemaElementCompletion& entry);
    QVXMLNodePtr nodeAtLocation() const;

    std::shared_ptr<QVXMLSpecificationW3XMLSchema> m_schema;
    std::shared_ptr<const platform::AttributedString> m_XML;
    quint64 m_location = 0;
    bool m_modelMatchesText = false;
};
