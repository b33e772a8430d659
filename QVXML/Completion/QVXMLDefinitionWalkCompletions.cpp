/*
 * Walks an XML Schema content model alongside the children that start before the cursor and offers
 * the elements that can come next. At each level of the recursion, phase one matches existing
 * children against declarations, phase two goes down into groups once the children are used up,
 * and the last step turns element declarations into items. The levels share one index into the
 * existing children, passed by pointer, and one list of items. The attribute queries at the end
 * read the same schema. elementCompletions releases that schema when it finishes, so an object
 * serves one walk and other queries have to come before it.
 */
#include "QVXML/Completion/QVXMLDefinitionWalkCompletions.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Completion/QVXMLTemplate.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"

#include <utility>

namespace {

using Walk = QVXMLDefinitionWalkCompletions;

// Gives a null string when the node is not an element or lacks the attribute. Callers test with
// isEmpty, so an absent and an empty attribute count the same.
QString walkAttribute(const QVXMLNodePtr& node, const QString& name)
{
    const auto element = QVXMLNodeAs<QVXMLAbstractElement>(node);
    const QVXMLNodePtr attribute = element ? element->attributeForName(name) : nullptr;
    return attribute ? attribute->stringValue() : QString();
}

// Declarations among a definition's children: elements other than annotations. Layout text,
// comments and annotations between declarations are not part of the content model.
bool isContentDeclaration(const QVXMLNodePtr& node)
{
    // Compares the local name, so the prefix the schema author chose for the XML Schema namespace
    // does not matter.
    return node && node->kind() == QVXMLNodeKind::Element && node->localName() != u"annotation";
}

// Starts after the given node, which must not be null, and returns null when no declaration
// follows.
QVXMLNodePtr nextDeclaration(QVXMLNodePtr node)
{
    do
        node = node->nextSibling();
    while (node && !isContentDeclaration(node));
    return node;
}

QVXMLNodePtr firstDeclarationChild(const QVXMLNodePtr& definition)
{
    for (const QVXMLNodePtr& child : definition->allChildren())
        if (isContentDeclaration(child))
            return child;
    return nullptr;
}

QVXMLNodeArray declarationChildren(const QVXMLNodePtr& definition)
{
    QVXMLNodeArray children;
    for (const QVXMLNodePtr& child : definition->allChildren())
        if (isContentDeclaration(child))
            children.push_back(child);
    return children;
}

// Existing children that say nothing about the content model: processing instructions,
// comments, and text (layout white space, or character data of mixed content).
bool isPassedOver(const QVXMLNodePtr& node)
{
    const QVXMLNodeKind kind = node->kind();
    return kind == QVXMLNodeKind::ProcessingInstruction || kind == QVXMLNodeKind::Comment ||
           kind == QVXMLNodeKind::Text;
}

// Clamps before the change of type: a plain cast would turn -1 into 18446744073709551615, which
// the walk would take for a huge count.
quint64 unsignedBound(qint64 bound)
{
    return bound < 0 ? 0 : quint64(bound);
}

}  // namespace

// The element may be null. It serves to find the prefixes in scope where names are inserted;
// without it the schema's own prefixes are used.
QVXMLDefinitionWalkCompletions::QVXMLDefinitionWalkCompletions(std::shared_ptr<QVXMLSpecificationW3XMLSchema> schema,
                                                               QVXMLNodePtr node, QVXMLRef<QVXMLElement> element,
                                                               quint64 location)
    : m_schema(std::move(schema)), m_node(std::move(node)), m_element(std::move(element)), m_location(location)
{
}

Walk::Completions QVXMLDefinitionWalkCompletions::elementCompletions(bool elementsAreSelfClosing)
{
    Completions completions;
    if (m_node && m_schema) {
        QVXMLNodeArray existing;
        for (const QVXMLNodePtr& child : m_node->allChildren()) {
            const platform::Range range = child->range();
            // Counts a child by its start alone. With the location 20, a child starting at 5 is
            // existing content even if it reaches past 20, and one starting at 20 is not.
            if (!range.isNotFound() && range.location < m_location)
                existing.push_back(child);
        }
        QVXMLNodeArray definitions;
        // An element starts from one complex type, which may be null and then yields nothing; a
        // document starts from each global element.
        if (m_node->kind() == QVXMLNodeKind::Element)
            definitions.push_back(m_schema->complexTypeDefinitionForGlobalElementWithLocalName(m_node->localName()));
        else if (m_node->kind() == QVXMLNodeKind::Document)
            definitions = m_schema->globalElementDefinitions();
        for (const QVXMLNodePtr& definition : definitions) {
            // Each definition is walked with its own index and its own list, so duplicates are
            // dropped within one definition but not between two.
            for (auto& item : elementCompletionsForElementDefinitionElementsAreSelfClosingExistingElements(
                     definition, elementsAreSelfClosing, existing))
                completions.push_back(std::move(item));
        }
    }
    // From here on m_schema is null, so a second call gives an empty list.
    m_schema.reset();
    return completions;
}

