/*
 * Holds an element's attributes, namespace declarations and children as model nodes and carries
 * edits over to the wrapped platform element. The add, insert and remove methods announce a key
 * around a change to both trees; the adopt methods change the model alone, for lean nodes and for
 * copies whose platform nodes are already in place. Children live in a single slot or in a list,
 * which share storage, and the exactlyOneChild flag says which is alive, so it is tested before
 * either is touched. Prefix lookups climb through the parents and so depend on m_parent.
 */
#include "QVXML/Model/QVXMLAbstractElement.h"

#include "QVXML/Model/QVXMLObservedKeys.h"
#include "QVXML/Model/QVXMLChildList.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLModelReport.h"
#include "platform/Format.h"
#include "platform/xml/XMLElement.h"

#include <algorithm>
#include <stdexcept>

using platform::XMLNodeKind;

namespace {

bool isSpaceAttribute(const QVXMLNode& attribute)
{
    // Lean content is looked at first because asking a lean node for its platform node would get
    // one made. The lean name is compared whole; the platform node is asked for prefix and local
    // name apart.
    if (const std::optional<QVXMLLeanContent> lean = attribute.leanContent())
        return lean->kind() == platform::XMLNodeKind::Attribute && lean->name() == "xml:space";
    const auto& node = attribute.NSXMLNode();
    return node && node->hasPrefixAndLocalName("xml", "space");
}

}  // namespace

QVXMLAbstractElement::QVXMLAbstractElement(platform::XMLRef<platform::XMLNode> element, WithoutContent)
    : QVXMLContainer(std::move(element))
{
    // Neither the slot nor the list comes alive by itself, so one has to be constructed by hand
    // and the flag set to match before anything reads the children.
    new (&m_child) QVXMLNodePtr();
    setFlag(QVXMLNodeFlags::exactlyOneChild, true);
}

// Delegating first makes the object count as constructed once the slot exists, so an exception
// while the nodes below are wrapped still runs the destructor.
QVXMLAbstractElement::QVXMLAbstractElement(platform::XMLRef<platform::XMLNode> element)
    : QVXMLAbstractElement(std::move(element), WithoutContent())
{
    const platform::XMLElement* e = NSXMLElement();
    if (!e)
        return;
    // One level deep, plain nodes without parent.
    for (const auto& n : e->namespaces()) {
        if (!m_namespaces)
            m_namespaces.create();
        m_namespaces.push_back(QVXMLNode::nodeWithNSXMLNode(n));
    }
    for (const auto& a : e->attributes()) {
        if (!m_attributes)
            m_attributes.create();
        m_attributes.push_back(QVXMLNode::nodeWithNSXMLNode(a));
    }
    const platform::XMLNodeList children = e->children();
    // One platform child stays in the slot and none leaves it null. With three, the slot gives way
    // to a list reserved for three, so filling it does not reallocate.
    if (children.size() == 1) {
        m_child = QVXMLNode::nodeWithNSXMLNode(children.front());
    } else if (children.size() > 1) {
        switchToChildList(children.size());
        for (const auto& c : children)
            m_childList.push_back(QVXMLNode::nodeWithNSXMLNode(c));
    }
}

QVXMLAbstractElement::~QVXMLAbstractElement()
{
    releaseNodes(m_namespaces.view(), this);
    releaseNodes(m_attributes.view(), this);
    if (hasSingleChildSlot()) {
        // The child can outlive the element through other references, so its back pointer is
        // cleared. A child that names another parent, or none, keeps what it has.
        if (m_child && m_child->m_parent == this)
            m_child->m_parent = nullptr;
        m_child.~QVXMLNodePtr();
    } else {
        releaseNodes(m_childList.view(), this);
        m_childList.~QVXMLNodeList();
    }
}

