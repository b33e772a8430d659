/*
 * Answers a completion request against an XML Schema, with the node at the requested location
 * deciding which kinds of items are made. Element requests are packed into a Query and handed to a
 * QVXMLSchemaCompletionRun, which lists the schema's entries; addEntry turns them into items on
 * the run's list. The run also gets the flag set by setModelMatchesText, so that call has to come
 * before the items are asked for. Results can be nullopt as well as an empty list, and callers
 * must accept both.
 */
#include "QVXML/Completion/QVXMLCompletionsW3XMLSchema.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Completion/QVXMLCompletionUtilities.h"
#include "QVXML/Completion/QVXMLSchemaCompletionRun.h"
#include "QVXML/Completion/QVXMLTemplate.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "platform/libxml/SchemaCompletions.h"

#include <algorithm>

using platform::AttributedString;
using platform::libxml::SchemaElementCompletion;

std::optional<QVXMLCompletionArray> QVXMLCompletionsW3XMLSchema::
    completionsForXMLStringAtLocationSpecificationInsertLeadingWhitespaceElementsAreSelfClosing(
        const std::shared_ptr<const AttributedString>& XML, quint64 location,
        const std::shared_ptr<QVXMLSpecificationW3XMLSchema>& specification, bool insertLeadingWhitespace,
        bool elementsAreSelfClosing, bool modelMatchesText)
{
    QVXMLCompletionsW3XMLSchema request(XML, location, specification);
    request.setModelMatchesText(modelMatchesText);
    return request.completionsElementsAreSelfClosing(insertLeadingWhitespace, elementsAreSelfClosing);
}

QVXMLCompletionsW3XMLSchema::QVXMLCompletionsW3XMLSchema(std::shared_ptr<const AttributedString> XML,
                                                         quint64 location,
                                                         std::shared_ptr<QVXMLSpecificationW3XMLSchema> specification)
    : m_schema(std::move(specification)), m_XML(std::move(XML)), m_location(location)
{
}

QVXMLNodePtr QVXMLCompletionsW3XMLSchema::nodeAtLocation() const
{
    return m_XML ? QVAttributedStringExtensions::nodeAt(*m_XML, m_location) : nullptr;
}

std::optional<QVXMLCompletionArray> QVXMLCompletionsW3XMLSchema::completions(bool insertLeadingWhitespace)
{
    return completionsElementsAreSelfClosing(insertLeadingWhitespace, false);
}

