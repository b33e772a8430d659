/*
 * Decides how the documents of one schema are spread over target namespaces and answers questions
 * about the result. The factory runs its passes in a fixed order: includes are recorded, documents
 * get namespaces, names get global declarations, namespaces get root documents, and the mover
 * walks the tree last. The passes share the manager's maps, whose records are made on first lookup
 * and filled in step by step. The queries and name generators read the same records, so they
 * depend on the factory having finished.
 */
#include "Converter/Namespace/TRNamespaceManager.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Namespace/TRGlobalElementSelector.h"
#include "Converter/Namespace/TRGroupDefinitionFinder.h"
#include "Converter/Namespace/TRIncludeFinder.h"
#include "Converter/Namespace/TRRootMarker.h"
#include "Converter/Namespace/TRStructureMover.h"
#include "Converter/Namespace/TRTargetNamespaceSelector.h"
#include "Converter/XSD/TRGroupDefinition.h"
#include "Converter/XSD/TRGroupRef.h"
#include "Converter/XSD/TRWildcard.h"
#include "Converter/XSD/TRXSDParticleChoice.h"
#include "Converter/XSD/TRXSDSchema.h"

namespace {

const QString otherGroupBaseName = QStringLiteral("local");

// The map holds pointers, so a returned reference stays valid when later lookups add entries. A
// new key starts with a null pointer, which is filled here.
template <typename Record, typename Key>
Record& getOrCreate(TROrderedMap<Key, std::shared_ptr<Record>>& map, const Key& key)
{
    std::shared_ptr<Record>& record = map[key];
    if (!record)
        record = std::make_shared<Record>();
    return *record;
}

}  // namespace

// The order matters. The namespace passes follow the recorded include lists, and the selector and
// the search for root documents need decided namespaces. The marker runs before the selector,
// whose levels end at TopLevel, so a name already at Root keeps its declaration.
std::unique_ptr<TRNamespaceManager> TRNamespaceManager::namespaceManagerWithSchemaGuideSourceURIGenerator(
    TRXSDSchemaPtr schema, const GroupEnablesAbstractElement& guide, TRSourceURIGenerator& generator)
{
    std::unique_ptr<TRNamespaceManager> manager(new TRNamespaceManager(std::move(schema)));
    TRXSDSchema& root = *manager->m_schema;
    TRIncludeFinder::includeFinderWithNamespaceManagerSchema(*manager, root);
    TRRootMarker marker(*manager);
    root.accept(marker);
    manager->assignTargetNamespaces();
    TRGlobalElementSelector::globalElementSelectorWithNamespaceManagerSchema(*manager, root);
    manager->findSubstitutionGroups(guide);
    manager->chooseRootSchemas(generator);
    TRStructureMover mover(*manager, manager->targetNamespaceForSchemaURI(root.URI()).value_or(QString("")));
    root.accept(mover);
    return manager;
}

TRNamespaceManager::TRNamespaceManager(TRXSDSchemaPtr schema) : m_schema(std::move(schema)) {}

// ---- Registry

TRSourceURI& TRNamespaceManager::lookupSourceURI(const QString& sourceURI)
{
    return getOrCreate(m_sourceURIMap, sourceURI);
}

// A lookup also registers: afterwards isTargetNamespace is true for this URI and targetNamespaces
// lists it.
TRTargetNamespace& TRNamespaceManager::lookupTargetNamespace(const QString& namespaceURI)
{
    return getOrCreate(m_targetNamespaceMap, namespaceURI);
}

TRNameInfo& TRNamespaceManager::lookupElementName(const TRName& name)
{
    return getOrCreate(m_elementNameMap, name);
}

TRNameInfo& TRNamespaceManager::lookupAttributeName(const TRName& name)
{
    return getOrCreate(m_attributeNameMap, name);
}