void QVXMLAbstractElement::switchToChildList(std::size_t capacity)
{
    // The child is moved out before its slot is destroyed, because the list is then constructed in
    // the same storage. Reversing the steps would lose the child or overwrite a live object.
    QVXMLNodePtr child = std::move(m_child);
    m_child.~QVXMLNodePtr();
    new (&m_childList) QVXMLNodeList();
    setFlag(QVXMLNodeFlags::exactlyOneChild, false);
    m_childList.create();
    m_childList.reserve(capacity);
    // A former single child becomes entry 0, so its index is the same before and after the switch.
    if (child)
        m_childList.push_back(std::move(child));
}

void QVXMLAbstractElement::switchToSingleChild()
{
    // Nothing is carried over from the list, and the nodes' parents are not cleared here. The
    // caller has to release them first, as setChildren does.
    m_childList.~QVXMLNodeList();
    new (&m_child) QVXMLNodePtr();
    setFlag(QVXMLNodeFlags::exactlyOneChild, true);
}

platform::XMLElement* QVXMLAbstractElement::NSXMLElement() const
{
    return NSXMLNode() ? NSXMLNode()->asElement() : nullptr;
}

// --- Attributes ---------------------------------------------------------------------------------

std::optional<QVXMLNodeArray> QVXMLAbstractElement::attributes() const
{
    return m_attributes ? std::optional<QVXMLNodeArray>(m_attributes.toArray()) : std::nullopt;
}

void QVXMLAbstractElement::applySpaceAttribute(const QVXMLNode& attribute)
{
    // Any value other than the two known ones, an empty one included, withdraws the element's own
    // setting instead of choosing one.
    const QString value = attribute.stringValue();
    if (value == QLatin1String("preserve"))
        setPreservesSpaces(true);
    else if (value == QLatin1String("default"))
        setPreservesSpaces(false);
    else
        clearSpaceHandlingSpecification();
}

void QVXMLAbstractElement::addAttribute(const QVXMLNodePtr& attribute)
{
    if (!attribute)
        return;
    willChangeValueForKey(QVXMLAttributesKey);
    // A lean attribute skips this block, since NSXMLElement() would ask for the platform node that
    // lean building puts off. Any other attribute leaves its former owner first, so that it is
    // never held by two elements.
    if (!joinsLean(*attribute)) {
        attribute->detachCompletely();
        if (platform::XMLElement* e = NSXMLElement())
            e->addAttribute(attribute->NSXMLNode().get());
    }
    adoptAttribute(attribute);
    if (isSpaceAttribute(*attribute))
        applySpaceAttribute(*attribute);
    didChangeValueForKey(QVXMLAttributesKey);
}

// Joins the model only: there is no announcement, no platform change and no space handling, so
// callers that need those see to them themselves. The attribute must not be null.
void QVXMLAbstractElement::adoptAttribute(const QVXMLNodePtr& attribute)
{
    // The list grows from its first entry: most elements have one or two attributes.
    if (!m_attributes)
        m_attributes.create();
    m_attributes.push_back(attribute);
    attribute->m_parent = this;
}

void QVXMLAbstractElement::removeAttributeForName(const QString& name)
{
    willChangeValueForKey(QVXMLAttributesKey);
    // The local reference keeps the attribute alive after the list lets go of it. When no
    // attribute has the name, nothing changes, but the key is still announced.
    if (const QVXMLNodePtr attribute = attributeForName(name)) {
        const auto it = m_attributes ? std::find(m_attributes.begin(), m_attributes.end(), attribute) : nullptr;
        if (!m_attributes || it == m_attributes.end())
            QVXMLModelReport("QVXMLAbstractElement", __LINE__, "-[QVXMLAbstractElement removeAttributeForName:]",
                             QStringLiteral("-attributeForName: returned an QVXMLNode object that isn't in _attributes!"));
        // This has to come before the removal from the platform element, while the attribute can
        // still be recognised as xml:space.
        if (specifiesSpaceHandling() && isSpaceAttribute(*attribute))
            clearSpaceHandlingSpecification();
        attribute->m_parent = nullptr;
        if (m_attributes && it != m_attributes.end())
            m_attributes.erase(it);
        if (platform::XMLElement* e = NSXMLElement())
            e->removeAttributeForName(name);
    }
    didChangeValueForKey(QVXMLAttributesKey);
}

