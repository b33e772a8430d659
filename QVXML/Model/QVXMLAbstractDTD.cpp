/*
 * Edits the model's list of DTD children together with the wrapped platform DTD, and answers
 * declaration lookups. An insertion goes to the platform DTD, then to the model's list, and last
 * to the entity tables, whose rule compares positions; a removal leaves the list, then the tables,
 * then the platform DTD. Entity lookups read the tables, where unregisterEntity() finds a
 * successor when a declaration goes, while the other lookups scan the list backwards. Both edits
 * are announced to observers; adoptChild() is silent and touches the model only.
 */
#include "QVXML/Model/QVXMLAbstractDTD.h"

#include "QVXML/Model/QVXMLObservedKeys.h"
#include "QVXML/Model/QVXMLChildList.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLModelReport.h"
#include "platform/Format.h"
#include "platform/xml/XMLDTD.h"
#include "platform/xml/XMLDTDNode.h"

#include <stdexcept>

using platform::XMLNodeKind;

namespace {

// The entity declaration a node is, or null.
QVXMLRef<QVXMLDTDNode> asEntityDeclaration(const QVXMLNodePtr& node)
{
    // An entity declaration without a name is passed over, so it never gets a table entry under
    // the empty string.
    if (!node || node->kind() != XMLNodeKind::EntityDeclaration || node->name().isEmpty())
        return nullptr;
    return QVXMLNodeAs<QVXMLDTDNode>(node);
}

// Whether `candidate` binds its name over the current binding `current`: a declaration of
// the internal subset over one outside it, otherwise the earlier one.
bool bindsOver(const QVXMLDTDNode& candidate, const QVXMLDTDNode& current)
{
    // Against an internal binding at index 3, an internal candidate at 1 wins, while one at 5, or
    // an external one at 0, does not.
    if (current.isDeclaredInInternalSubset())
        return candidate.isDeclaredInInternalSubset() && candidate.index() < current.index();
    // Against an external binding, an internal candidate wins wherever it stands; an external one
    // needs the lower index.
    return candidate.isDeclaredInInternalSubset() || candidate.index() < current.index();
}

}  // namespace

QVXMLAbstractDTD::QVXMLAbstractDTD() : QVXMLContainer(platform::XMLRef<platform::XMLNode>(platform::XMLDTD::DTD())) {}

QVXMLAbstractDTD::QVXMLAbstractDTD(platform::XMLRef<platform::XMLNode> DTD) : QVXMLContainer(std::move(DTD)) {}

QVXMLAbstractDTD::~QVXMLAbstractDTD()
{
    // Done in the destructor's body, while m_children still exists; the pointer is null when
    // nothing was ever inserted.
    releaseNodes(m_children.get(), this);
}

platform::XMLDTD* QVXMLAbstractDTD::NSXMLDTD() const
{
    // Null when no node is wrapped or the wrapped one is not a DTD, which is why the callers test
    // it: setters then do nothing and getters answer a null string.
    return NSXMLNode() ? NSXMLNode()->asDTD() : nullptr;
}

void QVXMLAbstractDTD::setPublicID(const QString& publicID)
{
    if (auto* d = NSXMLDTD())
        d->setPublicID(publicID);
}

QString QVXMLAbstractDTD::publicID() const
{
    return NSXMLDTD() ? NSXMLDTD()->publicID() : QString();
}

void QVXMLAbstractDTD::setSystemID(const QString& systemID)
{
    if (auto* d = NSXMLDTD())
        d->setSystemID(systemID);
}

QString QVXMLAbstractDTD::systemID() const
{
    return NSXMLDTD() ? NSXMLDTD()->systemID() : QString();
}

// --- Children -------------------------------------------------------------------------------------

quint64 QVXMLAbstractDTD::childCount() const
{
    return m_children ? m_children->size() : 0;
}

std::optional<QVXMLNodeArray> QVXMLAbstractDTD::children() const
{
    return m_children ? std::optional<QVXMLNodeArray>(*m_children) : std::nullopt;
}

QVXMLNodePtr QVXMLAbstractDTD::childAtIndex(quint64 index) const
{
    return m_children && index < m_children->size() ? (*m_children)[index] : nullptr;
}

