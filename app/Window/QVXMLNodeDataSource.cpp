/*
 * Presents a document's node tree to Qt's views as a one-column item model. index() finds a child
 * node and packs its address with a leaf flag into the index, and the other methods unpack the two
 * again. Indexes thus hold plain pointers, so a change of document or of children is wrapped in a
 * model reset that makes the views drop them. m_positions supplies rows, XPaths and known leaf
 * flags, and m_cachedObjectValues holds display values under those XPaths; both are derived from
 * the tree and must not outlast a change to it.
 */
#include "app/Window/QVXMLNodeDataSource.h"

#include "app/Window/QVOutlineViewTracker.h"

#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"
#include "platform/Colour.h"

#include <QTreeView>

#include <algorithm>
#include <span>

QVXMLNodeDataSource::QVXMLNodeDataSource(QVXMLRef<QVXMLDocument> document, QObject* parent)
    : QAbstractItemModel(parent), m_document(std::move(document))
{
    m_cachedObjectValues.reserve(64);
}

QVXMLNodeDataSource::~QVXMLNodeDataSource() = default;

void QVXMLNodeDataSource::setDocumentForOutlineViewOutlineViewTracker(const QVXMLRef<QVXMLDocument>& document,
                                                                      QTreeView* outline, QVOutlineViewTracker* tracker,
                                                                      QVNodeXPathCache positions)
{
    if (document == m_document)
        return;
    beginResetModel();
    // The old tree goes with the last holder (the window hands replaced results to its closer).
    m_document = document;
    // Assigned even when empty, because the old positions refer to nodes of the old tree.
    m_positions = std::move(positions);
    // The keys are XPaths, which two documents can have in common, so a kept entry could show the
    // old document's text for a new node.
    invalidateObjectValueCache();
    endResetModel();
    // Comes after the reset has ended, because a reset makes the tree view forget what was
    // expanded.
    expandTrackedNodesForOutlineViewOutlineViewTracker(outline, tracker);
}

void QVXMLNodeDataSource::reloadData()
{
    beginResetModel();
    m_positions.clear();
    invalidateObjectValueCache();
    endResetModel();
}

void QVXMLNodeDataSource::willChangeChildren(const QVXMLNode* parent)
{
    // Calls may nest, and only the outermost one starts the reset: two calls here and two of
    // didChangeChildren make one reset. The leaf flags are taken at this point because the tree
    // still has the rows they belong to.
    if (m_childrenChanges++ == 0) {
        beginResetModel();
        for (auto& [list, leaves] : m_positions.takeLeafRows()) {
            // The reference keeps the list's node alive until didChangeChildren looks at it again.
            // The children are kept as plain addresses that serve for comparison only.
            KeptLeafRows kept{QVXMLRef<QVXMLNode>(const_cast<QVXMLNode*>(list)), std::move(leaves), childrenOf(list)};
            m_keptLeafRows.push_back(std::move(kept));
        }
    }
    if (!parent)
        return;
    // Nested calls come here too, so each parent they name also filters the kept lists and is
    // remembered for didChangeChildren.
    m_changedParents.emplace_back(const_cast<QVXMLNode*>(parent));
    // A list at or below the changed parent may lose its rows or its nodes.
    std::erase_if(m_keptLeafRows, [parent](const KeptLeafRows& kept) { return parent->isAncestorOf(kept.parent.get()); });
}

void QVXMLNodeDataSource::didChangeChildren()
{
    // A call without a matching willChangeChildren does nothing, and an inner call only lowers the
    // count.
    if (m_childrenChanges == 0 || --m_childrenChanges > 0)
        return;
    // The exchange leaves m_positions empty while the old cache stays at hand, so that positions
    // of unchanged lists can be moved over before the rest is given away.
    auto replaced = std::make_shared<QVNodeXPathCache>(std::exchange(m_positions, {}));
    invalidateObjectValueCache();
    QVNodeXPathCache::LeafRows leafRows;
    for (KeptLeafRows& kept : m_keptLeafRows) {
        const QVXMLNode* list = kept.parent.get();
        // The same nodes in the same rows; only a changed parent among them may have become a
        // leaf or stopped being one.
        if (childrenOf(list) != kept.children)
            continue;
        for (const QVXMLRef<QVXMLNode>& changed : m_changedParents) {
            if (QVNodeXPathCache::outlineParent(changed.get()) != list)
                continue;
            // With children a, b, c and a changed parent b that lost its last child, the row is 1
            // and leaves[1] becomes true; the flags of a and c stay as they were.
            const auto row = std::find(kept.children.begin(), kept.children.end(), changed.get());
            if (row != kept.children.end())
                kept.leaves[size_t(row - kept.children.begin())] = changed->isLeaf();
        }
        leafRows.emplace_back(list, std::move(kept.leaves));
        m_positions.takeSiblingsOf(*replaced, list);
    }
    m_keptLeafRows.clear();
    m_changedParents.clear();
    m_positions.setLeafRows(std::move(leafRows));
    // A long list's positions are many small blocks: the closing worker frees them.
    QVDocumentCloser::closeObject(std::move(replaced));
    // Must come last: views may ask for rows as soon as the reset ends, and by then the positions
    // and leaf flags have to match the changed tree.
    endResetModel();
}