void QVXMLAbstractElement::setAttributes(const std::optional<QVXMLNodeArray>& attributes)
{
    willChangeValueForKey(QVXMLAttributesKey);
    releaseNodes(m_attributes.view(), this);
    if (!attributes || attributes->empty()) {
        // Only the model's list goes; the platform element keeps its attributes.
        m_attributes.reset();
    } else {
        m_attributes.create();
        m_attributes.reserve(attributes->size());
        // The platform list is emptied first because addAttribute below appends to it one by one;
        // the old attributes would otherwise stay beside the new ones.
        if (platform::XMLElement* e = NSXMLElement())
            e->setAttributes(platform::XMLNodeList());
        // The setting of an old xml:space attribute must not survive its removal. If the new list
        // has such an attribute, addAttribute sets it again.
        if (specifiesSpaceHandling())
            clearSpaceHandlingSpecification();
        for (const QVXMLNodePtr& attribute : *attributes)
            addAttribute(attribute);
    }
    didChangeValueForKey(QVXMLAttributesKey);
}

void QVXMLAbstractElement::setAttributesAsDictionary(const std::vector<std::pair<QString, QString>>& attributes)
{
    if (!m_attributes) {
        m_attributes.create();
        m_attributes.reserve(attributes.size());
    }
    // The pairs join the attributes already present, in the given order, and each one is announced
    // separately by addAttribute.
    for (const auto& [name, value] : attributes)
        addAttribute(attributeWithNameStringValue(name, value));
}

// For p:id with p bound to urn:x, the first search wants local name id and URI urn:x. If that
// finds nothing, the second compares the full name p:id, so an attribute can be found by its
// written name as well.
QVXMLNodePtr QVXMLAbstractElement::attributeForName(const QString& name) const
{
    const QString prefix = prefixForName(name);
    if (!prefix.isEmpty()) {
        const QVXMLNodePtr bound = namespaceForPrefix(prefix);
        const std::optional<QString> URI = bound ? std::optional<QString>(bound->stringValue()) : std::nullopt;
        if (QVXMLNodePtr found = attributeForLocalNameURI(localNameForName(name).value_or(QString()), URI))
            return found;
    }
    return attributeForLocalNameURI(name, std::nullopt);
}

QVXMLNodePtr QVXMLAbstractElement::attributeForLocalNameURI(const QString& localName,
                                                            const std::optional<QString>& URI) const
{
    if (!m_attributes)
        return nullptr;
    for (const QVXMLNodePtr& attribute : m_attributes) {
        // Without a URI, `localName` is compared with the full name, prefix included. The first
        // match in list order wins.
        const bool matches = URI ? attribute->localName() == localName && attribute->URI() == *URI
                                 : attribute->name() == localName;
        if (matches)
            return attribute;
    }
    return nullptr;
}

// --- Namespaces ---------------------------------------------------------------------------------

std::optional<QVXMLNodeArray> QVXMLAbstractElement::namespaces() const
{
    return m_namespaces ? std::optional<QVXMLNodeArray>(m_namespaces.toArray()) : std::nullopt;
}

void QVXMLAbstractElement::addNamespace(const QVXMLNodePtr& aNamespace)
{
    if (!aNamespace)
        return;
    willChangeValueForKey(QVXMLNamespacesKey);
    if (!joinsLean(*aNamespace)) {
        aNamespace->detachCompletely();
        if (platform::XMLElement* e = NSXMLElement())
            e->addNamespace(aNamespace->NSXMLNode().get());
    }
    adoptNamespace(aNamespace);
    didChangeValueForKey(QVXMLNamespacesKey);
}

void QVXMLAbstractElement::adoptNamespace(const QVXMLNodePtr& aNamespace)
{
    if (!m_namespaces)
        m_namespaces.create();
    m_namespaces.push_back(aNamespace);
    aNamespace->m_parent = this;
}

