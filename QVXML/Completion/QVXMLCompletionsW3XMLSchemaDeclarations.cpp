// The schema declarations behind completion entries, and the declaration that governs a node.
#include "QVXML/Completion/QVXMLCompletionsW3XMLSchema.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Completion/QVXMLCompletionUtilities.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Grammar/QVXMLValidationReport.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLError.h"
#include "platform/libxml/ElementCompletionList.h"
#include "platform/libxml/Library.h"
#include "platform/libxml/SchemaParser.h"
#include "platform/libxml/SilentReader.h"
#include "platform/libxml/StructuredErrorScope.h"

#include <climits>

using platform::libxml::SchemaElementCompletion;

namespace {

// The last element at `XPath` (libxml2's path of a node of the schema document) in
// `schemaDocument`. The path is evaluated from the root element so that its prefixes resolve
// against the schema's own declarations there.
QVXMLRef<QVXMLElement> declarationAtXPath(const QString& XPath, const QVXMLRef<QVXMLDocument>& schemaDocument)
{
    // Stays blank when the schema document or its root element is missing; that case shares the
    // log line below with a path that could not be evaluated.
    platform::Error error;
    std::optional<QVXMLNodeArray> nodes;
    if (schemaDocument && schemaDocument->rootElement())
        nodes = schemaDocument->rootElement()->nodesForXPathError(XPath, &error);
    if (!nodes) {
        QVLogFunction(6, "unable to retrieve specification node at XPath %@: %@", XPath, error.localizedDescription());
        return nullptr;
    }
    // A path that was evaluated but matched nothing gives null without a log line.
    return nodes->empty() ? nullptr : QVXMLNodeAs<QVXMLElement>(nodes->back());
}

// The first key that is not null decides alone: a failed lookup returns null and does not go on to
// the next key. With an unknown documentURL and a known URI the answer is therefore null. The main
// document is used only when all three keys are null, and an empty string counts as a key.
QVXMLRef<QVXMLDocument> schemaDocumentNamed(QVXMLSpecificationW3XMLSchema& specification, const QString& documentURL,
                                            const QString& URI, const QString& elementURI)
{
    if (!documentURL.isNull()) {
        auto found = specification.schemaDocumentAtURL(platform::URL::URLWithString(documentURL));
        if (!found)
            QVLogFunction(6, "No specification document found for schema type document at URL %@!", documentURL);
        return found;
    }
    if (!URI.isNull()) {
        auto found = specification.schemaDocumentForURI(URI);
        if (!found)
            QVLogFunction(6, "No specification document found for schema type document at URI %@!", URI);
        return found;
    }
    if (!elementURI.isNull()) {
        auto found = specification.schemaDocumentForURI(elementURI);
        if (!found)
            QVLogFunction(6, "No specification document found for schema type document at element URI %@!", elementURI);
        return found;
    }
    auto found = specification.schemaDocument();
    if (!found)
        QVLogFunction(6, "No specification document found!");
    return found;
}

// The document's text read again as it stands (no repair), silently, UTF-8 whatever it declares.
platform::libxml::OwnedTree readUnrepaired(const QVXMLDocument& document)
{
    const QByteArray bytes = document.originalXMLStringFallingBackToGeneratedXMLString(true).toUtf8();
    const QByteArray URL = QVXMLValidationReport::documentURLText(document.originalURL().absoluteString());
    // The option makes libxml2 add the attributes for which a DTD declares defaults, so the tree
    // can hold more attributes than the text shows.
    return platform::libxml::SilentReader::read(bytes, URL, XML_PARSE_DTDATTR);
}

// Swallows the problems reported while a schema is compiled; the caller learns of failure from the
// null result of parse().
void ignoreSchemaProblem(void*, xmlErrorPtr) {}

}  // namespace

QVXMLRef<QVXMLElement>
QVXMLCompletionsW3XMLSchema::specificationForElementNamedURIXMLSpecificationFromElementCompletion(
    const QString&, const QString& URI, QVXMLSpecificationW3XMLSchema& specification,
    const SchemaElementCompletion& completion)
{
    if (!completion.declarationXPath)
        return nullptr;
    // No element URI is passed, so an entry with neither a URL nor a namespace leads to the main
    // schema document.
    const auto schemaDocument =
        schemaDocumentNamed(specification, stringFromRecordText(completion.schemaDocumentURL), URI, QString());
    return declarationAtXPath(stringFromRecordText(completion.declarationXPath), schemaDocument);
}

