// Element completions found by walking a schema's declarations in the node model instead of
// asking the compiled schema: the declarations of the element at a location (or the global
// elements at document level) are matched against the element children that stand before
// the location, and the declarations that may come next are offered as element templates
// with their required attributes. An alternative to the compiled-schema completions that
// nothing in the editor calls.
//
// One object serves one request; it gives up its specification when elementCompletions ends.
// Threads: the thread that owns the document's tree (the main thread).
#pragma once

#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Model/QVXMLModelTypes.h"
#include "QVXML/Model/QVXMLNodeRef.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

class QVXMLSpecificationW3XMLSchema;

class QVXMLDefinitionWalkCompletions {
public:
    using Completions = std::vector<std::shared_ptr<QVXMLCompletion>>;
    // Occurrence bound of "unbounded".
    static constexpr qint64 Unbounded = std::numeric_limits<qint64>::max();

    // `node`: the node at `location` (UTF-16 units of the document's text), a document or an
    // element; `element`: the element at the location (may be null), whose namespace
    // declarations give the prefixes of the inserted names.
    QVXMLDefinitionWalkCompletions(std::shared_ptr<QVXMLSpecificationW3XMLSchema> schema, QVXMLNodePtr node,
                                   QVXMLRef<QVXMLElement> element, quint64 location);

    Completions elementCompletions(bool elementsAreSelfClosing);
    Completions elementCompletionsForElementDefinitionElementsAreSelfClosingExistingElements(
        const QVXMLNodePtr& definition, bool elementsAreSelfClosing, const QVXMLNodeArray& existing);
    // One level of the walk; `currentElement` indexes `existing` and is advanced past the
    // children the definition matched.
    Completions& elementCompletionsForElementDefinitionElementsAreSelfClosingMinOccursMaxOccursExistingElementsCurrentElementCompletions(
        QVXMLNodePtr definition, bool elementsAreSelfClosing, quint64 minOccurs, quint64 maxOccurs,
        const QVXMLNodeArray& existing, quint64* currentElement, Completions& completions);

    // The definition's minOccurs / maxOccurs ("unbounded": Unbounded); the parent's value when
    // it is no element or has no such attribute.
    static qint64 occursForDefinitionParentOccurs(const QString& attribute, const QVXMLNodePtr& definition,
                                                  qint64 parentOccurs);
    static qint64 minOccursForDefinitionParentMinOccurs(const QVXMLNodePtr& definition, qint64 parentMinOccurs);
    static qint64 maxOccursForDefinitionParentMaxOccurs(const QVXMLNodePtr& definition, qint64 parentMaxOccurs);

    // The name to insert for a name written in a declaration: its local part with the prefix
    // the element at the location (else the schema) binds to the name's namespace.
    QString fullyQualifiedNameForName(const QString& name);

    // Attribute nodes without value: from the element's attribute declarations (required
    // ones, or all with `includeOptional`); from the compiled schema's attribute lists.
    std::optional<QVXMLNodeArray> attributesForElementWithNameIncludeOptional(const QString& localName,
                                                                              bool includeOptional);
    std::optional<QVXMLNodeArray> attributesForTypeNameURIParentIncludeOptional(
        const QString& localName, const std::optional<QString>& URI, const QVXMLNodePtr& parent, bool includeOptional);
    std::optional<QVXMLNodeArray> attributesForElementWithNameURIParentIncludeOptional(
        const QString& localName, const std::optional<QString>& URI, const QVXMLNodePtr& parent, bool includeOptional);

    // "local|namespace": the part before the first "|" (the whole text without one), and the
    // part after it (none without one).
    static QString nameFromWeirdQName(const QString& name);
    static std::optional<QString> URIFromWeirdQName(const QString& name);

private:
    // `confined`: the definition is walked without its following siblings.
    void walkPhaseOne(QVXMLNodePtr& definition, bool elementsAreSelfClosing, quint64 minOccurs, quint64 maxOccurs,
                      const QVXMLNodeArray& existing, quint64* index, Completions& completions, bool confined,
                      bool* ended);
    void walkPhaseTwo(QVXMLNodePtr& definition, bool elementsAreSelfClosing, quint64 minOccurs, quint64 maxOccurs,
                      const QVXMLNodeArray& existing, quint64* index, Completions& completions, bool confined);
    void walkChild(const QVXMLNodePtr& child, bool elementsAreSelfClosing, quint64 parentMinOccurs,
                   quint64 parentMaxOccurs, const QVXMLNodeArray& existing, quint64* index, Completions& completions);
    void walkChoicePass(const QVXMLNodePtr& choice, bool elementsAreSelfClosing, quint64 minOccurs, quint64 maxOccurs,
                        const QVXMLNodeArray& existing, quint64* index, Completions& completions);
    void offerDeclarations(QVXMLNodePtr definition, bool elementsAreSelfClosing, quint64 minOccurs,
                           Completions& completions, bool confined);
    std::optional<QVXMLNodeArray> attributeNodesFromNames(const std::optional<QStringList>& names,
                                                          const QVXMLNodePtr& parent);

    std::shared_ptr<QVXMLSpecificationW3XMLSchema> m_schema;
    QVXMLNodePtr m_node;
    QVXMLRef<QVXMLElement> m_element;
    quint64 m_location;
    bool m_topLevel = false;  // set for the first level of a walk
};