void QVXMLAbstractElement::removeNamespaceForPrefix(const QString& prefix)
{
    willChangeValueForKey(QVXMLNamespacesKey);
    if (const QVXMLNodePtr aNamespace = namespaceForPrefix(prefix)) {
        // namespaceForPrefix also searches the enclosing elements, so the declaration found may
        // belong to one of them. Looking for it in this element's own list tells the two cases
        // apart.
        const auto it = m_namespaces ? std::find(m_namespaces.begin(), m_namespaces.end(), aNamespace) : nullptr;
        const bool own = m_namespaces && it != m_namespaces.end();
        if (!own)
            QVXMLModelReport("QVXMLAbstractElement", __LINE__, "-[QVXMLAbstractElement removeNamespaceForPrefix:]",
                             QStringLiteral("-namespaceForPrefix: returned an QVXMLNode object that isn't in _namespaces!"));
        // A declaration of an enclosing element keeps its parent: it stays where it is.
        if (own) {
            aNamespace->m_parent = nullptr;
            m_namespaces.erase(it);
        }
        if (platform::XMLElement* e = NSXMLElement())
            e->removeNamespaceForPrefix(prefix);
    }
    didChangeValueForKey(QVXMLNamespacesKey);
}

void QVXMLAbstractElement::setNamespaces(const std::optional<QVXMLNodeArray>& namespaces)
{
    willChangeValueForKey(QVXMLNamespacesKey);
    releaseNodes(m_namespaces.view(), this);
    if (!namespaces || namespaces->empty()) {
        m_namespaces.reset();  // the platform element keeps its declarations
    } else {
        m_namespaces.create();
        // As with attributes, the platform declarations are cleared before addNamespace puts the
        // new ones in, one at a time.
        if (platform::XMLElement* e = NSXMLElement())
            e->setNamespaces(platform::XMLNodeList());
        for (const QVXMLNodePtr& aNamespace : *namespaces)
            addNamespace(aNamespace);
    }
    didChangeValueForKey(QVXMLNamespacesKey);
}

// The element's own declarations come before those of its ancestors, so the nearest one wins. A
// declaration whose name has no local part counts as the empty prefix, which is how an unprefixed
// name finds it. The climb ends at a parent that is not of kind Element.
QVXMLNodePtr QVXMLAbstractElement::namespaceForPrefix(const QString& prefix) const
{
    if (m_namespaces) {
        for (const QVXMLNodePtr& aNamespace : m_namespaces) {
            if (localNameForName(aNamespace->name()).value_or(QString()) == prefix)
                return aNamespace;
        }
    }
    if (const auto* parent = QVXMLNodeAs<QVXMLAbstractElement>(m_parent);
        parent && parent->kind() == XMLNodeKind::Element)
        return parent->namespaceForPrefix(prefix);
    return nullptr;
}

QVXMLNodePtr QVXMLAbstractElement::resolveNamespaceForName(const QString& name) const
{
    if (QVXMLNodePtr found = namespaceForPrefix(prefixForName(name)))
        return found;
    const auto* parent = QVXMLNodeAs<QVXMLAbstractElement>(m_parent);
    return parent ? parent->resolveNamespaceForName(name) : nullptr;
}

// Goes from the inside out, like namespaceForPrefix, but matches on the declaration's value. The
// xml namespace is answered without a declaration, since XML binds that prefix in every document.
std::optional<QString> QVXMLAbstractElement::resolvePrefixForNamespaceURI(const QString& URI) const
{
    if (m_namespaces) {
        for (const QVXMLNodePtr& aNamespace : m_namespaces) {
            if (aNamespace->stringValue() == URI)
                return aNamespace->name();
        }
    }
    if (URI == QLatin1String("http://www.w3.org/XML/1998/namespace"))
        return QStringLiteral("xml");
    if (const auto* parent = QVXMLNodeAs<QVXMLAbstractElement>(m_parent))
        return parent->resolvePrefixForNamespaceURI(URI);
    return std::nullopt;
}

