/*
 * Presents a flat list of errors, held as variants, in three columns. Cell texts are not stored:
 * data() unpacks the row's error on each request and reads the place and kind from its user info.
 */
#include "app/Window/QVMessagesTableModel.h"

#include "QVXML/Model/QVXMLError.h"

void QVMessagesTableModel::setEntries(const QVariantList& entries)
{
    // The list has to change between the two reset calls, so that views discard their old indexes
    // and read the row count afresh.
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

platform::Error QVMessagesTableModel::entryAtRow(int row) const
{
    // A row out of range gives a default error, so callers need no check of their own.
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).value<platform::Error>() : platform::Error();
}

int QVMessagesTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int QVMessagesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant QVMessagesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != LineRole))
        return QVariant();
    const platform::Error entry = entryAtRow(index.row());
    const qint64 line = entry.userInfo.value(QVValidationErrorKeyLine).toLongLong();
    if (role == LineRole)
        return index.column() == LocationColumn ? QVariant(line) : QVariant();
    switch (index.column()) {
    case LocationColumn: {
        const qint64 column = entry.userInfo.value(QVValidationErrorKeyColumn).toLongLong();
        QString place = line > 0 ? QString::number(line) : QString();
        if (line > 0 && column > 0)
            place += QLatin1Char(':') + QString::number(column);
        return place;
    }
    case KindColumn:
        return entry.userInfo.value(QVValidationErrorKeyKind).toString();
    case MessageColumn:
        return entry.localizedDescription();
    default:
        return QVariant();
    }
}

QVariant QVMessagesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case LocationColumn:
        return QStringLiteral("Location");
    case KindColumn:
        return QStringLiteral("Kind");
    case MessageColumn:
        return QStringLiteral("Message");
    default:
        return QVariant();
    }
}
