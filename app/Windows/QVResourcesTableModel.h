// The rows of the resources window: the resource cache's "resources" list, refreshed whenever
// the cache announces a change (on the main thread). Column 0 shows the URL without
// credentials, column 1 the status; URLRole and StatusRole answer the row's own texts.
#pragma once

#include "QVServices/QVSURLCache.h"

#include <QAbstractTableModel>

class QVResourcesTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Roles { URLRole = Qt::UserRole + 1, StatusRole };

    explicit QVResourcesTableModel(QObject* parent = nullptr);
    ~QVResourcesTableModel() override;

    // Observes `cache` (which must outlive the model) and takes its rows now.
    void setCache(QVSURLCache* cache);
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVSURLCache* m_cache = nullptr;
    platform::PropertyObservable::Token m_token = 0;
    std::vector<QVSURLCacheResource> m_rows;
};