// --- Children -----------------------------------------------------------------------------------

quint64 QVXMLAbstractElement::childCount() const
{
    if (hasSingleChildSlot())
        return m_child ? 1 : 0;
    return m_childList ? m_childList.size() : 0;
}

// The span points into the element's own storage: at the slot itself or at the list's entries.
// Inserting, removing or switching between the two can invalidate it, so it must not be held
// across an edit.
std::span<const QVXMLNodePtr> QVXMLAbstractElement::childNodes() const
{
    if (hasSingleChildSlot())
        return m_child ? std::span<const QVXMLNodePtr>(&m_child, 1) : std::span<const QVXMLNodePtr>();
    return m_childList.view();
}

std::optional<QVXMLNodeArray> QVXMLAbstractElement::children() const
{
    // An empty slot gives an empty array, not an absent one, so callers can loop over the result
    // without a special case.
    if (hasSingleChildSlot())
        return m_child ? QVXMLNodeArray{m_child} : QVXMLNodeArray();
    return m_childList.toArray();
}

QVXMLNodePtr QVXMLAbstractElement::childAtIndex(quint64 index) const
{
    if (hasSingleChildSlot())
        return index == 0 ? m_child : nullptr;
    return index < m_childList.size() ? m_childList[index] : nullptr;
}

void QVXMLAbstractElement::insertChildAtIndex(const QVXMLNodePtr& child, quint64 index)
{
    // This comes before the announcement, so a refused insertion returns without an opened change
    // that nobody closes.
    if (!QVXMLChildList::prepareInsertion(*this, child, index, "QVXMLAbstractElement::insertChildAtIndex"))
        return;
    willChangeValueForKey(QVXMLChildrenKey);
    if (platform::XMLElement* e = NSXMLElement())
        e->insertChildAtIndex(child->NSXMLNode().get(), index);
    // With A in the slot and B inserted at 0, the switch first makes the list [A], and the
    // insertion below then gives [B, A]. At index 1 it gives [A, B]. An empty slot takes the child
    // directly and no list is made.
    if (hasSingleChildSlot() && m_child)
        switchToChildList(3);
    if (hasSingleChildSlot()) {
        m_child = child;
        child->m_parent = this;
    } else {
        if (!m_childList) {
            m_childList.create();
            m_childList.reserve(3);
        }
        QVXMLChildList::insert(m_childList, *this, child, index);
    }
    didChangeValueForKey(QVXMLChildrenKey);
}

// A parser's new node joining a lean element joins the model only: the platform tree is
// built later, this node included.
bool QVXMLAbstractElement::joinsLean(const QVXMLNode& node) const
{
    // The parent test matters: a lean node that already has a parent must take the ordinary path,
    // where it is detached first.
    return isLean() && node.isLean() && !node.m_parent;
}