// No value means undecided; an empty string is a decision for no namespace.
std::optional<QString> TRNamespaceManager::targetNamespaceForSchemaURI(const QString& sourceURI)
{
    return lookupSourceURI(sourceURI).targetNamespace;
}

// Answers only for a negative wildcard that excludes the empty namespace and at most one more.
// Excluding "" and "urn:a" gives "urn:a", excluding just "" gives "", and excluding just "urn:a"
// gives no value.
std::optional<QString> TRNamespaceManager::otherNamespaceForWildcard(const TRWildcard& wildcard)
{
    const TRNamespaceSet& namespaces = wildcard.namespaces();
    if (wildcard.positive() || !namespaces.contains(QString("")))
        return std::nullopt;
    if (namespaces.size() == 1)
        return QString("");
    if (namespaces.size() == 2)
        return namespaces.at(0).isEmpty() ? namespaces.at(1) : namespaces.at(0);
    return std::nullopt;
}

// ---- Target namespaces

void TRNamespaceManager::assignTargetNamespaces()
{
    TRTargetNamespaceSelector::targetNamespaceSelectorWithNamespaceManagerSchema(*this, *m_schema);
    std::optional<QString> target = filterUpTargetNamespaceURI(m_schema->URI());
    // With no namespace found, or a tie, the root takes the empty one. It is registered too, so
    // that chooseRootSchemas handles it like the others.
    if (!target) {
        lookupTargetNamespace(QString(""));
        lookupSourceURI(m_schema->URI()).targetNamespace = QString("");
        target = QString("");
    }
    inheritDownTargetNamespace(m_schema->URI(), *target);
}

// Works from the leaves up: an undecided document takes the namespace found most often among its
// direct includes. Counts of a, a, b give a; a, b is a tie and gives no value. An include listed
// twice counts twice.
std::optional<QString> TRNamespaceManager::filterUpTargetNamespaceURI(const QString& sourceURI)
{
    TRSourceURI& record = lookupSourceURI(sourceURI);
    if (record.targetNamespace || record.includes.isEmpty())
        return record.targetNamespace;
    TROrderedMap<QString, int> tally;
    for (const QString& include : QStringList(record.includes))
        if (const std::optional<QString> found = filterUpTargetNamespaceURI(include))
            ++tally[*found];
    std::optional<QString> winner;
    int highest = 0;
    bool shared = false;
    for (const auto& [ns, count] : tally) {
        // A higher count also clears an earlier tie: with a once, b once and c twice, a and b tie
        // first, then c wins.
        if (count > highest) {
            winner = ns;
            highest = count;
            shared = false;
        } else if (count == highest) {
            shared = true;
        }
    }
    if (shared)
        winner.reset();
    lookupSourceURI(sourceURI).targetNamespace = winner;
    return winner;
}

// Runs after the upward pass, because it fills whatever is still undecided. A document that has a
// namespace keeps it and hands its own down, not the one passed in. An undecided document included
// from several places takes the namespace of the first one to reach it.
void TRNamespaceManager::inheritDownTargetNamespace(const QString& sourceURI, const QString& targetNamespace)
{
    for (const QString& include : QStringList(lookupSourceURI(sourceURI).includes)) {
        TRSourceURI& record = lookupSourceURI(include);
        if (!record.targetNamespace)
            record.targetNamespace = targetNamespace;
        inheritDownTargetNamespace(include, *record.targetNamespace);
    }
}

// ---- Root schemas

void TRNamespaceManager::chooseRootSchemas(TRSourceURIGenerator& generator)
{
    // New documents register no namespace, so the list does not grow while it is walked.
    for (const QString& ns : targetNamespaces()) {
        QStringList found;
        findRootSchemas(m_schema->URI(), ns, found);
        // A single topmost document serves as the root itself. With none or several, a generated
        // document that includes all those found takes the role.
        if (found.size() == 1) {
            lookupTargetNamespace(ns).rootSchema = found.front();
            continue;
        }
        // No document is generated for the XML namespace, so its rootSchema stays unset here.
        if (ns == TRXMLNamespaceURI)
            continue;
        const QString generated = generator.generateSourceURIForNamespace(ns);
        TRSourceURI& record = lookupSourceURI(generated);
        record.includes.append(found);
        record.targetNamespace = ns;
        lookupTargetNamespace(ns).rootSchema = generated;
        m_schema->addIncludeWithURIEncodingLocationAnnotation(generated, m_schema->encoding(), nullptr, nullptr);
    }
}