Walk::Completions QVXMLDefinitionWalkCompletions::elementCompletionsForElementDefinitionElementsAreSelfClosingExistingElements(
    const QVXMLNodePtr& definition, bool elementsAreSelfClosing, const QVXMLNodeArray& existing)
{
    Completions completions;
    if (!definition)
        return completions;
    quint64 index = 0;
    // Marks the next walk as the outermost one. That walk clears the flag as it begins, so it has
    // to be set right before the call.
    m_topLevel = true;
    return elementCompletionsForElementDefinitionElementsAreSelfClosingMinOccursMaxOccursExistingElementsCurrentElementCompletions(
        definition, elementsAreSelfClosing, unsignedBound(minOccursForDefinitionParentMinOccurs(definition, 1)),
        unsignedBound(maxOccursForDefinitionParentMaxOccurs(definition, 1)), existing, &index, completions);
}

// Walks one definition and, unless it is the outermost, the siblings after it. Both phases take
// the definition by reference and move it along, so each step starts where the one before stopped.
// Items are added to the caller's list, which is also what is returned.
Walk::Completions&
QVXMLDefinitionWalkCompletions::elementCompletionsForElementDefinitionElementsAreSelfClosingMinOccursMaxOccursExistingElementsCurrentElementCompletions(
    QVXMLNodePtr definition, bool elementsAreSelfClosing, quint64 minOccurs, quint64 maxOccurs,
    const QVXMLNodeArray& existing, quint64* currentElement, Completions& completions)
{
    quint64 fallback = 0;
    if (!currentElement) {
        QVReportInternalError("currentElementIndex is NULL!");
        currentElement = &fallback;
    }
    // The definition a walk starts from is walked alone: its siblings are other global
    // declarations, not content that follows it.
    const bool confined = std::exchange(m_topLevel, false);
    bool ended = false;
    walkPhaseOne(definition, elementsAreSelfClosing, minOccurs, maxOccurs, existing, currentElement, completions,
                 confined, &ended);
    // Nothing more can be offered at this level, but items that nested walks have already added
    // stay in the list.
    if (ended)
        return completions;
    walkPhaseTwo(definition, elementsAreSelfClosing, minOccurs, maxOccurs, existing, currentElement, completions,
                 confined);
    if (definition && definition->localName() == u"element")
        offerDeclarations(definition, elementsAreSelfClosing, minOccurs, completions, confined);
    else
        QVLog(QVLogLevelInformation, "skipping definition type %@...", definition ? definition->localName() : QString());
    return completions;
}

// A child without bounds of its own takes those of its parent: under a parent with minOccurs 0 it
// counts as optional.
void QVXMLDefinitionWalkCompletions::walkChild(const QVXMLNodePtr& child, bool elementsAreSelfClosing,
                                               quint64 parentMinOccurs, quint64 parentMaxOccurs,
                                               const QVXMLNodeArray& existing, quint64* index, Completions& completions)
{
    elementCompletionsForElementDefinitionElementsAreSelfClosingMinOccursMaxOccursExistingElementsCurrentElementCompletions(
        child, elementsAreSelfClosing, unsignedBound(minOccursForDefinitionParentMinOccurs(child, qint64(parentMinOccurs))),
        unsignedBound(maxOccursForDefinitionParentMaxOccurs(child, qint64(parentMaxOccurs))), existing, index,
        completions);
}

// Starts a walk at each alternative, because an offer stops at the first required element. For a
// choice of a and b, both required, the walk from a offers a and the walk from b offers b.
// Overlaps between walks are dropped by their text.
void QVXMLDefinitionWalkCompletions::walkChoicePass(const QVXMLNodePtr& choice, bool elementsAreSelfClosing,
                                                    quint64 minOccurs, quint64 maxOccurs,
                                                    const QVXMLNodeArray& existing, quint64* index,
                                                    Completions& completions)
{
    for (const QVXMLNodePtr& child : declarationChildren(choice))
        walkChild(child, elementsAreSelfClosing, minOccurs, maxOccurs, existing, index, completions);
}