void QVXMLAbstractElement::appendNewChild(const QVXMLNodePtr& child)
{
    // The lean case is settled before NSXMLElement() is called, because that call would ask for
    // the platform node.
    if (child && joinsLean(*child)) {
        willChangeValueForKey(QVXMLChildrenKey);
        adoptChild(child);
        didChangeValueForKey(QVXMLChildrenKey);
        return;
    }
    platform::XMLElement* e = NSXMLElement();
    // The short path below neither detaches nor checks anything, so it is kept for a child that is
    // free in both trees and has a platform node to append. Null and attached children go through
    // addChild.
    if (!child || child->m_parent || !e || !child->NSXMLNode() || child->NSXMLNode()->parent()) {
        addChild(child);
        return;
    }
    willChangeValueForKey(QVXMLChildrenKey);
    e->appendChild(child->NSXMLNode().get());
    adoptChild(child);
    didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLAbstractElement::adoptChild(const QVXMLNodePtr& child)
{
    // The first child takes the slot, the second moves both into a list with room for two, and
    // later ones are appended to that list.
    if (hasSingleChildSlot() && !m_child) {
        m_child = child;
    } else {
        if (hasSingleChildSlot()) {
            switchToChildList(2);
        } else if (!m_childList) {
            m_childList.create();
        }
        m_childList.push_back(child);
    }
    child->m_parent = this;
}

void QVXMLAbstractElement::trimLists()
{
    m_namespaces.shrink_to_fit();
    m_attributes.shrink_to_fit();
    // In single-child mode the storage holds a node reference, so treating it as a list would be
    // undefined behaviour.
    if (!hasSingleChildSlot())
        m_childList.shrink_to_fit();
}

void QVXMLAbstractElement::reserveAttributesAndNamespaces(quint64 attributes, quint64 namespaces)
{
    const auto reserve = [](QVXMLNodeList& list, quint64 more) {
        // The count is what will be added, not a total: a list of 1 with 2 more to come reserves
        // 3. Zero leaves the list alone.
        if (more != 0)
            list.reserve(list.size() + more);
    };
    reserve(m_attributes, attributes);
    reserve(m_namespaces, namespaces);
}

void QVXMLAbstractElement::removeChildAtIndex(quint64 index)
{
    // The index is checked before the announcement and before either tree changes. The same index
    // is then used for both, which relies on their children being in the same order.
    QVXMLChildList::checkRemoval(*this, index, "QVXMLAbstractElement::removeChildAtIndex");
    willChangeValueForKey(QVXMLChildrenKey);
    if (platform::XMLElement* e = NSXMLElement())
        e->removeChildAtIndex(index);
    if (hasSingleChildSlot()) {
        // Moving the child out empties the slot, while the local reference keeps the node alive
        // until its parent has been cleared.
        const QVXMLNodePtr removed = std::move(m_child);  // single-child mode stays
        removed->m_parent = nullptr;
    } else {
        QVXMLChildList::erase(m_childList, index);
    }
    didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLAbstractElement::setChildren(const std::optional<QVXMLNodeArray>& children)
{
    willChangeValueForKey(QVXMLChildrenKey);
    const bool none = !children || children->empty();
    if (hasSingleChildSlot()) {
        if (m_child)
            removeChildAtIndex(0);
        if (!none && children->size() == 1) {
            insertChildAtIndex(children->front(), 0);
        } else if (!none) {
            // Switching here sizes the list for all the new children at once; insertChildAtIndex
            // would switch with room for three. A single new child stays in the slot.
            switchToChildList(children->size());
            insertChildrenAtIndex(*children, 0);
        }
    } else if (!none) {
        // Removing from the front one at a time takes the old children out of both trees before
        // the new ones go in. List mode stays, even if one child follows.
        while (childCount() > 0)
            removeChildAtIndex(0);
        insertChildrenAtIndex(*children, 0);
    } else {
        // Only the model's list goes (the platform element keeps its children), and the
        // element returns to single-child mode.
        releaseNodes(m_childList.view(), this);
        switchToSingleChild();
    }
    didChangeValueForKey(QVXMLChildrenKey);
}

void QVXMLAbstractElement::normalizeAdjacentTextNodesPreservingCDATA(bool)
{
    notYetImplemented("QVXMLAbstractElement", __LINE__,
                      QStringLiteral("-[QVXMLAbstractElement normalizeAdjacentTextNodesPreservingCDATA:]"));
}

// --- Lookups --------------------------------------------------------------------------------------

QVXMLNodeArray QVXMLAbstractElement::elementsForName(const QString& name) const
{
    const QString prefix = prefixForName(name);
    if (prefix.isEmpty())
        return elementsForLocalNameURI(name, std::nullopt);
    const QVXMLNodePtr bound = namespaceForPrefix(prefix);
    return elementsForLocalNameURI(localNameForName(name).value_or(QString()),
                                   bound ? std::optional<QString>(bound->stringValue()) : std::nullopt);
}

QVXMLNodeArray QVXMLAbstractElement::elementsForLocalNameURI(const QString& localName,
                                                             const std::optional<QString>& URI) const
{
    QVXMLNodeArray found;
    for (const QVXMLNodePtr& child : childNodes()) {
        if (nodeIsElementForLocalNameURI(child, localName, URI))
            found.push_back(child);
    }
    return found;
}

bool QVXMLAbstractElement::nodeIsElementForLocalNameURI(const QVXMLNodePtr& node, const QString& localName,
                                                        const std::optional<QString>& URI)
{
    // Without a URI the element must have the full name and no namespace at all, so asking for
    // item skips an <item> under a default namespace. With one, the prefix does not matter, just
    // local name and URI.
    if (!node || node->kind() != XMLNodeKind::Element)
        return false;
    if (URI)
        return node->localName() == localName && node->URI() == *URI;
    return node->name() == localName && node->URI().isNull();
}

// --- Wrapped node and space handling -------------------------------------------------------------

void QVXMLAbstractElement::setNSXMLNode(platform::XMLRef<platform::XMLNode> node)
{
    // A node of another kind is reported but wrapped all the same. Null is accepted without a
    // report.
    if (node && node->kind() != XMLNodeKind::Element)
        QVXMLModelReport("QVXMLAbstractElement", __LINE__, "-[QVXMLAbstractElement setNSXMLNode:]",
                         platform::format("Passed a node type %lu, expected an NSXMLElememntKind!",
                                          static_cast<quint64>(node->kind())));
    setNSXMLElement(std::move(node));
}

void QVXMLAbstractElement::setNSXMLElement(platform::XMLRef<platform::XMLNode> element)
{
    QVXMLNodeWithFlags::setNSXMLNode(std::move(element));
}

bool QVXMLAbstractElement::preservesSpaces() const
{
    // Two flags are needed because false can mean two things: with isPreserveSpacesSet it is the
    // element's own choice, and without it the base class decides.
    if (flag(QVXMLNodeFlags::isPreserveSpacesSet))
        return flag(QVXMLNodeFlags::preserveSpaces);
    return QVXMLNodeWithFlags::preservesSpaces();
}

void QVXMLAbstractElement::setPreservesSpaces(bool preserve)
{
    setFlag(QVXMLNodeFlags::preserveSpaces, preserve);
    setFlag(QVXMLNodeFlags::isPreserveSpacesSet, true);
}

// --- Copies ---------------------------------------------------------------------------------------

void QVXMLAbstractElement::copyChildrenTo(QVXMLNode& copy) const
{
    // The cast is unchecked, so `copy` has to be an element of this class. The adopt methods are
    // used below because the platform copy already has its nodes; the add methods would insert
    // them a second time.
    auto& target = static_cast<QVXMLAbstractElement&>(copy);
    const platform::XMLElement* source = NSXMLElement();
    const platform::XMLElement* copied = target.NSXMLElement();
    // Each model node is copied around the platform copy's node at the same place, so the
    // copy's model and platform trees have the same shape.
    if (m_namespaces) {
        const platform::XMLNodeList copies = copied ? copied->namespaces() : platform::XMLNodeList();
        for (const QVXMLNodePtr& n : m_namespaces)
            target.adoptNamespace(QVXMLChildList::copyInPlace(n, source, copies));
    }
    if (m_attributes) {
        const platform::XMLNodeList copies = copied ? copied->attributes() : platform::XMLNodeList();
        for (const QVXMLNodePtr& a : m_attributes)
            target.adoptAttribute(QVXMLChildList::copyInPlace(a, source, copies));
    }
    // Without a platform copy the list of copies is empty. childNodes() covers slot and list
    // alike, and adoptChild picks the target's mode as the children arrive.
    const platform::XMLNodeList copies = copied ? copied->children() : platform::XMLNodeList();
    for (const QVXMLNodePtr& c : childNodes())
        target.adoptChild(QVXMLChildList::copyInPlace(c, source, copies));
}
