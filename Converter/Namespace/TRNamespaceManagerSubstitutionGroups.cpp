// The namespace manager's choice of abstract head elements: a group definition whose
// particle is a choice (possibly nested) of global elements and of references to groups
// that stand for one element becomes an abstract element of its name, the choice's elements
// its substitution group. Passes run until one makes no new head, so a group of groups that
// became heads can become a head in a later pass. Two candidates of one pass that claim a
// common member block each other: both stay ordinary groups.
#include "Converter/Namespace/TRGroupDefinitionFinder.h"
#include "Converter/Namespace/TRNamespaceManager.h"
#include "Converter/XSD/TRGroupDefinition.h"
#include "Converter/XSD/TRGroupRef.h"
#include "Converter/XSD/TRXSDParticleChoice.h"
#include "Converter/XSD/TRXSDSchema.h"

#include <algorithm>

// Needs the target namespaces and global declarations to be settled, since both decide the heads.
// The name map spans all passes, so the cleanup can trace a head to its group.
void TRNamespaceManager::findSubstitutionGroups(const GroupEnablesAbstractElement& guide)
{
    const auto groups = TRGroupDefinitionFinder::findGroupDefinitionsForSchema(*m_schema);
    TROrderedMap<TRName, QString> elementNameToGroupName;
    // Ends because a pass that returns true has recorded at least one new group name, and recorded
    // groups are skipped afterwards.
    while (addAbstractElements(guide, groups, elementNameToGroupName)) {
    }
    cleanSubstitutionGroups(elementNameToGroupName);
}

bool TRNamespaceManager::addAbstractElements(const GroupEnablesAbstractElement& guide,
                                             const std::vector<std::shared_ptr<TRGroupDefinition>>& groups,
                                             TROrderedMap<TRName, QString>& elementNameToGroupName)
{
    std::vector<TRName> newHeads;
    for (const auto& group : groups) {
        if (!guide || !guide(group->name()) || m_groupDefinitionAbstractElementMap.contains(group->name()))
            continue;
        const std::optional<TRName> head = abstractElementNameWithGroupDefinition(*group);
        if (!head)
            continue;
        const std::optional<std::vector<TRName>> members = substitutionGroupMembersForGroupDefinition(*group);
        if (!members)
            continue;
        elementNameToGroupName.insertOrAssign(*head, group->name());
        addSubstitutionGroup(*head, *members, newHeads);
    }
    // Recorded only after the loop, because a later group of the same pass can still strike an
    // earlier head from newHeads.
    for (const TRName& head : newHeads)
        m_groupDefinitionAbstractElementMap.insertOrAssign(elementNameToGroupName.value(head), head);
    return !newHeads.empty();
}

// Claims members one by one and gives up at the first one held by another head. With A = {x, y}
// and then B = {z, y}, A claims x and y and is listed; B claims z, meets y, strikes A and is not
// listed itself. The claims on x, y and z stay behind and block other groups until the cleanup.
void TRNamespaceManager::addSubstitutionGroup(const TRName& head, const std::vector<TRName>& members,
                                              std::vector<TRName>& newHeads)
{
    for (const TRName& member : members) {
        const TRName* claimed = m_substitutionGroupMap.find(member);
        if (claimed && *claimed != head) {
            // Finds nothing when the holder won in an earlier pass: that head stays and just the
            // new candidate drops out.
            std::erase(newHeads, *claimed);
            return;
        }
        m_substitutionGroupMap.insertOrAssign(member, head);
    }
    newHeads.push_back(head);
    m_abstractElementSubstitutionGroupMemberMap.insertOrAssign(head, members);
}

// Drops the claims and member lists of heads whose group was not recorded, which would otherwise
// tie elements to a head that was not made.
void TRNamespaceManager::cleanSubstitutionGroups(const TROrderedMap<TRName, QString>& elementNameToGroupName)
{
    const auto headIsAbstract = [&](const TRName& head) {
        const QString* group = elementNameToGroupName.find(head);
        return group && m_groupDefinitionAbstractElementMap.contains(*group);
    };
    for (const TRName& member : m_substitutionGroupMap.keys())
        if (!headIsAbstract(m_substitutionGroupMap.value(member)))
            m_substitutionGroupMap.remove(member);
    for (const TRName& head : m_abstractElementSubstitutionGroupMemberMap.keys())
        if (!headIsAbstract(head))
            m_abstractElementSubstitutionGroupMemberMap.remove(head);
}

// The head takes the group's name in its document's target namespace, or in the absent one if none
// is known. An existing global element of that name rules it out, since a name can have one global
// declaration. Asking creates an element record for the name either way.
std::optional<TRName> TRNamespaceManager::abstractElementNameWithGroupDefinition(const TRGroupDefinition& definition)
{
    const TRXSDSchemaPtr parent = definition.parentSchema();
    const QString ns = parent ? targetNamespaceForSchemaURI(parent->URI()).value_or(QString("")) : QString("");
    const TRName head(ns, definition.name());
    if (lookupElementName(head).globalType)
        return std::nullopt;
    return head;
}

// A group that is just one element gives none, as it offers no choice for a head to stand for.
std::optional<std::vector<TRName>> TRNamespaceManager::substitutionGroupMembersForGroupDefinition(
    const TRGroupDefinition& definition)
{
    const TRXSDParticlePtr& particle = definition.particle();
    if (!particle || dynamic_cast<const TRElement*>(particle.get()))
        return std::nullopt;
    std::vector<TRName> members;
    if (!particleMembersForChild(*particle, members))
        return std::nullopt;
    return members;
}

// Flattens nested choices in order: choice(a, choice(b, c)) gives a, b, c. After a false answer
// the list may be partly filled, and the caller discards it.
bool TRNamespaceManager::particleMembersForChild(const TRXSDParticle& particle, std::vector<TRName>& members)
{
    if (const auto* element = dynamic_cast<const TRElement*>(&particle)) {
        // XML Schema lets only top-level elements join a substitution group, so one local element
        // rules out the whole group.
        if (!isGlobalElement(*element))
            return false;
        members.push_back(element->name());
        return true;
    }
    if (const auto* ref = dynamic_cast<const TRGroupRef*>(&particle)) {
        const auto referenced = m_schema->groupForName(ref->name());
        // A reference counts as the element that replaces it; an undefined group, or one that no
        // element replaces, refuses the choice.
        const std::optional<TRName> name = referenced ? elementNameForGroupRef(*referenced) : std::nullopt;
        if (!name)
            return false;
        members.push_back(*name);
        return true;
    }
    if (const auto* choice = dynamic_cast<const TRXSDParticleChoice*>(&particle)) {
        for (const TRXSDParticlePtr& child : choice->children())
            if (!child || !particleMembersForChild(*child, members))
                return false;
        return true;
    }
    return false;
}