// Consumes existing children by moving the index. If it returns without setting ended, the
// children are used up and definition is where offers begin. For a sequence of a and b with a
// present, the nested level matches a, moves the index from 0 to 1 and definition to b, and b is
// then offered.
void QVXMLDefinitionWalkCompletions::walkPhaseOne(QVXMLNodePtr& definition, bool elementsAreSelfClosing,
                                                  quint64 minOccurs, quint64 maxOccurs, const QVXMLNodeArray& existing,
                                                  quint64* index, Completions& completions, bool confined, bool* ended)
{
    const auto walkAgain = [&](const QVXMLNodePtr& node, quint64 min, quint64 max, quint64* at) {
        elementCompletionsForElementDefinitionElementsAreSelfClosingMinOccursMaxOccursExistingElementsCurrentElementCompletions(
            node, elementsAreSelfClosing, min, max, existing, at, completions);
    };
    while (*index < existing.size()) {
        while (*index < existing.size() && isPassedOver(existing[*index]))
            ++*index;
        if (*index >= existing.size())
            return;
        const QString name = definition->localName();
        // Attributes take no place among the children, so the walk just steps to the next
        // declaration.
        if (name == u"attribute") {
        } else if (name == u"complexType") {
            // Entering at the first child is enough, as the nested walk goes on through that
            // child's siblings.
            if (const QVXMLNodePtr child = firstDeclarationChild(definition))
                walkChild(child, elementsAreSelfClosing, minOccurs, maxOccurs, existing, index, completions);
        } else if (name == u"sequence") {
            if (const QVXMLNodePtr child = firstDeclarationChild(definition)) {
                const quint64 childMin = unsignedBound(minOccursForDefinitionParentMinOccurs(child, qint64(minOccurs)));
                const quint64 childMax = unsignedBound(maxOccursForDefinitionParentMaxOccurs(child, qint64(maxOccurs)));
                // An optional start is first walked on a copy of the index. This can add items,
                // yet the rounds below still begin at the same existing child. The zero bounds
                // make declarations without a minOccurs of their own optional in that walk.
                if (childMin == 0) {
                    quint64 lookAhead = *index;
                    walkAgain(child, 0, 0, &lookAhead);
                }
                // Each round matches the sequence once more. For a, b with maxOccurs 2 and the
                // children a, b, a, b the index goes from 0 to 2 to 4. A round that consumes
                // nothing ends the loop, or a large maxOccurs would repeat the same walk to no
                // effect.
                for (quint64 round = 0; round < maxOccurs; ++round) {
                    const quint64 before = *index;
                    walkAgain(child, childMin, childMax, index);
                    if (*index == before)
                        break;
                }
            }
        } else if (name == u"choice") {
            quint64 before = 0;
            // Repeats as long as a pass consumes something. The index cannot pass the number of
            // existing children, so the loop ends.
            do {
                before = *index;
                walkChoicePass(definition, elementsAreSelfClosing, minOccurs, maxOccurs, existing, index, completions);
            } while (*index != before);
        } else if (name == u"element") {
            const QString child = existing[*index]->localName();
            const QString ref = walkAttribute(definition, "ref");
            const QString ownName = walkAttribute(definition, "name");
            // Compares local names, so ref "t:item" matches an existing p:item. The isEmpty tests
            // keep a missing ref or name from counting as a match.
            const bool matches = (!ref.isEmpty() && QVXMLAbstractNode::localNameForName(ref) == child) ||
                                 (!ownName.isEmpty() && QVXMLAbstractNode::localNameForName(ownName) == child);
            // A required element that is not the child found here means the content does not fit,
            // so this level offers nothing further. An optional one is skipped, and the same child
            // is tried against the next declaration.
            if (!matches && minOccursForDefinitionParentMinOccurs(definition, qint64(minOccurs)) != 0) {
                *ended = true;
                return;
            }
            if (matches) {
                ++*index;
                // The element may occur again, so it is walked once more on a copy of the index.
                // For an unbounded a followed by b, with one a present, the copy offers another a
                // while the main walk moves on and offers b.
                if (maxOccursForDefinitionParentMaxOccurs(definition, qint64(maxOccurs)) == Unbounded) {
                    quint64 lookAhead = *index;
                    walkChild(definition, elementsAreSelfClosing, minOccurs, maxOccurs, existing, &lookAhead,
                              completions);
                }
            }
        } else {
            *ended = true;
            return;
        }
        definition = confined ? nullptr : nextDeclaration(definition);
        // Also reached when the last declaration has just matched: nothing in this level follows
        // it.
        if (!definition) {
            *ended = true;
            return;
        }
    }
}

