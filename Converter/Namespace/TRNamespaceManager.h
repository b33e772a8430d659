// Every namespace decision of a conversion, made once before anything is written: the target
// namespace of every schema document, the document that stands for every namespace (made
// when a namespace has none or several), which element and attribute declarations are
// global, which declarations move into the document of their own namespace, which groups
// become abstract head elements with substitution groups, and the names of the groups that
// carry moved declarations and "##other" wildcards. The document writers only ask it.
//
// Conventions: the absent namespace is ""; an undecided or missing answer is an empty
// optional (or a null pointer). Registries are get-or-create: looking up a key without a
// record makes an empty one (a namespace is a target namespace exactly when it has a record).
// Every map keeps first-added order, so the same model always gives the same decisions.
//
// Lifetime: one conversion; the model must outlive the manager's use. Threads: one
// conversion, one thread; no locks.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedMap.h"
#include "Converter/Namespace/TRNameInfo.h"
#include "Converter/Namespace/TRSourceURI.h"
#include "Converter/Namespace/TRSourceURIGenerator.h"
#include "Converter/Namespace/TRTargetNamespace.h"
#include "Converter/XSD/TRXSDForward.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TRGroupDefinition;
class TRWildcard;
class TRXSDParticle;

class TRNamespaceManager {
public:
    // Whether the guide lets the group of that name become an abstract head element.
    using GroupEnablesAbstractElement = std::function<bool(const QString& groupName)>;

    // Makes every decision over the model of `schema` (the root document). The generator
    // names new documents; it is used only here. May add include of new, empty documents to
    // the root document.
    static std::unique_ptr<TRNamespaceManager> namespaceManagerWithSchemaGuideSourceURIGenerator(
        TRXSDSchemaPtr schema, const GroupEnablesAbstractElement& guide, TRSourceURIGenerator& generator);

    // ---- Registry (get-or-create).
    TRSourceURI& lookupSourceURI(const QString& sourceURI);
    TRTargetNamespace& lookupTargetNamespace(const QString& namespaceURI);
    TRNameInfo& lookupElementName(const TRName& name);
    TRNameInfo& lookupAttributeName(const TRName& name);
    std::optional<QString> targetNamespaceForSchemaURI(const QString& sourceURI);
    // The namespace N for which the wildcard means exactly "any namespace but N" (as
    // "##other" in a document of N), else none.
    static std::optional<QString> otherNamespaceForWildcard(const TRWildcard& wildcard);

    // ---- Queries.
    bool isTargetNamespace(const QString& namespaceURI) const;
    // In the order they were registered.
    QStringList targetNamespaces() const;
    std::optional<QString> rootSchemaForTargetNamespace(const QString& namespaceURI);
    const std::vector<TRStructurePtr>& movedStructuresForTargetNamespace(const QString& namespaceURI);
    // The nearest documents of the document's own namespace among its includes, reached
    // through documents of other namespaces where needed.
    QStringList effectiveIncludesForSourceURI(const QString& sourceURI);
    bool isGlobalElement(const TRElement& element);
    bool isGlobalAttribute(const TRAttribute& attribute);
    // The recorded global declaration of the name; null without one (creates no record).
    TRStructurePtr globalElementForName(const TRName& name) const;
    // Name of the group or attribute group that carries a moved declaration; given on the
    // first question.
    QString proxyNameForStructure(const TRStructurePtr& structure);
    // Names of the groups carrying a namespace's "##other" element or attribute wildcard;
    // null when none is needed.
    QString otherElementNameForNamespace(const QString& namespaceURI);
    QString otherAttributeNameForNamespace(const QString& namespaceURI);
    std::optional<TRName> abstractElementNameForGroupDefinition(const TRGroupDefinition& definition) const;
    std::optional<std::vector<TRName>> abstractElementSubstitutionGroupMembers(const TRName& head) const;
    std::optional<TRName> substitutionGroupForName(const TRName& element) const;
    // The particle's name when it is one element that is its name's global declaration.
    std::optional<TRName> singleElementNameForGroupDefinition(const TRGroupDefinition& definition);
    // Such a definition is not written: references to it become element references.
    bool isGroupDefinitionOmitted(const TRGroupDefinition& definition);
    std::optional<TRName> elementNameForGroupRef(const TRGroupDefinition& definition);

private:
    explicit TRNamespaceManager(TRXSDSchemaPtr schema);

    void assignTargetNamespaces();
    std::optional<QString> filterUpTargetNamespaceURI(const QString& sourceURI);
    void inheritDownTargetNamespace(const QString& sourceURI, const QString& targetNamespace);
    void chooseRootSchemas(TRSourceURIGenerator& generator);
    void findRootSchemas(const QString& sourceURI, const QString& namespaceURI, QStringList& list);
    void findSubstitutionGroups(const GroupEnablesAbstractElement& guide);
    bool addAbstractElements(const GroupEnablesAbstractElement& guide,
                             const std::vector<std::shared_ptr<TRGroupDefinition>>& groups,
                             TROrderedMap<TRName, QString>& elementNameToGroupName);
    void addSubstitutionGroup(const TRName& head, const std::vector<TRName>& members, std::vector<TRName>& newHeads);
    void cleanSubstitutionGroups(const TROrderedMap<TRName, QString>& elementNameToGroupName);
    std::optional<TRName> abstractElementNameWithGroupDefinition(const TRGroupDefinition& definition);
    std::optional<std::vector<TRName>> substitutionGroupMembersForGroupDefinition(const TRGroupDefinition& definition);
    bool particleMembersForChild(const TRXSDParticle& particle, std::vector<TRName>& members);
    QString generateName(const QString& namespaceURI, TRTargetNamespace& record, const QString& base,
                         bool isElement);

    TRXSDSchemaPtr m_schema;
    TROrderedMap<TRName, std::shared_ptr<TRNameInfo>> m_elementNameMap;
    TROrderedMap<TRName, std::shared_ptr<TRNameInfo>> m_attributeNameMap;
    TROrderedMap<TRName, TRName> m_substitutionGroupMap;
    TROrderedMap<QString, TRName> m_groupDefinitionAbstractElementMap;
    TROrderedMap<TRName, std::vector<TRName>> m_abstractElementSubstitutionGroupMemberMap;
    TROrderedMap<QString, std::shared_ptr<TRSourceURI>> m_sourceURIMap;
    TROrderedMap<QString, std::shared_ptr<TRTargetNamespace>> m_targetNamespaceMap;
};
