/*
 * Serves a list of row values as a flat table model whose rows can be reordered or copied by
 * dragging. mimeData writes a drag twice, as row numbers and as the row values; dropMimeData
 * settles the target row and passes it to acceptDropRowOperation, which moves rows for a move
 * within this model and otherwise inserts copies. Either way the dropped rows end up selected.
 * Since a move has already taken the rows from their old places, m_ignoreNextRemoval keeps a
 * view's removal request after the drag from deleting rows again.
 */
#include "app/Window/QVDNDArrayController.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

namespace {

// Marks the drags this process writes, so a drop can tell its own table's drags.
class QVDragMimeData : public QMimeData {
public:
    explicit QVDragMimeData(const QVDNDArrayController* source) : source(source) {}
    const QVDNDArrayController* source;  // not owned; compared by address only
};

QByteArray archived(const QVariant& value)
{
    QByteArray bytes;
    // Both helpers use the stream's default version; setting one here means setting the same one
    // in unarchived().
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

QVariant unarchived(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    QVariant value;
    stream >> value;
    // Damaged or truncated bytes give an invalid variant, which the callers see as an empty list
    // or as a value that is not a list.
    return stream.status() == QDataStream::Ok ? value : QVariant();
}

}  // namespace

QVDNDArrayController::QVDNDArrayController(QObject* parent) : QAbstractTableModel(parent) {}

void QVDNDArrayController::setArrangedObjects(const QVariantList& rows)
{
    beginResetModel();
    m_rows = rows;
    // The old row numbers would point at other objects in the new list.
    m_selection.clear();
    endResetModel();
}

void QVDNDArrayController::setColumnKeys(const QStringList& keys)
{
    beginResetModel();
    m_keys = keys;
    endResetModel();
}

void QVDNDArrayController::setSelectionIndexes(const std::vector<int>& rows)
{
    m_selection = rows;
    std::sort(m_selection.begin(), m_selection.end());
    emit selectionIndexesChanged();
}

Qt::DropAction QVDNDArrayController::dropOperationForDragFromOwnTableModifiers(bool fromOwnTable,
                                                                               Qt::KeyboardModifiers modifiers)
{
    if (!fromOwnTable)
        return Qt::CopyAction;
    return modifiers & Qt::AltModifier ? Qt::CopyAction : Qt::MoveAction;
}

bool QVDNDArrayController::isDragFromOwnTable(const QMimeData* data) const
{
    // The cast fails for data that mimeData() did not make, and the address comparison fails for a
    // drag from another controller.
    const auto* ours = dynamic_cast<const QVDragMimeData*>(data);
    return ours && ours->source == this;
}

bool QVDNDArrayController::acceptDropRowOperation(const QMimeData* data, int row, Qt::DropAction operation)
{
    // A row equal to the count is valid and means after the last row.
    row = std::clamp(row, 0, int(m_rows.size()));
    // A move from another table does not match here and falls through to inserting copies, because
    // its row numbers mean nothing in this list.
    if (isDragFromOwnTable(data) && operation == Qt::MoveAction && data->hasFormat(DragTypeMoved)) {
        std::vector<int> indexes;
        for (const QVariant& index : unarchived(data->data(DragTypeMoved)).toList())
            indexes.push_back(index.toInt());
        setSelectionIndexes(moveObjectsInArrangedObjectsFromIndexesToIndex(indexes, row));
        return true;
    }
    const QVariant copied = data->hasFormat(DragTypeCopied) ? unarchived(data->data(DragTypeCopied)) : QVariant();
    if (copied.metaType().id() != QMetaType::QVariantList)
        return false;
    const QVariantList objects = copied.toList();
    // An empty list would announce a range whose last row lies before its first.
    if (objects.isEmpty())
        return false;
    // The last row is inclusive: three objects dropped at row 2 occupy rows 2 to 4. The
    // announcement must come before m_rows changes.
    beginInsertRows(QModelIndex(), row, row + int(objects.size()) - 1);
    std::vector<int> inserted;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        m_rows.insert(row + i, objects[i]);
        inserted.push_back(row + int(i));
    }
    endInsertRows();
    setSelectionIndexes(inserted);
    return true;
}