// Runs when the existing children are used up, so the nested walks have nothing left to match and
// go straight to their offers.
void QVXMLDefinitionWalkCompletions::walkPhaseTwo(QVXMLNodePtr& definition, bool elementsAreSelfClosing,
                                                  quint64 minOccurs, quint64 maxOccurs, const QVXMLNodeArray& existing,
                                                  quint64* index, Completions& completions, bool confined)
{
    while (definition) {
        const QString name = definition->localName();
        if (name == u"attribute") {
        } else if (name == u"complexType" || name == u"sequence") {
            for (const QVXMLNodePtr& child : declarationChildren(definition)) {
                walkChild(child, elementsAreSelfClosing, minOccurs, maxOccurs, existing, index, completions);
                // Stops after the first required child, since what follows it is not yet allowed.
                // With a at minOccurs 0, b at minOccurs 1 and then c, the items are a and b, not
                // c.
                if (minOccursForDefinitionParentMinOccurs(child, qint64(minOccurs)) != 0)
                    break;
            }
        } else if (name == u"choice") {
            walkChoicePass(definition, elementsAreSelfClosing, minOccurs, maxOccurs, existing, index, completions);
        } else {
            // An element ends the phase with definition still pointing at it, and the caller makes
            // its offers from there.
            return;
        }
        definition = confined ? nullptr : nextDeclaration(definition);
    }
}

void QVXMLDefinitionWalkCompletions::offerDeclarations(QVXMLNodePtr definition, bool elementsAreSelfClosing,
                                                       quint64 minOccurs, Completions& completions, bool confined)
{
    // Offers successive declarations up to and including the first required one.
    for (; definition; definition = confined ? nullptr : nextDeclaration(definition)) {
        if (definition->kind() != QVXMLNodeKind::Element)
            continue;
        QString name = walkAttribute(definition, "ref");
        if (name.isEmpty())
            name = walkAttribute(definition, "name");
        // A sequence or choice among the siblings has neither ref nor name and is passed over
        // here.
        if (name.isEmpty())
            continue;
        const QString local = QVXMLAbstractNode::localNameForName(name).value_or(name);
        // The schema is asked by local name, but the inserted name needs the prefix that fits the
        // place. The false keeps optional attributes out of the new element.
        const auto element = QVXMLNode::elementWithNameChildrenAttributes(
            fullyQualifiedNameForName(name), {},
            attributesForElementWithNameIncludeOptional(local, false).value_or(QVXMLNodeArray()));
        element->setSelfClosing(elementsAreSelfClosing);
        const std::optional<platform::AttributedString> text =
            QVXMLTemplate::attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
                element, false, true, true);
        // Different walks can reach the same declaration, so an item is added only if its text is
        // not in the list yet.
        if (text && !QVXMLCompletion::completionsContainString(completions, text->string()))
            completions.push_back(QVXMLCompletion::completionWithAttributedString(*text));
        if (minOccursForDefinitionParentMinOccurs(definition, qint64(minOccurs)) != 0)
            break;
    }
}

// The definition's own value wins, otherwise the parent's is used. "0" gives 0, "unbounded" gives
// Unbounded, and text that is not a number gives 0, as toLongLong does.
qint64 QVXMLDefinitionWalkCompletions::occursForDefinitionParentOccurs(const QString& attribute,
                                                                        const QVXMLNodePtr& definition,
                                                                        qint64 parentOccurs)
{
    const auto element = QVXMLNodeAs<QVXMLElement>(definition);
    const QVXMLNodePtr value = element ? element->attributeForName(attribute) : nullptr;
    if (!value)
        return parentOccurs;
    const QString text = value->stringValue().trimmed();
    return text == u"unbounded" ? Unbounded : text.toLongLong();
}

qint64 QVXMLDefinitionWalkCompletions::minOccursForDefinitionParentMinOccurs(const QVXMLNodePtr& definition,
                                                                              qint64 parentMinOccurs)
{
    return occursForDefinitionParentOccurs("minOccurs", definition, parentMinOccurs);
}

qint64 QVXMLDefinitionWalkCompletions::maxOccursForDefinitionParentMaxOccurs(const QVXMLNodePtr& definition,
                                                                              qint64 parentMaxOccurs)
{
    return occursForDefinitionParentOccurs("maxOccurs", definition, parentMaxOccurs);
}

