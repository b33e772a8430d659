#include "app/Window/QVXMLNodeDataSource.h"

#include "app/Window/QVOutlineViewTracker.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNode.h"
#include "platform/Colour.h"

#include <QTreeView>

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
    m_positions = std::move(positions);
    invalidateObjectValueCache();
    endResetModel();
    expandTrackedNodesForOutlineViewOutlineViewTracker(outline, tracker);
}

void QVXMLNodeDataSource::reloadData()
{
    beginResetModel();
    m_positions.clear();
    invalidateObjectValueCache();
    endResetModel();
}

void QVXMLNodeDataSource::willChangeChildren()
{
    if (m_childrenChanges++ == 0)
        beginResetModel();
}

void QVXMLNodeDataSource::didChangeChildren()
{
    if (m_childrenChanges == 0 || --m_childrenChanges > 0)
        return;
    m_positions.clear();
    invalidateObjectValueCache();
    endResetModel();
}

void QVXMLNodeDataSource::reloadItem(const QVXMLNode* node)
{
    const QModelIndex index = indexForNode(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

void QVXMLNodeDataSource::expandTrackedNodesForOutlineViewOutlineViewTracker(QTreeView* outline,
                                                                            QVOutlineViewTracker* tracker)
{
    if (!tracker || !m_document)
        return;
    std::vector<QVXMLIndexPath> stale;
    for (const QVXMLIndexPath& path : tracker->leafIndexPaths()) {
        const QVXMLNode* node = m_document.get();
        QModelIndex index;
        for (const quint64 step : path) {
            if (step >= node->allChildCount()) {
                stale.push_back(path);
                break;
            }
            const QVXMLNodePtr child = childOfItem(step, node);
            if (!child)
                break;
            node = child.get();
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
    return static_cast<QVXMLNode*>(index.internalPointer());
}

QModelIndex QVXMLNodeDataSource::indexForNode(const QVXMLNode* node) const
{
    if (!node || node == m_document.get() || !m_document)
        return QModelIndex();
    return createIndex(int(m_positions.rowOfNode(node)), 0, const_cast<QVXMLNode*>(node));
}

QVXMLNodePtr QVXMLNodeDataSource::childOfItem(quint64 index, const QVXMLNode* item) const
{
    if (!item)
        item = m_document.get();
    if (!item || index >= item->allChildCount())
        return nullptr;
    return item->objectInAllChildrenAtIndex(index);
}

QModelIndex QVXMLNodeDataSource::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0 || !m_document)
        return QModelIndex();
    const QVXMLNodePtr child = childOfItem(quint64(row), nodeForIndex(parent));
    // The tree holds its nodes; the index keeps only the address.
    return child ? createIndex(row, 0, child.get()) : QModelIndex();
}

QModelIndex QVXMLNodeDataSource::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    const QVXMLNode* parent = QVNodeXPathCache::outlineParent(nodeForIndex(child));
    return indexForNode(parent);
}

int QVXMLNodeDataSource::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0 || !m_document)
        return 0;
    const QVXMLNode* node = nodeForIndex(parent);
    return node && !node->isLeaf() ? int(node->countOfAllChildren()) : 0;
}

int QVXMLNodeDataSource::columnCount(const QModelIndex&) const
{
    return 1;
}

bool QVXMLNodeDataSource::hasChildren(const QModelIndex& parent) const
{
    const QVXMLNode* node = nodeForIndex(parent);
    return node && !node->isLeaf();
}

QVXMLNodeDataSource::Value QVXMLNodeDataSource::valueForNode(const QVXMLNode* node) const
{
    const auto compute = [node] {
        Value value;
        if (const auto name = node->displayName()) {
            value.text = name->string();
            if (!name->string().isEmpty())
                value.colour = name->attributesAtIndex(0).value(platform::ForegroundColourAttributeName);
        }
        return value;
    };
    const QString xpath = m_positions.XPathForNode(node);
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
        if (colour.canConvert<platform::Colour>())
            return QBrush(colour.value<platform::Colour>().toQColor());
        return QVariant();
    }
    default:
        return QVariant();
    }
}