QVXMLRef<QVXMLElement>
QVXMLCompletionsW3XMLSchema::specificationForAttributeNamedElementXMLSpecificationFromElementCompletion(
    const QString& name, const QVXMLNodePtr& element, QVXMLSpecificationW3XMLSchema& specification,
    const SchemaElementCompletion& completion)
{
    QVXMLRef<QVXMLElement> result;
    // The entry's own path is a condition for its attributes too: without it no record is
    // examined.
    if (!completion.declarationXPath)
        return result;
    for (int i = 0; i < completion.attributeCount; ++i) {
        const auto& record = *completion.attributes[i];
        const QString qualified = qualifiedNameForNameURIResolvedAgainst(
            stringFromRecordText(record.name), stringFromRecordText(record.namespaceURI), element);
        // A matching record without a path is passed over, so it does not displace a declaration
        // found earlier.
        if (qualified != name || !record.declarationXPath)
            continue;
        // An attribute without a namespace is looked up through the namespace of its element. An
        // empty element URI is turned into null below, because schemaDocumentNamed would otherwise
        // search for the empty URI instead of falling back to the main document.
        const QString elementURI = element ? element->URI() : QString();
        const auto schemaDocument =
            schemaDocumentNamed(specification, stringFromRecordText(record.schemaDocumentURL),
                                stringFromRecordText(record.namespaceURI), elementURI.isEmpty() ? QString() : elementURI);
        result = declarationAtXPath(stringFromRecordText(record.declarationXPath), schemaDocument);
    }
    return result;
}

QVXMLRef<QVXMLElement> QVXMLCompletionsW3XMLSchema::specificationForNodeError(const QVXMLNodePtr& node,
                                                                              platform::Error* error)
{
    // Writes the error only when the caller asked for one and returns the null reference, so each
    // failure can be a single return statement.
    const auto fail = [&](const char* text) {
        if (error)
            *error = QVXMLError::NSErrorWithDescription(QString::fromUtf8(text));
        return QVXMLRef<QVXMLElement>();
    };
    // The code below tests for null again, so if execution continues after the report, a null node
    // still ends in the failure for an element that cannot be located.
    if (!node)
        QVReportInternalError("node is nil");
    QVXMLNodePtr element;
    if (node && node->kind() == QVXMLNodeKind::Element)
        element = node;
    else if (node && node->kind() == QVXMLNodeKind::Attribute)
        element = node->parent();
    else
        QVReportInternalError("unsupported node: %@", node ? node->description() : QStringLiteral("(null)"));
    if (!element)
        QVReportInternalError("element is nil");
    const QVXMLRef<QVXMLDocument> document = element ? element->rootDocument() : nullptr;
    if (!document)
        return fail("Could not locate element in its document.");

    platform::libxml::Library::ensureInitialized();
    // Has to stay in place to the end of the function, so that it covers reading the text,
    // compiling the schema and running the query.
    platform::libxml::StructuredErrorScope silence(nullptr, nullptr);
    // elementNode and its parent point into this tree, so it must outlive the query.
    const platform::libxml::OwnedTree tree = readUnrepaired(*document);
    if (!tree)
        return fail("The document is not valid.");
    // The cast gives null when the document is governed by something other than a W3C schema. The
    // schema text then stays empty and the function fails further down.
    const auto specification = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(document->XMLSpecification());
    const auto schemaDocument = specification ? specification->schemaDocument() : nullptr;
    xmlNodePtr elementNode =
        QVXMLCompletionUtilities::xmlNodeAtXPathInXMLDocumentAndXmlDoc(element->XPath(), *document, tree.get());
    // The query is put to the parent node. A root element passes this test, since its parent in
    // libxml2 is the document node.
    if (!elementNode || !elementNode->parent)
        return fail("Could not locate element in its document.");
    // The main schema text as the specification read it (what validation compiles), else the
    // schema document's own text or serialisation.
    QString schemaText = schemaDocument ? specification->XML() : QString();
    // Runs only with a schema document at hand; without one the text stays empty for the test
    // below.
    if (schemaText.isEmpty() && schemaDocument)
        schemaText = schemaDocument->originalXMLStringFallingBackToGeneratedXMLString(true);
    const QByteArray schemaBytes = schemaText.toUtf8();
    // Past this test both specification and schemaDocument are known to be set, because without
    // them the text is empty; the code below dereferences them unchecked. The upper limit protects
    // the narrowing to int in the parser call.
    if (schemaBytes.isEmpty() || schemaBytes.size() > INT_MAX)
        return fail("Unable to retrieve the document's schema.");
    platform::libxml::SchemaParser parser(schemaBytes.constData(), int(schemaBytes.size()),
                                          schemaDocument->originalURL().absoluteString(), ignoreSchemaProblem, nullptr);
    if (!parser.context())
        return fail("Unable to retrieve the document's schema.");
    const std::shared_ptr<xmlSchema> schema = parser.parse();
    if (!schema)
        return fail("The document's schema is not valid.");

    platform::libxml::ElementCompletionList records(CompletionCapacity);
    // The element itself is given as the child before which content would go, so the records
    // describe what the schema allows in the very place it occupies. A full array is only logged,
    // and the search continues with the entries that fitted.
    if (records.query(schema.get(), elementNode->parent, elementNode, 1) >= CompletionCapacity)
        QVLogFunction(
            6, "filled fixed-size completions array - may be missing completions that couldn't fit into the array");
    QVXMLRef<QVXMLElement> result;
    // The loop does not stop at a match, because each record still has to be released; if several
    // match, the last one decides.
    for (int i = 0; i < records.count(); ++i) {
        const SchemaElementCompletion* record = records.at(i);
        // Character content names no element and cannot govern the node.
        if (record->type != platform::libxml::SchemaElementCompletionCharacterContent) {
            const QString URI = stringFromRecordText(record->namespaceURI);
            // Prefixes are resolved against the element itself, so a declaration in its own start
            // tag counts: a record for item in namespace u becomes p:item on an element that binds
            // p to u.
            if (qualifiedNameForNameURIResolvedAgainst(stringFromRecordText(record->name), URI, element) ==
                element->name())
                result = node->kind() == QVXMLNodeKind::Element
                             ? specificationForElementNamedURIXMLSpecificationFromElementCompletion(
                                   element->name(), URI, *specification, *record)
                             : specificationForAttributeNamedElementXMLSpecificationFromElementCompletion(
                                   node->name(), element, *specification, *record);
        }
        // Must come after the lookup above, which still reads the record's texts.
        records.release(i);
    }
    // Covers both an element the schema does not allow here and a match whose declaration could
    // not be found in the schema documents.
    if (!result)
        return fail("This element is not valid according to its document's current schema.");
    return result;
}