// Goes from the schema's prefix to its namespace and from there to a prefix at the insertion
// point. If the schema binds t and the document binds p to one namespace, "t:item" becomes
// "p:item". A name without a prefix is taken to be in the target namespace.
QString QVXMLDefinitionWalkCompletions::fullyQualifiedNameForName(const QString& name)
{
    const QString prefix = QVXMLAbstractNode::prefixForName(name);
    const std::optional<QString> URI =
        prefix.isEmpty() ? m_schema->targetNamespace() : m_schema->namespaceForPrefix(prefix);
    // With no known namespace there is nothing to translate, so the name stays as the schema
    // writes it.
    if (!URI)
        return name;
    const QString local = prefix.isEmpty() ? name : QVXMLAbstractNode::localNameForName(name).value_or(name);
    const std::optional<QString> instancePrefix =
        m_element ? m_element->resolvePrefixForNamespaceURI(*URI) : m_schema->resolvePrefixForNamespaceURI(*URI);
    // No prefix, or an empty one, gives the bare local name.
    return instancePrefix && !instancePrefix->isEmpty() ? *instancePrefix + u':' + local : local;
}

// Unless optional ones are asked for, keeps the definitions whose use is "required"; a definition
// without use is left out. The values are null strings, and no attributes at all gives nullopt,
// not an empty list.
std::optional<QVXMLNodeArray> QVXMLDefinitionWalkCompletions::attributesForElementWithNameIncludeOptional(
    const QString& localName, bool includeOptional)
{
    QVXMLNodeArray attributes;
    for (const QVXMLNodePtr& definition :
         m_schema->attributeDefinitionsForGlobalElementWithLocalName(localName).value_or(QVXMLNodeArray())) {
        if (!includeOptional && walkAttribute(definition, "use") != u"required")
            continue;
        QString name = walkAttribute(definition, "name");
        if (name.isEmpty())
            name = walkAttribute(definition, "ref");
        attributes.push_back(QVXMLNode::attributeWithNameStringValue(name, QString()));
    }
    return attributes.empty() ? std::nullopt : std::optional(attributes);
}

// The text is a local name, a bar and a namespace: "lang|urn:x" gives "lang" here and "urn:x" from
// URIFromWeirdQName. Without a bar the whole text is the name.
QString QVXMLDefinitionWalkCompletions::nameFromWeirdQName(const QString& name)
{
    const qsizetype bar = name.indexOf(u'|');
    return bar < 0 ? name : name.left(bar);
}

// No bar gives nullopt, while a bar at the end gives an empty namespace.
std::optional<QString> QVXMLDefinitionWalkCompletions::URIFromWeirdQName(const QString& name)
{
    const qsizetype bar = name.indexOf(u'|');
    return bar < 0 ? std::nullopt : std::optional(name.mid(bar + 1));
}

// Looks up each namespace's prefix on the parent. If the parent binds p to urn:x, "lang|urn:x"
// becomes p:lang; if it binds none, or is not an element, the name is plain lang. Null or empty
// input gives nullopt.
std::optional<QVXMLNodeArray> QVXMLDefinitionWalkCompletions::attributeNodesFromNames(
    const std::optional<QStringList>& names, const QVXMLNodePtr& parent)
{
    QVXMLNodeArray attributes;
    const auto element = QVXMLNodeAs<QVXMLAbstractElement>(parent);
    for (const QString& text : names.value_or(QStringList())) {
        const QString local = nameFromWeirdQName(text);
        const std::optional<QString> URI = URIFromWeirdQName(text);
        const std::optional<QString> prefix = element && URI ? element->resolvePrefixForNamespaceURI(*URI) : std::nullopt;
        const QString name = prefix && !prefix->isEmpty() ? *prefix + u':' + local : local;
        attributes.push_back(QVXMLNode::attributeWithNameStringValue(name, QString()));
    }
    return attributes.empty() ? std::nullopt : std::optional(attributes);
}

// The schema finds the attributes by the type's name and namespace; the parent plays no part in
// that and just supplies the prefixes.
std::optional<QVXMLNodeArray> QVXMLDefinitionWalkCompletions::attributesForTypeNameURIParentIncludeOptional(
    const QString& localName, const std::optional<QString>& URI, const QVXMLNodePtr& parent, bool includeOptional)
{
    return attributeNodesFromNames(
        m_schema->attributesForGlobalTypeWithLocalNameURIIncludeOptional(localName, URI, includeOptional), parent);
}

// The same for a global element. Unlike attributesForElementWithNameIncludeOptional, it takes a
// namespace and writes the names with the parent's prefixes.
std::optional<QVXMLNodeArray> QVXMLDefinitionWalkCompletions::attributesForElementWithNameURIParentIncludeOptional(
    const QString& localName, const std::optional<QString>& URI, const QVXMLNodePtr& parent, bool includeOptional)
{
    return attributeNodesFromNames(
        m_schema->attributesForGlobalElementWithLocalNameURIIncludeOptional(localName, URI, includeOptional), parent);
}