void QVXMLAbstractDTD::insertChildAtIndex(const QVXMLNodePtr& child, quint64 index)
{
    if (!QVXMLChildList::prepareInsertion(*this, child, index, "QVXMLAbstractDTD::insertChildAtIndex"))
        return;
    willChangeValueForKey(QVXMLChildrenKey);
    if (auto* d = NSXMLDTD())
        d->insertChildAtIndex(child->NSXMLNode().get(), index);
    if (!m_children)
        m_children = std::make_unique<QVXMLNodeArray>();
    QVXMLChildList::insert(*m_children, *this, child, index);
    // Registered only after the insertion, because bindsOver() compares index() values and the
    // child must already have its place among its siblings.
    if (const auto declaration = asEntityDeclaration(child))
        registerEntity(declaration);
    didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLAbstractDTD::adoptChild(const QVXMLNodePtr& child)
{
    if (!m_children)
        m_children = std::make_unique<QVXMLNodeArray>();
    // Appending gives the highest index, so an entity declaration added here replaces an existing
    // binding of its name only when it is internal and the current one is not.
    QVXMLChildList::insert(*m_children, *this, child, m_children->size());
    if (const auto declaration = asEntityDeclaration(child))
        registerEntity(declaration);
}

void QVXMLAbstractDTD::removeChildAtIndex(quint64 index)
{
    QVXMLChildList::checkRemoval(*this, index, "QVXMLAbstractDTD::removeChildAtIndex");
    willChangeValueForKey(QVXMLChildrenKey);
    // The returned reference keeps the node alive, so its name and kind can still be read for the
    // table update below.
    const QVXMLNodePtr removed = QVXMLChildList::erase(*m_children, index);
    if (const auto declaration = asEntityDeclaration(removed))
        unregisterEntity(declaration);
    if (auto* d = NSXMLDTD())
        d->removeChildAtIndex(index);
    didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLAbstractDTD::setChildren(const std::optional<QVXMLNodeArray>& children)
{
    willChangeValueForKey(QVXMLChildrenKey);
    if (children && !children->empty()) {
        // Removing one at a time takes the entity bindings and platform nodes out as well. These
        // removals announce themselves inside the pair opened above, so observers see nested
        // changes.
        while (childCount() > 0)
            removeChildAtIndex(0);
        insertChildrenAtIndex(*children, 0);
    } else {
        // Only the model's list goes: the tables and the platform DTD keep their contents.
        releaseNodes(m_children.get(), this);
        // With the list gone children() answers nullopt again, whereas a list emptied by single
        // removals still answers an empty array.
        m_children.reset();
    }
    didChangeValueForKey(QVXMLChildrenKey);
}

// --- Entity tables ------------------------------------------------------------------------------------

QVXMLAbstractDTD::EntityTable* QVXMLAbstractDTD::tableFor(const QVXMLDTDNode& declaration, bool create)
{
    // A reference to the member itself, so that a table made here is stored in the DTD.
    std::unique_ptr<EntityTable>& table = declaration.isParameterEntity() ? m_parameterEntities : m_generalEntities;
    if (!table && create)
        table = std::make_unique<EntityTable>();
    return table.get();
}

void QVXMLAbstractDTD::registerEntity(const QVXMLRef<QVXMLDTDNode>& declaration)
{
    // Dereferenced untested because `create` is set, which makes tableFor() answer a table.
    EntityTable& table = *tableFor(*declaration, true);
    const QString name = declaration->name();
    const auto current = table.value(name);
    if (!current || bindsOver(*declaration, *current))
        table.insert(name, declaration);
}

void QVXMLAbstractDTD::unregisterEntity(const QVXMLRef<QVXMLDTDNode>& declaration)
{
    EntityTable* table = tableFor(*declaration, false);
    if (!table)
        return;
    const QString name = declaration->name();
    // Removed even when another declaration held the binding; the scan below then finds that one
    // again and puts it back.
    table->remove(name);
    // The next binding declaration of the name, by the same rule, among the others.
    QVXMLRef<QVXMLDTDNode> binding;
    for (const QVXMLNodePtr& child : *m_children) {
        const auto other = asEntityDeclaration(child);
        if (!other || other == declaration || other->name() != name ||
            other->isParameterEntity() != declaration->isParameterEntity())
            continue;
        // The scan runs in list order, so the first match is kept until an internal one replaces
        // it, and an internal one is never replaced. With an external declaration at 0 and
        // internal ones at 2 and 4, the binding goes from 0 to 2 and stays there.
        if (!binding || (!binding->isDeclaredInInternalSubset() && other->isDeclaredInInternalSubset()))
            binding = other;
    }
    if (binding)
        table->insert(name, binding);
}

QVXMLRef<QVXMLDTDNode> QVXMLAbstractDTD::entityDeclarationForName(const QString& name) const
{
    // An unknown name gives the hash's default value, a null reference, the same answer as when
    // there is no table yet.
    return m_generalEntities ? m_generalEntities->value(name) : nullptr;
}

QVXMLRef<QVXMLDTDNode> QVXMLAbstractDTD::parameterEntityDeclarationForName(const QString& name) const
{
    return m_parameterEntities ? m_parameterEntities->value(name) : nullptr;
}

std::optional<QSet<QString>> QVXMLAbstractDTD::generalEntityNames() const
{
    // The table outlives its last entry, so after every general entity was removed the answer is
    // an empty set, not nullopt.
    if (!m_generalEntities)
        return std::nullopt;
    const QList<QString> names = m_generalEntities->keys();
    return QSet<QString>(names.begin(), names.end());
}

std::optional<QSet<QString>> QVXMLAbstractDTD::parameterEntityNames() const
{
    if (!m_parameterEntities)
        return std::nullopt;
    const QList<QString> names = m_parameterEntities->keys();
    return QSet<QString>(names.begin(), names.end());
}

// --- Declaration lookups -------------------------------------------------------------------------------

QVXMLRef<QVXMLDTDNode> QVXMLAbstractDTD::lastDeclaration(const std::function<bool(const QVXMLDTDNode&)>& matches) const
{
    if (!m_children)
        return nullptr;
    // From the end, so the latest of several declarations of a name wins, while for entities of
    // one subset the earliest does.
    for (auto it = m_children->rbegin(); it != m_children->rend(); ++it) {
        auto declaration = QVXMLNodeAs<QVXMLDTDNode>(*it);
        if (declaration && matches(*declaration))
            return declaration;
    }
    return nullptr;
}

QVXMLRef<QVXMLDTDNode> QVXMLAbstractDTD::elementDeclarationForName(const QString& name) const
{
    return lastDeclaration([&](const QVXMLDTDNode& d) {
        return d.kind() == XMLNodeKind::ElementDeclaration && d.name() == name;
    });
}

QVXMLRef<QVXMLDTDNode> QVXMLAbstractDTD::attributeDeclarationForNameElementName(const QString& name,
                                                                                const QString& elementName) const
{
    return lastDeclaration([&](const QVXMLDTDNode& d) {
        // The element name must match as well, since different elements may declare attributes of
        // the same name.
        return d.kind() == XMLNodeKind::AttributeDeclaration && d.name() == name && d.elementName() == elementName;
    });
}

QVXMLRef<QVXMLDTDNode> QVXMLAbstractDTD::notationDeclarationForName(const QString& name) const
{
    // A notation declaration names its notation with its own name.
    return lastDeclaration([&](const QVXMLDTDNode& d) {
        return d.kind() == XMLNodeKind::NotationDeclaration && (d.name() == name || d.notationName() == name);
    });
}

QVXMLRef<QVXMLDTDNode> QVXMLAbstractDTD::predefinedEntityDeclarationForName(const QString& name)
{
    auto declaration = platform::XMLDTD::predefinedEntityDeclarationForName(name);
    if (!declaration)
        return nullptr;
    // The new node is entered neither in a DTD's list nor in its entity tables.
    return QVXMLMakeNode<QVXMLDTDNode>(platform::XMLRef<platform::XMLNode>(declaration));
}

// --- Wrapped node and copies ------------------------------------------------------------------------------

void QVXMLAbstractDTD::setNSXMLNode(platform::XMLRef<platform::XMLNode> node)
{
    // A null node is reported too, with a null string as its class name.
    if (!node || node->kind() != XMLNodeKind::DTD)
        QVXMLModelReport("QVXMLAbstractDTD", __LINE__, "-[QVXMLAbstractDTD setNSXMLNode:]",
                         platform::format("Passed a %@, expected an NSXMLDTD!",
                                          node ? QVXMLPlatformClassName(*node) : QString()));
    setNSXMLDTD(std::move(node));
}

void QVXMLAbstractDTD::setNSXMLDTD(platform::XMLRef<platform::XMLNode> DTD)
{
    QVXMLNode::setNSXMLNode(std::move(DTD));
}

void QVXMLAbstractDTD::copyChildrenTo(QVXMLNode& copy) const
{
    // The copy's list stays null as well, so its children() also answers nullopt.
    if (!m_children)
        return;
    auto& target = static_cast<QVXMLAbstractDTD&>(copy);
    const platform::XMLDTD* source = NSXMLDTD();
    const platform::XMLDTD* copied = target.NSXMLDTD();
    const platform::XMLNodeList copies = copied ? copied->children() : platform::XMLNodeList();
    // Adopted rather than inserted, because the platform copy already has its children. The entity
    // tables are not copied: adoptChild() fills the target's own, so that they refer to the copied
    // declarations and not to the originals.
    for (const QVXMLNodePtr& child : *m_children)
        target.adoptChild(QVXMLChildList::copyInPlace(child, source, copies));
}