// Stops at the first match on each path. If B and the C it includes both have the namespace, only
// B is listed, since C is reached through it. A document reached along two paths is listed twice.
void TRNamespaceManager::findRootSchemas(const QString& sourceURI, const QString& namespaceURI, QStringList& list)
{
    const TRSourceURI& record = lookupSourceURI(sourceURI);
    if (record.targetNamespace == namespaceURI) {
        list.append(sourceURI);
        return;
    }
    for (const QString& include : QStringList(record.includes))
        findRootSchemas(include, namespaceURI, list);
}

// Looks through documents of other namespaces: if A includes X of another namespace and X includes
// C of A's namespace, the answer for A is C.
QStringList TRNamespaceManager::effectiveIncludesForSourceURI(const QString& sourceURI)
{
    const QString ns = targetNamespaceForSchemaURI(sourceURI).value_or(QString(""));
    QStringList found;
    for (const QString& include : QStringList(lookupSourceURI(sourceURI).includes))
        findRootSchemas(include, ns, found);
    return found;
}

// ---- Queries

bool TRNamespaceManager::isTargetNamespace(const QString& namespaceURI) const
{
    return m_targetNamespaceMap.contains(namespaceURI);
}

QStringList TRNamespaceManager::targetNamespaces() const
{
    QStringList namespaces;
    for (const auto& entry : m_targetNamespaceMap)
        namespaces.append(entry.first);
    return namespaces;
}

std::optional<QString> TRNamespaceManager::rootSchemaForTargetNamespace(const QString& namespaceURI)
{
    return lookupTargetNamespace(namespaceURI).rootSchema;
}

const std::vector<TRStructurePtr>& TRNamespaceManager::movedStructuresForTargetNamespace(const QString& namespaceURI)
{
    return lookupTargetNamespace(namespaceURI).movedStructures;
}

bool TRNamespaceManager::isGlobalElement(const TRElement& element)
{
    return TRStructureEquals(lookupElementName(element.name()).globalType, TRXSDShared(element));
}

bool TRNamespaceManager::isGlobalAttribute(const TRAttribute& attribute)
{
    return TRStructureEquals(lookupAttributeName(attribute.name()).globalType, TRXSDShared(attribute));
}

// Unlike lookupElementName this adds no record. Null means either an unknown name or one without a
// global declaration.
TRStructurePtr TRNamespaceManager::globalElementForName(const TRName& name) const
{
    const std::shared_ptr<TRNameInfo> info = m_elementNameMap.value(name);
    return info ? info->globalType : nullptr;
}

std::optional<TRName> TRNamespaceManager::abstractElementNameForGroupDefinition(
    const TRGroupDefinition& definition) const
{
    if (const TRName* name = m_groupDefinitionAbstractElementMap.find(definition.name()))
        return *name;
    return std::nullopt;
}

std::optional<std::vector<TRName>> TRNamespaceManager::abstractElementSubstitutionGroupMembers(
    const TRName& head) const
{
    if (const std::vector<TRName>* members = m_abstractElementSubstitutionGroupMemberMap.find(head))
        return *members;
    return std::nullopt;
}

std::optional<TRName> TRNamespaceManager::substitutionGroupForName(const TRName& element) const
{
    if (const TRName* head = m_substitutionGroupMap.find(element))
        return *head;
    return std::nullopt;
}

