/*
 * Presents a URL cache's resources as a two-column, read-only table. setCache observes the cache,
 * and each announcement makes reload copy the resources into m_rows, from which the view's calls
 * are answered.
 */
#include "app/Windows/QVResourcesTableModel.h"

#include "platform/URL.h"

QVResourcesTableModel::QVResourcesTableModel(QObject* parent) : QAbstractTableModel(parent) {}

QVResourcesTableModel::~QVResourcesTableModel()
{
    if (m_cache)
        m_cache->removeObserver(m_token);
}

void QVResourcesTableModel::setCache(QVSURLCache* cache)
{
    // The token belongs to the old cache, so it is returned before m_cache changes.
    if (m_cache)
        m_cache->removeObserver(m_token);
    m_cache = cache;
    if (m_cache)
        m_token = m_cache->addObserverForKey(QStringLiteral("resources"), [this](const QString&, bool) { reload(); });
    reload();
}

void QVResourcesTableModel::reload()
{
    beginResetModel();
    m_rows.clear();
    // Without a cache or a result, the table is left empty.
    if (m_cache)
        if (auto rows = m_cache->resources())
            m_rows = std::move(*rows);
    endResetModel();
}

int QVResourcesTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QVResourcesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QVResourcesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const QVSURLCacheResource& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // The visible text omits credentials, while URLRole returns the full URL.
        return index.column() == 0 ? platform::URL::stringByStrippingCredentials(row.URL) : row.status;
    case URLRole:
        return row.URL;
    case StatusRole:
        return row.status;
    default:
        return {};
    }
}

QVariant QVResourcesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("URL") : QStringLiteral("Status");
}
