// The outline's model over a document's node tree: the rows of a node are its outline
// children (for the document: its XML declaration, its DTD, then its children; attributes and
// namespaces are no rows). An index carries its node's address and its leaf flag; parent() is
// O(1) through the per-tree row cache (QVNodeXPathCache), so large flat documents stay fast.
//
// Display values are cached by the node's XPath until the next reset, so that scrolling does
// not rebuild display names. Giving the model a new document resets it and expands the
// tracker's paths again in the outline view.
//
// Main thread only. The document is shared: the window owns it as long as it shows it.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "app/Window/QVNodeXPathCache.h"

#include "QVXML/Model/QVXMLModelTypes.h"

#include <QAbstractItemModel>
#include <QHash>

#include <memory>
#include <vector>

class QTreeView;
class QVOutlineViewTracker;
class QVXMLDocument;
class QVXMLNode;

class QVXMLNodeDataSource : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit QVXMLNodeDataSource(QVXMLRef<QVXMLDocument> document = nullptr, QObject* parent = nullptr);
    ~QVXMLNodeDataSource() override;

    const QVXMLRef<QVXMLDocument>& document() const { return m_document; }
    // Nothing for the document held; else resets the model and re-expands the tracked paths in
    // `outline` (either may be null). `positions`: those filled ahead for `document`, if any.
    void setDocumentForOutlineViewOutlineViewTracker(const QVXMLRef<QVXMLDocument>& document, QTreeView* outline,
                                                     QVOutlineViewTracker* tracker, QVNodeXPathCache positions = {});
    // Resets the model (the value cache and positions with it).
    void reloadData();
    // Around an in-place change of `parent`'s children (an edit without a full markup): the
    // views let go of their rows first, then the model starts again from the changed tree.
    // The leaf flags of long lists that neither hold nor lie below a changed parent are kept.
    void willChangeChildren(const QVXMLNode* parent = nullptr);
    void didChangeChildren();
    void invalidateObjectValueCache() { m_cachedObjectValues.clear(); }
    // Tells the views that the node's own row changed (not its children); the value cache keeps
    // its entry.
    void reloadItem(const QVXMLNode* node);
    // After an element changed in place (its name may have): its siblings' XPath positions and
    // the values cached by XPath are made anew when next asked.
    void elementDidChange(const QVXMLNode* element);
    // Expands every node along each tracked path; drops the paths that no longer lead anywhere.
    void expandTrackedNodesForOutlineViewOutlineViewTracker(QTreeView* outline, QVOutlineViewTracker* tracker);

    // The node of an index (the document for the invalid index) and back.
    QVXMLNode* nodeForIndex(const QModelIndex& index) const;
    QModelIndex indexForNode(const QVXMLNode* node) const;
    // The child of `item` (the document for null) at `index`; null when out of range.
    QVXMLNodePtr childOfItem(quint64 index, const QVXMLNode* item) const;
    QVNodeXPathCache& positions() { return m_positions; }
    qsizetype cachedObjectValueCount() const { return m_cachedObjectValues.size(); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // An index carries its node's address and whether the node is an outline leaf, so that
    // laying out many rows asks nothing of their nodes (see QVNodeXPathCache::leafAtRow).
    static constexpr quintptr LeafTag = 1;
    QModelIndex indexFor(int row, const QVXMLNode* node, bool leaf) const;
    static const QVXMLNode* childAt(const QVXMLNode* parent, quint64 row);
    static std::vector<const QVXMLNode*> childrenOf(const QVXMLNode* parent);

    struct Value {
        QString text;
        QVariant colour;
    };
    Value valueForNode(const QVXMLNode* node) const;

    QVXMLRef<QVXMLDocument> m_document;
    mutable QVNodeXPathCache m_positions;
    mutable QHash<QString, Value> m_cachedObjectValues;
    int m_childrenChanges = 0;  // open willChangeChildren calls
    // The leaf flags taken out while children change, with the rows they were made for.
    struct KeptLeafRows {
        QVXMLRef<QVXMLNode> parent;
        std::vector<bool> leaves;
        std::vector<const QVXMLNode*> children;
    };
    std::vector<KeptLeafRows> m_keptLeafRows;
    std::vector<QVXMLRef<QVXMLNode>> m_changedParents;
};
