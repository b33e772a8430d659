// The rows of a table bound to a list of property-list values (dictionaries, texts, numbers),
// which the user reorders by dragging and copies by dragging with Alt (the platform's Option
// key) held. The drag carries two private types: "QVDragTypeMoved" with the dragged row
// indexes, and "QVDragTypeCopied" with the dragged rows' values in row order; a drop also
// accepts "text/uri-list" from elsewhere (refused here unless it carries copied rows).
//
// A drop is always placed above a row, never on it. Inside the table a drag moves rows (Alt:
// copies them); from anywhere else it copies. Moving the rows at indexes I to a target t puts
// them, in their old order, at t - b, t - b + 1, ..., where b is the number of indexes in I
// below t; a copy inserts the values at t, t + 1, .... The moved or copied rows become the
// selection.
//
// A view that shows the model starts drags through mimeData(); after a move it would remove
// the dragged rows itself, which the model has already moved: that one removal is ignored.
//
// Main thread only.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>

#include <vector>

class QVDNDArrayController : public QAbstractTableModel {
    Q_OBJECT

public:
    static inline const QString DragTypeMoved = QStringLiteral("QVDragTypeMoved");
    static inline const QString DragTypeCopied = QStringLiteral("QVDragTypeCopied");
    static inline const QString DragTypeURL = QStringLiteral("text/uri-list");

    explicit QVDNDArrayController(QObject* parent = nullptr);

    // The arranged objects.
    const QVariantList& arrangedObjects() const { return m_rows; }
    void setArrangedObjects(const QVariantList& rows);
    // Column i shows the value of the i-th key of each dictionary row (one column with the row
    // itself when there are no keys).
    void setColumnKeys(const QStringList& keys);

    // Increasing row indexes.
    const std::vector<int>& selectionIndexes() const { return m_selection; }
    void setSelectionIndexes(const std::vector<int>& rows);

    // What a drop over the table does: Move for a drag from this table without Alt, else Copy.
    static Qt::DropAction dropOperationForDragFromOwnTableModifiers(bool fromOwnTable, Qt::KeyboardModifiers modifiers);
    // Runs a drop above `row` (negative: 0); false when the data holds no rows to copy.
    bool acceptDropRowOperation(const QMimeData* data, int row, Qt::DropAction operation);
    // Moves the rows at `indexes` to `target` (see the banner); answers their new indexes.
    std::vector<int> moveObjectsInArrangedObjectsFromIndexesToIndex(std::vector<int> indexes, int target);
    // True when `data` was written by this model.
    bool isDragFromOwnTable(const QMimeData* data) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

signals:
    void selectionIndexesChanged();

private:
    QVariantList m_rows;
    QStringList m_keys;
    std::vector<int> m_selection;
    bool m_ignoreNextRemoval = false;
};