void QVXMLNodeDataSource::elementDidChange(const QVXMLNode* element)
{
    m_positions.forgetChildrenOf(QVNodeXPathCache::outlineParent(element));
    // The whole cache goes, not just this element's entry, because an element's name can be part
    // of the XPaths of the nodes below it. No signal is sent from here; reloadItem does that for a
    // row.
    invalidateObjectValueCache();
}

void QVXMLNodeDataSource::reloadItem(const QVXMLNode* node)
{
    // The document and null have no row and give an invalid index, so nothing is sent for them.
    const QModelIndex index = indexForNode(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

void QVXMLNodeDataSource::expandTrackedNodesForOutlineViewOutlineViewTracker(QTreeView* outline,
                                                                            QVOutlineViewTracker* tracker)
{
    if (!tracker || !m_document)
        return;
    // Collected first and removed after the loop, since telling the tracker of a collapse may
    // change the paths being walked.
    std::vector<QVXMLIndexPath> stale;
    for (const QVXMLIndexPath& path : tracker->leafIndexPaths()) {
        const QVXMLNode* node = m_document.get();
        QModelIndex index;
        // Walks from the document downwards, because each index needs its parent's index. Take the
        // path 1, 5 where row 1 has two children: row 1 is expanded, then 5 is out of range and
        // the path is stale. What was expanded up to there stays so.
        for (const quint64 step : path) {
            if (step >= node->allChildCount()) {
                stale.push_back(path);
                break;
            }
            const QVXMLNodePtr child = childOfItem(step, node);
            if (!child)
                break;
            node = child.get();
            // `this->` is needed because the local variable hides the method of the same name.
            index = this->index(int(step), 0, index);
            if (outline)
                outline->expand(index);
        }
    }
    for (const QVXMLIndexPath& path : stale)
        tracker->indexPathDidCollapse(path);
}

QVXMLNode* QVXMLNodeDataSource::nodeForIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_document.get();
    // The flag has to be masked off before the id is a usable address again.
    return reinterpret_cast<QVXMLNode*>(index.internalId() & ~LeafTag);
}

QModelIndex QVXMLNodeDataSource::indexForNode(const QVXMLNode* node) const
{
    // The document is the root of the model and has no row, so it maps to the invalid index, as
    // nodeForIndex does in the other direction.
    if (!node || node == m_document.get() || !m_document)
        return QModelIndex();
    return indexFor(int(m_positions.rowOfNode(node)), node, node->isLeaf());
}

QModelIndex QVXMLNodeDataSource::indexFor(int row, const QVXMLNode* node, bool leaf) const
{
    // Nodes are at least word-aligned: the low bit is free for the leaf flag.
    Q_ASSERT((reinterpret_cast<quintptr>(node) & LeafTag) == 0);
    // A leaf at address 0x1000 gets the id 0x1001, and any other node there gets 0x1000.
    return createIndex(row, 0, reinterpret_cast<quintptr>(node) | (leaf ? LeafTag : 0));
}

QVXMLNodePtr QVXMLNodeDataSource::childOfItem(quint64 index, const QVXMLNode* item) const
{
    if (!item)
        item = m_document.get();
    if (!item || index >= item->allChildCount())
        return nullptr;
    return item->objectInAllChildrenAtIndex(index);
}

const QVXMLNode* QVXMLNodeDataSource::childAt(const QVXMLNode* parent, quint64 row)
{
    const quint64 count = parent->allChildCount();
    if (row >= count)
        return nullptr;
    // Read in place: taking a reference would write to every row's node, and a long list's
    // nodes are not in the cache while the view lays its rows out.
    const std::span<const QVXMLNodePtr> nodes = parent->childNodes();
    // childNodes can be shorter than the full count, and the rows it lacks come first. With a
    // count of 5 and 3 nodes, rows 0 and 1 are not in the span and row 2 is nodes[0]. The size
    // test comes first because the subtraction is unsigned and would wrap.
    if (nodes.size() <= count && row >= count - nodes.size())
        return nodes[row - (count - nodes.size())].get();
    // A document's XML declaration and DTD come before its children; the document holds them.
    return parent->objectInAllChildrenAtIndex(row).get();
}

std::vector<const QVXMLNode*> QVXMLNodeDataSource::childrenOf(const QVXMLNode* parent)
{
    const quint64 count = parent->allChildCount();
    const std::span<const QVXMLNodePtr> nodes = parent->childNodes();
    std::vector<const QVXMLNode*> children;
    children.reserve(count);
    // Equal sizes mean that no extra rows come before the children, so the span can be copied
    // straight through.
    if (nodes.size() == count) {
        for (const QVXMLNodePtr& node : nodes)
            children.push_back(node.get());
    } else {
        for (quint64 row = 0; row < count; ++row)
            children.push_back(childAt(parent, row));
    }
    return children;
}

QModelIndex QVXMLNodeDataSource::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0 || !m_document)
        return QModelIndex();
    const QVXMLNode* parentNode = nodeForIndex(parent);
    const QVXMLNode* child = parentNode ? childAt(parentNode, quint64(row)) : nullptr;
    if (!child)
        return QModelIndex();
    // A negative answer means that no flag is known for the row, and only then is the node itself
    // asked. The flag is part of the internal id, which QModelIndex compares, so it must agree
    // with what indexForNode gives for the same node; otherwise the two indexes would count as
    // different.
    const int leaf = m_positions.leafAtRow(parentNode, quint64(row));
    return indexFor(row, child, leaf < 0 ? child->isLeaf() : leaf == 1);
}