// Moves the given rows, in their list order, to stand together before the row that was at target,
// and returns their new positions. With A B C D E, indexes 0 and 3 and target 2, A and D are taken
// out, leaving B C E; one of them lay before the target, so they go in at 2 - 1 = 1. The result is
// B A D C E and the rows 1 and 2.
std::vector<int> QVDNDArrayController::moveObjectsInArrangedObjectsFromIndexesToIndex(std::vector<int> indexes,
                                                                                      int target)
{
    std::sort(indexes.begin(), indexes.end());
    // A duplicate would take out a second, unrelated row once the first had gone.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::erase_if(indexes, [this](int i) { return i < 0 || i >= int(m_rows.size()); });
    target = std::clamp(target, 0, int(m_rows.size()));
    const int below = int(std::count_if(indexes.begin(), indexes.end(), [target](int i) { return i < target; }));
    // The rows may be scattered, so the change is announced as a reset. Views lose their own
    // selection by it, which is why the new positions are returned.
    beginResetModel();
    QVariantList moved;
    // Taking from the highest index down keeps the lower ones valid; prepending restores the
    // original order.
    for (auto i = indexes.rbegin(); i != indexes.rend(); ++i)
        moved.prepend(m_rows.takeAt(*i));
    std::vector<int> result;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        m_rows.insert(target - below + i, moved[i]);
        result.push_back(target - below + int(i));
    }
    endResetModel();
    return result;
}

int QVDNDArrayController::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QVDNDArrayController::columnCount(const QModelIndex& parent) const
{
    // At least one column, so that without keys each row's value can itself be shown.
    return parent.isValid() ? 0 : std::max(int(m_keys.size()), 1);
}

QVariant QVDNDArrayController::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant& row = m_rows[index.row()];
    if (m_keys.isEmpty())
        return row;
    // A row that is not a map converts to an empty one and gives an invalid variant.
    return row.toMap().value(m_keys.value(index.column()));
}

Qt::ItemFlags QVDNDArrayController::flags(const QModelIndex& index) const
{
    // Rows are dragged and dropped between, never onto.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList QVDNDArrayController::mimeTypes() const
{
    return {DragTypeCopied, DragTypeMoved, DragTypeURL};
}

QMimeData* QVDNDArrayController::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    // The view passes one index per cell, so a selected row of three columns arrives three times
    // and must be written once.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QVariantList indexList;
    QVariantList objects;
    for (const int row : rows) {
        indexList.append(row);
        objects.append(m_rows.value(row));
    }
    auto* data = new QVDragMimeData(this);
    data->setData(DragTypeMoved, archived(indexList));
    data->setData(DragTypeCopied, archived(objects));
    return data;
}

bool QVDNDArrayController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                        const QModelIndex& parent)
{
    // A drop on a row goes above it; one past the rows goes after the last.
    if (row < 0)
        row = parent.isValid() ? parent.row() : int(m_rows.size());
    // Only a move within this model has taken the rows out already, so only then is a later
    // removal to be swallowed.
    const bool moving = isDragFromOwnTable(data) && action == Qt::MoveAction;
    const bool accepted = acceptDropRowOperation(data, row, action);
    // Assigned on every drop, so a copy or a refused drop also clears a flag left by an earlier
    // move.
    m_ignoreNextRemoval = accepted && moving;
    return accepted;
}

bool QVDNDArrayController::removeRows(int row, int count, const QModelIndex& parent)
{
    // Reading the flag resets it, so one call is swallowed; it reports success because the rows
    // have already left their old places.
    if (std::exchange(m_ignoreNextRemoval, false))
        return true;
    if (parent.isValid() || row < 0 || count <= 0 || row + count > int(m_rows.size()))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    return true;
}
