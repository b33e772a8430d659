// Attribute names, namespace declarations and attribute values of a schema completion request.
#include "QVXML/Completion/QVXMLCompletionsW3XMLSchema.h"

#include "QVXML/Completion/QVXMLSchemaCompletionRun.h"
#include "QVXML/Completion/QVXMLTemplate.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "platform/libxml/SchemaElementCompletion.h"

#include <algorithm>

using platform::libxml::SchemaElementCompletion;
using platform::libxml::SchemaElementCompletionAttribute;

namespace {

// Builds the attribute, namespace and value items of a request in two stages. The public methods
// find the element or attribute concerned, check that it has a place in the tree, and describe
// that place in a Query for completionsForQuery. The add methods work on the answering side: they
// take one schema entry, keep it only when its qualified name is that of the element asked about,
// and append items to the run's list. Namespace items need no query, because they follow from the
// element's declarations and position alone. attributeCompletions empties m_schema when it
// returns, so other schema queries on the same object have to come before it.
const QString CompletionXSINamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString CompletionXSNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString CompletionXINamespace = QStringLiteral("http://www.w3.org/2001/XInclude");

// A missing template gives a null item, so callers test the result before adding it. They pass 3
// as the kind for attributes and 4 for namespace declarations.
std::shared_ptr<QVXMLCompletion> itemFromTemplate(std::optional<platform::AttributedString> text, quint64 nodeKind)
{
    if (!text)
        return nullptr;
    auto item = QVXMLCompletion::completionWithAttributedString(*text);
    item->setNodeKind(nodeKind);
    return item;
}

// Where the value of `attribute` is written: from its opening quote to the end of its range
// (the closing quote included); {NotFound, 0} when the text shows no quote there.
platform::Range quotedValueRange(const QVXMLNodePtr& attribute, const QString& text)
{
    const platform::Range whole = attribute->range();
    // The end of the range is checked against this text first, because the indexing below relies
    // on it.
    if (whole.location == platform::NotFound || whole.location + whole.length > quint64(text.size()))
        return {platform::NotFound, 0};
    const qsizetype end = qsizetype(whole.location + whole.length);
    // The search for the equals sign can run beyond the attribute, hence the test against end. For
    // a = "x" written at 10 the range ends at 17, the equals sign is at 12 and the quote at 14,
    // which gives {14, 3}.
    const qsizetype equals = text.indexOf(u'=', qsizetype(whole.location));
    if (equals < 0 || equals >= end)
        return {platform::NotFound, 0};
    for (qsizetype i = equals + 1; i < end; ++i) {
        if (text[i] == u'"' || text[i] == u'\'')
            return {quint64(i), quint64(end - i)};
    }
    return {platform::NotFound, 0};
}

}  // namespace