QModelIndex QVXMLNodeDataSource::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    // When the outline parent is the document, indexForNode gives the invalid index, which is how
    // Qt marks a top-level row.
    const QVXMLNode* parent = QVNodeXPathCache::outlineParent(nodeForIndex(child));
    return indexForNode(parent);
}

int QVXMLNodeDataSource::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0 || !m_document)
        return 0;
    const QVXMLNode* node = nodeForIndex(parent);
    // A leaf reports no rows without its children being counted.
    return node && !node->isLeaf() ? int(node->countOfAllChildren()) : 0;
}

int QVXMLNodeDataSource::columnCount(const QModelIndex&) const
{
    return 1;
}

bool QVXMLNodeDataSource::hasChildren(const QModelIndex& parent) const
{
    // Answered from the index alone, without reading the node.
    if (parent.isValid())
        return !(parent.internalId() & LeafTag);
    return m_document && !m_document->isLeaf();
}

Qt::ItemFlags QVXMLNodeDataSource::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    // A leaf says so: the view then asks nothing more about its children.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled
           | ((index.internalId() & LeafTag) ? Qt::ItemNeverHasChildren : Qt::ItemFlags());
}

QVXMLNodeDataSource::Value QVXMLNodeDataSource::valueForNode(const QVXMLNode* node) const
{
    const auto compute = [node] {
        Value value;
        if (const auto name = node->displayName()) {
            value.text = name->string();
            // An empty name has no character at index 0 to ask for attributes. For other names the
            // first character's colour stands for the whole row.
            if (!name->string().isEmpty())
                value.colour = name->attributesAtIndex(0).value(platform::ForegroundColourAttributeName);
        }
        return value;
    };
    const QString xpath = m_positions.XPathForNode(node);
    // Nodes without an XPath would all share the empty key and show each other's values, so theirs
    // are computed each time.
    if (xpath.isEmpty())
        return compute();
    auto it = m_cachedObjectValues.find(xpath);
    if (it == m_cachedObjectValues.end())
        it = m_cachedObjectValues.insert(xpath, compute());
    return *it;
}

QVariant QVXMLNodeDataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QVXMLNode* node = nodeForIndex(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return valueForNode(node).text;
    case Qt::ForegroundRole: {
        const QVariant colour = valueForNode(node).colour;
        // A name without a colour leaves an empty variant here, and the empty answer lets the view
        // use its own text colour.
        if (colour.canConvert<platform::Colour>())
            return QBrush(colour.value<platform::Colour>().toQColor());
        return QVariant();
    }
    default:
        return QVariant();
    }
}