QVXMLRef<QVXMLElement> QVXMLCompletionsW3XMLSchema::specificationForTextXPathURLSpecificationError(
    const QString& text, const QString& XPath, const platform::URL& documentURL,
    const std::shared_ptr<QVXMLSpecificationW3XMLSchema>& specification, platform::Error* error)
{
    const QVXMLDocument::Parser parse = QVXMLDocument::parser();
    platform::Error parseError;
    const QVXMLRef<QVXMLDocument> snapshot =
        parse ? parse(text, documentURL, QVXMLDocumentKindXML, 0, &parseError) : nullptr;
    // No installed parser, text that does not parse and a document without a root element all end
    // in the same error.
    if (!snapshot || !snapshot->rootElement()) {
        if (error)
            *error = QVXMLError::NSErrorWithDescription(QStringLiteral("The document is not valid."));
        return nullptr;
    }
    // specificationForNodeError takes the URL and the specification from the node's document, so
    // both must be set on the snapshot before that call.
    snapshot->setOriginalURL(documentURL);
    snapshot->setXMLSpecification(specification);
    QVXMLNodePtr node = snapshot;
    // The path is followed one step at a time from the document, and skipping empty parts drops
    // the one before the leading slash: /a[1]/b[2] gives a[1], then b[2].
    for (const QString& step : XPath.split(u'/', Qt::SkipEmptyParts)) {
        node = QVXMLCompletionUtilities::nodeAtXPathFromNode(step, *node);
        if (!node) {
            if (error)
                *error = QVXMLError::NSErrorWithDescription(QStringLiteral("Could not locate element in its document."));
            return nullptr;
        }
    }
    // The snapshot lives until this call returns, which keeps the node's document available. The
    // declaration returned belongs to a schema document of the specification, not to the snapshot.
    return specificationForNodeError(node, error);
}