std::optional<QVXMLCompletionArray> QVXMLCompletionsW3XMLSchema::completionsElementsAreSelfClosing(
    bool insertLeadingWhitespace, bool elementsAreSelfClosing)
{
    // The node comes from the marked-up text, not from a search in the model, so the location must
    // count units of that same text.
    QVXMLNodePtr node = nodeAtLocation();
    if (!node || !m_XML)
        return std::nullopt;
    const QString text = m_XML->string();
    switch (node->kind()) {
    case QVXMLNodeKind::Document:
        return elementCompletionsWithPrefixForNodeElementsAreSelfClosingForLocationInXMLString(
            QString(""), node, elementsAreSelfClosing, m_location, text);
    case QVXMLNodeKind::Text:
        // Text is completed as content of its parent element. Text whose parent is missing or not
        // an element gives nothing.
        node = node->parent();
        if (!node || node->kind() != QVXMLNodeKind::Element)
            return std::nullopt;
        [[fallthrough]];
    case QVXMLNodeKind::Element: {
        const platform::Range tag = node->openingTagRange();
        // This test must precede the subtractions below, which make sense only for a real start of
        // the tag.
        if (tag.location == platform::NotFound)
            return std::nullopt;
        // At or beyond the tag's length the location is past the opening tag, so content is
        // completed. With a tag at 10 of length 6, location 12 is offset 2 and inside, while
        // location 16 is offset 6 and already content.
        if (m_location - tag.location >= tag.length)
            return elementCompletionsWithPrefixForNodeElementsAreSelfClosingForLocationInXMLString(
                QString(""), node, elementsAreSelfClosing, m_location, text);
        const QString typed = text.mid(qsizetype(tag.location), qsizetype(m_location - tag.location));
        const QString name = node->name();
        // The typed part is compared with the element's name. For an element named item, typed
        // "it" gives names only, "item" gives names and attributes, and "item i" gives attributes
        // only, since the name can no longer be extended.
        const bool nameCanFollow = typed.isEmpty() || name.startsWith(typed);
        const bool includeAttributes = nameCanFollow ? name == typed : true;
        QVXMLCompletionArray list;
        if (nameCanFollow) {
            // A missing answer for names counts as empty here, so the attributes and namespaces
            // below are still collected.
            const QVXMLCompletionArray elements =
                elementCompletionsWithPrefixForNodeElementsAreSelfClosingForLocationInXMLString(
                    typed, node, elementsAreSelfClosing, m_location, text)
                    .value_or(QVXMLCompletionArray());
            list.insert(list.end(), elements.begin(), elements.end());
        }
        if (includeAttributes) {
            const QVXMLCompletionArray attributes = attributeCompletions(insertLeadingWhitespace);
            list.insert(list.end(), attributes.begin(), attributes.end());
            const QVXMLCompletionArray namespaces = namespaceCompletions(insertLeadingWhitespace);
            list.insert(list.end(), namespaces.begin(), namespaces.end());
        }
        return list;
    }
    case QVXMLNodeKind::Attribute:
        return attributeValueCompletionsAtLocationForAttribute(node);
    default:
        return std::nullopt;
    }
}

std::optional<QVXMLCompletionArray>
QVXMLCompletionsW3XMLSchema::elementCompletionsWithPrefixForNodeElementsAreSelfClosingForLocationInXMLString(
    const QString& prefix, const QVXMLNodePtr& node, bool elementsAreSelfClosing, quint64 location,
    const QString& XMLString)
{
    Query query;
    query.prefix = prefix;
    query.parent = node;
    query.location = location;
    query.XMLString = XMLString;
    // Elements and CDATA are asked for together, but the CDATA item appears only if the schema
    // lists an entry for character content.
    query.includeElementCompletions = true;
    query.elementsAreSelfClosing = elementsAreSelfClosing;
    query.includeCDATACompletions = true;
    return completionsForQuery(query);
}

std::optional<QVXMLCompletionArray> QVXMLCompletionsW3XMLSchema::completionsForQuery(const Query& query)
{
    if (!query.parent)
        return std::nullopt;
    // The run has to be prepared before its entries are listed, and a failure of either step gives
    // nullopt.
    QVXMLSchemaCompletionRun run(query, m_modelMatchesText);
    if (!run.prepare())
        return std::nullopt;
    SchemaElementCompletion** records = run.listEntries();
    if (!records)
        return std::nullopt;
    for (int i = 0; i < run.entryCount(); ++i) {
        // Each record is released as soon as it has been used, so addEntry must copy whatever an
        // item keeps and may not store pointers into the record.
        addEntry(run, *records[i]);
        run.releaseEntry(i);
    }
    // The list is a member of a local object, so without the explicit move it would be copied.
    return std::move(run.list);
}

QString QVXMLCompletionsW3XMLSchema::qualifiedNameForNameURIResolvedAgainst(const QString& name, const QString& URI,
                                                                          const QVXMLNodePtr& resolver)
{
    QVXMLNodePtr element = resolver;
    // Prefixes are declared on elements, so for a document the root element supplies the scope.
    // Without a root the name stays unprefixed.
    if (element && element->kind() == QVXMLNodeKind::Document) {
        const auto document = QVXMLNodeAs<QVXMLDocument>(element);
        element = document ? document->rootElement() : nullptr;
    }
    const auto scope = QVXMLNodeAs<QVXMLAbstractElement>(element);
    if (URI.isNull() || !scope)
        return name;
    // An unresolved URI and one bound to the default namespace both give the bare name. If the URI
    // is bound to p, item becomes p:item.
    const QString prefix = scope->resolvePrefixForNamespaceURI(URI).value_or(QString());
    return prefix.isEmpty() ? name : prefix + u':' + name;
}

