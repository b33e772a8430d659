// The rows of the messages table: the entries of the error record the window shows, one per
// row, as "line:column", the entry's kind and its description. The record is kept as it is
// (implicitly shared), so 10,000 entries cost no copies.
//
// Main thread only.
#pragma once

#include "platform/Error.h"

#include <QAbstractTableModel>

class QVMessagesTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { LocationColumn, KindColumn, MessageColumn };
    // The line of the entry (Qt::UserRole on the location column), 0 for none.
    static constexpr int LineRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(const QVariantList& entries);
    platform::Error entryAtRow(int row) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariantList m_entries;
};
