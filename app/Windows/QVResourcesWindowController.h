// The resources window: the resource cache's rows, sorted by URL, in a QVResourcesTableView
// with buttons for its commands. One shared instance, made on first use.
#pragma once

#include <QObject>

#include <memory>

class QPushButton;
class QSortFilterProxyModel;
class QVResourcesTableModel;
class QVResourcesTableView;
class QVSURLCache;
class QWidget;

class QVResourcesWindowController : public QObject {
    Q_OBJECT

public:
    explicit QVResourcesWindowController(QVSURLCache* cache = nullptr);
    ~QVResourcesWindowController() override;

    static QVResourcesWindowController* sharedResourcesWindowController();

    QWidget* window() const { return m_window.get(); }
    QVResourcesTableView* table() const { return m_table; }
    QVResourcesTableModel* tableModel() const { return m_model; }
    void showWindow();

private:
    std::unique_ptr<QWidget> m_window;
    QVResourcesTableView* m_table = nullptr;
    QVResourcesTableModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
};