bool QVXMLCompletionsW3XMLSchema::objectIsEqual(const QString& a, const QString& b)
{
    // QString's own comparison treats a null string and an empty one as equal, so null has to be
    // sorted out first.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

std::optional<QVXMLCompletionArray>
QVXMLCompletionsW3XMLSchema::attributeValueCompletionsAtLocationForAttribute(const QVXMLNodePtr& attribute)
{
    if (!m_XML)
        return std::nullopt;
    const QString text = m_XML->string();
    const platform::Range value = quotedValueRange(attribute, text);
    // The subtraction is unsigned: a location before the quote wraps to a huge number and fails
    // the same test as one past the end. With a value at {14, 3}, locations 14 to 16 pass, while
    // 13 and 17 are refused.
    if (value.location == platform::NotFound || m_location - value.location >= value.length)
        return std::nullopt;
    // The typed text starts with the opening quote once the location is past it: for "x" at 14 and
    // location 16 it is the quote followed by x.
    const QString typed = text.mid(qsizetype(value.location), qsizetype(m_location - value.location));
    // A query without an answer becomes an empty list here, so nullopt from this method means that
    // the location is not inside the value.
    return attributeValueCompletionsWithPrefixForAttribute(typed, attribute).value_or(QVXMLCompletionArray());
}

std::optional<QVXMLCompletionArray>
QVXMLCompletionsW3XMLSchema::attributeValueCompletionsWithPrefixForAttribute(const QString& prefix,
                                                                             const QVXMLNodePtr& attribute)
{
    if (!attribute || attribute->kind() != QVXMLNodeKind::Attribute)
        return std::nullopt;
    const QVXMLNodePtr element = attribute->parent();
    const QVXMLNodePtr parent = element ? element->parent() : nullptr;
    // The schema is asked what the parent allows at the element's place, so an element without a
    // parent or without a range in the text cannot be queried.
    if (!parent || element->range().location == platform::NotFound)
        return std::nullopt;
    Query query;
    query.prefix = prefix;
    query.parent = parent;
    query.location = element->range().location;  // the next child there is the element itself
    query.XMLString = m_XML ? m_XML->string() : QString();
    query.includeAttributeValueCompletions = true;
    // addValueItems needs both nodes: the element selects the schema entry, the attribute selects
    // the record within it. It adds nothing when either is missing.
    query.completeAttributesForElement = element;
    query.completeValuesForAttribute = attribute;
    return completionsForQuery(query);
}

std::optional<QVXMLCompletionArray>
QVXMLCompletionsW3XMLSchema::attributeCompletionsWithPrefixForElementForLocationInXMLStringInsertLeadingWhitespace(
    const QString& prefix, const QVXMLNodePtr& element, quint64 location, const QString& XMLString,
    bool insertLeadingWhitespace)
{
    // An element's attributes are learnt from the entry that its parent's content allows for it,
    // so the query is put to the parent and a detached element gets nullopt.
    const QVXMLNodePtr parent = element ? element->parent() : nullptr;
    if (!parent || (parent->kind() != QVXMLNodeKind::Document && parent->kind() != QVXMLNodeKind::Element))
        return std::nullopt;
    Query query;
    query.prefix = prefix;
    query.parent = parent;
    query.location = location;
    query.XMLString = XMLString;
    query.insertLeadingWhitespace = insertLeadingWhitespace;
    query.includeAttributeCompletions = true;
    query.completeAttributesForElement = element;
    return completionsForQuery(query);
}

std::optional<QVXMLCompletionArray>
QVXMLCompletionsW3XMLSchema::attributeCompletionsForElementInsertLeadingWhitespaceExistingAttributes(
    const QVXMLNodePtr& element, bool insertLeadingWhitespace, const QVXMLNodeArray& existingAttributes)
{
    // This is the one case that answers nullopt. A query that fails further on counts as an empty
    // list below.
    if (!element || element->range().location == platform::NotFound)
        return std::nullopt;
    const auto all = attributeCompletionsWithPrefixForElementForLocationInXMLStringInsertLeadingWhitespace(
        QString(""), element, element->range().location, m_XML ? m_XML->string() : QString(),
        insertLeadingWhitespace);
    QVXMLCompletionArray missing;
    for (const auto& item : all.value_or(QVXMLCompletionArray())) {
        // Names are compared as written, prefix included, and the item's side is the name that
        // addAttributeItems stored. If the element already has id, an id item is dropped while an
        // item named p:id stays.
        const bool present = std::any_of(existingAttributes.begin(), existingAttributes.end(),
                                         [&](const QVXMLNodePtr& node) { return objectIsEqual(item->name(), node->name()); });
        if (!present)
            missing.push_back(item);
    }
    return missing;
}

QVXMLCompletionArray QVXMLCompletionsW3XMLSchema::attributeCompletions(bool insertLeadingWhitespace)
{
    // The request gives up its specification whatever happens here.
    struct Release {
        // A reference to the member, not a copy, so the destructor empties m_schema itself. It
        // runs on the early return as well, and only after the schema query at the end has used
        // the specification.
        std::shared_ptr<QVXMLSpecificationW3XMLSchema>& schema;
        ~Release() { schema.reset(); }
    } release{m_schema};
    QVXMLCompletionArray list;
    const auto element = QVXMLNodeAs<QVXMLAbstractElement>(nodeAtLocation());
    if (!element || element->kind() != QVXMLNodeKind::Element)
        return list;
    // Either attribute being present suppresses both suggestions.
    if (!element->attributeForLocalNameURI(QStringLiteral("noNamespaceSchemaLocation"), CompletionXSINamespace) &&
        !element->attributeForLocalNameURI(QStringLiteral("schemaLocation"), CompletionXSINamespace)) {
        // The suggested names need a prefix bound to the instance namespace, so without such a
        // declaration neither is offered. If several declarations bind it, the last one is used:
        // with xsi the names become xsi:noNamespaceSchemaLocation and xsi:schemaLocation.
        std::optional<QString> prefix;
        for (const QVXMLNodePtr& declaration : element->namespaces().value_or(QVXMLNodeArray()))
            if (declaration->stringValue() == CompletionXSINamespace)
                prefix = declaration->name();
        if (prefix) {
            // The bracketed texts are placeholder values and go into the template, unlike the
            // schema's own attributes, which are offered without a value.
            const auto add = [&](const char* name, const char* value) {
                const QVXMLNodePtr attribute = QVXMLNode::attributeWithNameURIStringValue(
                    *prefix + u':' + QLatin1String(name), CompletionXSINamespace, QLatin1String(value));
                if (auto item = itemFromTemplate(
                        QVXMLTemplate::attributedTemplateForAttributeInsertLeadingWhitespaceIncludeValue(attribute,
                                                                                                        false, true),
                        3))
                    list.push_back(std::move(item));
            };
            add("noNamespaceSchemaLocation", "[schema URL]");
            add("schemaLocation", "[URI for namespace ns] [schema URL]");
        }
    }
    // No answer from the schema counts as an empty list, so the suggestions gathered above are
    // still returned.
    const QVXMLCompletionArray schemaItems =
        attributeCompletionsForElementInsertLeadingWhitespaceExistingAttributes(
            element, insertLeadingWhitespace, element->attributes().value_or(QVXMLNodeArray()))
            .value_or(QVXMLCompletionArray());
    list.insert(list.end(), schemaItems.begin(), schemaItems.end());
    return list;
}

QVXMLCompletionArray QVXMLCompletionsW3XMLSchema::namespaceCompletions(bool insertLeadingWhitespace)
{
    QVXMLCompletionArray list;
    QVXMLNodePtr node = nodeAtLocation();
    // The location may fall on an attribute or on other content, in which case the declarations
    // belong to the node's parent.
    if (node && node->kind() != QVXMLNodeKind::Document && node->kind() != QVXMLNodeKind::Element)
        node = node->parent();
    const auto element = QVXMLNodeAs<QVXMLAbstractElement>(node);
    if (!element || element->kind() != QVXMLNodeKind::Element)
        return list;
    const QVXMLNodePtr parent = element->parent();
    const bool isRoot = parent && parent->kind() == QVXMLNodeKind::Document;
    const auto document = element->rootDocument();
    bool offerDefault = true;
    bool offerXInclude = isRoot;
    // The two schema namespaces are offered on the root element of a document without a DTD;
    // XInclude is offered on the root whether or not there is a DTD.
    bool offerSchema = isRoot && document && !document->DTD();
    bool offerInstance = offerSchema;
    for (const QVXMLNodePtr& declaration : element->namespaces().value_or(QVXMLNodeArray())) {
        if (declaration->name().isEmpty())
            offerDefault = false;
        const QString URI = declaration->stringValue();
        // The flags can only go from true to false, and the URI counts whatever its prefix: a
        // declaration of the XML Schema namespace as x already removes the xs item.
        offerXInclude = offerXInclude && URI != CompletionXINamespace;
        offerSchema = offerSchema && URI != CompletionXSNamespace;
        offerInstance = offerInstance && URI != CompletionXSINamespace;
    }
    const auto add = [&](const QString& prefix, const QString& URI, bool includeValue) {
        if (auto item = itemFromTemplate(QVXMLTemplate::attributedTemplateForNamespaceInsertLeadingWhitespaceIncludeValue(
                                             QVXMLNode::namespaceWithNameStringValue(prefix, URI),
                                             insertLeadingWhitespace, includeValue),
                                         4))
            list.push_back(std::move(item));
    };
    if (offerDefault)
        add(QString(""), QString(), false);
    // Offered on whatever element was found, regardless of the flags. The word namespace stands in
    // as the prefix, and no value is included.
    add(QStringLiteral("namespace"), QString(), false);
    if (offerXInclude)
        add(QStringLiteral("xi"), CompletionXINamespace, true);
    if (offerSchema)
        add(QStringLiteral("xs"), CompletionXSNamespace, true);
    if (offerInstance)
        add(QStringLiteral("xsi"), CompletionXSINamespace, true);
    return list;
}

void QVXMLCompletionsW3XMLSchema::addAttributeItems(QueryRun& run, const SchemaElementCompletion& entry)
{
    // A query can yield entries for several elements allowed at the place. Only the one whose
    // name, with its prefix resolved against the parent, equals the element's name supplies
    // attributes.
    const QVXMLNodePtr& element = run.query.completeAttributesForElement;
    if (!element || qualifiedNameForNameURIResolvedAgainst(stringFromRecordText(entry.name),
                                                           stringFromRecordText(entry.namespaceURI),
                                                           run.query.parent) != element->name())
        return;
    for (int i = 0; i < entry.attributeCount; ++i) {
        const SchemaElementCompletionAttribute& record = *entry.attributes[i];
        const QString qualified = qualifiedNameForNameURIResolvedAgainst(
            stringFromRecordText(record.name), stringFromRecordText(record.namespaceURI), run.query.parent);
        // A temporary attribute that only carries the qualified name into the template and the
        // item; it is not attached to the element.
        const QVXMLNodePtr attribute = QVXMLNode::attributeWithNameStringValue(qualified, QString());
        auto item = itemFromTemplate(QVXMLTemplate::attributedTemplateForAttributeInsertLeadingWhitespaceIncludeValue(
                                         attribute, run.query.insertLeadingWhitespace, false),
                                     3);
        if (!item)
            continue;
        item->setDocumentSpecification(run.specification);
        item->setDocumentSpecificationIsAutoGenerated(run.autoGenerated);
        // The lookup may come back null; the item is offered all the same, just without a
        // declaration.
        item->setNodeSpecification(specificationForAttributeNamedElementXMLSpecificationFromElementCompletion(
            attribute->name(), element, *run.specification, entry));
        // attributeCompletionsForElementInsertLeadingWhitespaceExistingAttributes compares this
        // name with the existing attributes, so without it attributes already present would be
        // offered again.
        item->setName(attribute->name());
        run.list.push_back(std::move(item));
    }
}

void QVXMLCompletionsW3XMLSchema::addValueItems(QueryRun& run, const SchemaElementCompletion& entry)
{
    const QVXMLNodePtr& element = run.query.completeAttributesForElement;
    const QVXMLNodePtr& attribute = run.query.completeValuesForAttribute;
    // The document is required as well because addValue dereferences it for each item.
    if (!element || !attribute || !run.document ||
        qualifiedNameForNameURIResolvedAgainst(stringFromRecordText(entry.name), stringFromRecordText(entry.namespaceURI),
                                               run.query.parent) != element->name())
        return;
    for (int i = 0; i < entry.attributeCount; ++i) {
        const SchemaElementCompletionAttribute& record = *entry.attributes[i];
        if (qualifiedNameForNameURIResolvedAgainst(stringFromRecordText(record.name),
                                                   stringFromRecordText(record.namespaceURI),
                                                   run.query.parent) != attribute->name())
            continue;
        // Kept as a function so that the schema document is searched only when a value is really
        // added, not for attributes that end with the browse item.
        const auto declaration = [&] {
            return specificationForAttributeNamedElementXMLSpecificationFromElementCompletion(
                attribute->name(), element, *run.specification, entry);
        };
        const auto addValue = [&](const QString& value) {
            run.list.push_back(QVXMLCompletion::attributeValueCompletionWithValueDocumentNodeSpecification(
                value, *run.document, declaration()));
        };
        bool browse = true;
        // An enumeration takes precedence over the type, so a record that lists just true offers
        // that one value even if its type is boolean.
        if (record.enumerationCount > 0) {
            for (int v = 0; v < record.enumerationCount; ++v)
                addValue(stringFromRecordText(record.enumerationValues[v]));
            browse = false;
        } else if (stringFromRecordText(record.typeNamespaceURI) == QLatin1String("http://www.w3.org/2001/XMLSchema")
                   && stringFromRecordText(record.typeName) == QLatin1String("boolean")) {
            // These are the four spellings XML Schema allows for a boolean. The test above looks
            // at the record's type name only, so a type with another name gets the browse item
            // unless it has an enumeration.
            for (const char* value : {"true", "false", "1", "0"})
                addValue(QLatin1String(value));
            browse = false;
        }
        // Reached when no fixed set of values is known; one browse item then takes the place of a
        // value list.
        if (browse)
            run.list.push_back(QVXMLCompletion::browseCompletion());
    }
}