// A null pointer becomes a null string, which qualifiedNameForNameURIResolvedAgainst reads as no
// namespace. Other text is copied and outlives the record.
QString QVXMLCompletionsW3XMLSchema::stringFromRecordText(const unsigned char* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

void QVXMLCompletionsW3XMLSchema::addEntry(QueryRun& run, const SchemaElementCompletion& entry)
{
    const Query& query = run.query;
    // Character content has no element name to resolve, so it is finished here. Several such
    // entries still give a single item.
    if (entry.type == platform::libxml::SchemaElementCompletionCharacterContent) {
        if (!query.includeCDATACompletions)
            return;
        const auto text = QVXMLTemplate::attributedStringForCDATA(QVXMLNodePtr(QVXMLNode::textWithStringValue(QString(""))));
        if (!text || completionsContainsAttributedString(run.list, *text))
            return;
        auto item = QVXMLCompletion::completionWithAttributedString(*text);
        // This kind keeps the CDATA item out of opening tags, where the callers accept kinds 2, 3
        // and 4 only.
        item->setNodeKind(7);
        run.list.push_back(std::move(item));
        return;
    }
    const QString URI = stringFromRecordText(entry.namespaceURI);
    // Prefixes are resolved from the query's parent, so the item uses the prefixes in force at
    // that node.
    const QString qualified =
        qualifiedNameForNameURIResolvedAgainst(stringFromRecordText(entry.name), URI, query.parent);
    // The three flags are independent, so one entry can add items of more than one sort.
    if (query.includeElementCompletions)
        addElementItem(run, entry, qualified, URI);
    if (query.includeAttributeCompletions)
        addAttributeItems(run, entry);
    if (query.includeAttributeValueCompletions)
        addValueItems(run, entry);
}

void QVXMLCompletionsW3XMLSchema::addElementItem(QueryRun& run, const SchemaElementCompletion& entry,
                                                 const QString& qualified, const QString& URI)
{
    QVXMLNodeArray attributes;
    for (int i = 0; i < entry.attributeCount; ++i) {
        const auto* attribute = entry.attributes[i];
        attributes.push_back(QVXMLNode::attributeWithNameStringValue(
            qualifiedNameForNameURIResolvedAgainst(stringFromRecordText(attribute->name),
                                                   stringFromRecordText(attribute->namespaceURI), run.query.parent),
            QString()));
    }
    const auto element = QVXMLNode::elementWithNameChildrenAttributes(qualified, {}, attributes);
    element->setSelfClosing(run.query.elementsAreSelfClosing);
    const auto templated = [&](bool closingTag) {
        return QVXMLTemplate::attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
            element, false, true, closingTag);
    };
    // The whole template is the key for duplicates, not the name alone, so entries of the same
    // name stay separate when their templates read differently.
    const auto text = templated(true);
    if (!text || completionsContainsAttributedString(run.list, *text))
        return;
    auto item = QVXMLCompletion::completionWithAttributedString(*text);
    item->setDocumentSpecification(run.specification);
    item->setDocumentSpecificationIsAutoGenerated(run.autoGenerated);
    // Built while the record is still alive, as completionsForQuery releases it right after this
    // call.
    item->setNodeSpecification(
        specificationForElementNamedURIXMLSpecificationFromElementCompletion(qualified, URI, *run.specification, entry));
    // appendSchemaElementItems picks element items by this number, so the two places must agree.
    item->setNodeKind(2);
    item->setName(qualified);
    // The alternative leaves the element open for content; a self-closing one has none.
    if (auto alternative = templated(run.query.elementsAreSelfClosing))
        item->setAlternativeAttributedString(std::make_shared<AttributedString>(std::move(*alternative)));
    run.list.push_back(std::move(item));
}