// A group whose whole content is one global element can be replaced by that element. A null
// particle fails the cast and gives no value.
std::optional<TRName> TRNamespaceManager::singleElementNameForGroupDefinition(const TRGroupDefinition& definition)
{
    const auto* element = dynamic_cast<const TRElement*>(definition.particle().get());
    if (element && isGlobalElement(*element))
        return element->name();
    return std::nullopt;
}

bool TRNamespaceManager::isGroupDefinitionOmitted(const TRGroupDefinition& definition)
{
    return singleElementNameForGroupDefinition(definition).has_value();
}

// The abstract element takes precedence over the single one.
std::optional<TRName> TRNamespaceManager::elementNameForGroupRef(const TRGroupDefinition& definition)
{
    if (std::optional<TRName> abstract = abstractElementNameForGroupDefinition(definition))
        return abstract;
    return singleElementNameForGroupDefinition(definition);
}

// ---- Names of moved declarations and "##other" groups

QString TRNamespaceManager::proxyNameForStructure(const TRStructurePtr& structure)
{
    const TRName& name = TRStructureName(structure);
    TRTargetNamespace& record = lookupTargetNamespace(name.namespaceURI());
    // The name is stored under the structure, so repeated calls agree. The first structure to ask
    // gets its plain local name; later ones with the same local name get a number.
    if (const auto known = record.movedStructureNameMap.find(structure); known != record.movedStructureNameMap.end())
        return known->second;
    const QString generated =
        generateName(name.namespaceURI(), record, name.localName(), TRStructureIsElement(structure));
    record.movedStructureNameMap.emplace(structure, generated);
    return generated;
}

QString TRNamespaceManager::otherElementNameForNamespace(const QString& namespaceURI)
{
    TRTargetNamespace& record = lookupTargetNamespace(namespaceURI);
    if (!record.movedOtherElement)
        return QString();
    // A null string means not generated yet. The name is made on the first request and kept, as a
    // second generateName call would find it taken and return another.
    if (record.otherElementName.isNull())
        record.otherElementName = generateName(namespaceURI, record, otherGroupBaseName, true);
    return record.otherElementName;
}

QString TRNamespaceManager::otherAttributeNameForNamespace(const QString& namespaceURI)
{
    TRTargetNamespace& record = lookupTargetNamespace(namespaceURI);
    if (!record.movedOtherAttribute)
        return QString();
    if (record.otherAttributeName.isNull())
        record.otherAttributeName = generateName(namespaceURI, record, otherGroupBaseName, false);
    return record.otherAttributeName;
}

// Tries the base, then base1, base2 and so on, until one is neither given out before nor taken by
// a definition of the schema. Elements and attributes have separate sets, so both may be called
// "local". The chosen name is recorded before it is returned.
QString TRNamespaceManager::generateName(const QString& namespaceURI, TRTargetNamespace& record, const QString& base,
                                         bool isElement)
{
    QSet<QString>& given = isElement ? record.movedElementNameSet : record.movedAttributeNameSet;
    for (int n = 0;; ++n) {
        const QString candidate = n == 0 ? base : base + QString::number(n);
        if (given.contains(candidate))
            continue;
        bool free = true;
        if (isElement) {
            if (const auto definition = m_schema->groupForName(candidate)) {
                const TRXSDSchemaPtr parent = definition->parentSchema();
                // An existing group does not block the name if its document has another namespace
                // or if references to it use an element instead. A group without a parent document
                // blocks it unless such an element exists.
                free = (parent && targetNamespaceForSchemaURI(parent->URI()) != namespaceURI)
                       || elementNameForGroupRef(*definition).has_value();
            }
        } else if (const auto definition = m_schema->attributeGroupForName(candidate)) {
            const TRXSDSchemaPtr parent = definition->parentSchema();
            // Attribute groups have no element to replace them, so only another namespace frees
            // the name.
            free = parent && targetNamespaceForSchemaURI(parent->URI()) != namespaceURI;
        }
        if (free) {
            given.insert(candidate);
            return candidate;
        }
    }
}
