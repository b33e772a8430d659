/*
 * Builds the window in the constructor as a chain from cache to table model to sorting proxy to
 * table view, then connects the buttons straight to the table's commands. The controller keeps no
 * state of its own about rows or saving; it only owns the parts and shows the window.
 */
#include "app/Windows/QVResourcesWindowController.h"

#include "QVServices/QVSURLCache.h"
#include "app/Windows/QVResourcesTableModel.h"
#include "app/Windows/QVResourcesTableView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

QVResourcesWindowController::QVResourcesWindowController(QVSURLCache* cache) : m_window(std::make_unique<QWidget>())
{
    if (!cache)
        cache = QVSURLCache::sharedURLCache();
    m_window->setObjectName(QStringLiteral("resourcesWindow"));
    m_window->setWindowTitle(QStringLiteral("Resources"));
    m_window->resize(600, 400);

    m_model = new QVResourcesTableModel(this);
    m_model->setCache(cache);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_table = new QVResourcesTableView(m_window.get());
    // The table needs the same cache as the model: the model lists its rows, while the table
    // reloads, removes and reads texts by URL.
    m_table->setCache(cache);
    m_table->setModel(m_sorted);
    m_table->sortByColumn(0, Qt::AscendingOrder);  // "URL" ascending
    m_table->setColumnWidth(0, 440);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const QString& title, void (QVResourcesTableView::*action)()) {
        auto* button = new QPushButton(title, m_window.get());
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, m_table, action);
        buttons->addWidget(button);
    };
    addButton("openButton", QStringLiteral("Open"), &QVResourcesTableView::openSelectedURLs);
    addButton("reloadButton", QStringLiteral("Reload"), &QVResourcesTableView::reloadSelectedURLs);
    addButton("removeButton", QStringLiteral("Remove"), &QVResourcesTableView::removeSelectedURLs);
    buttons->addStretch();
    addButton("saveButton", QStringLiteral("Save..."), &QVResourcesTableView::saveSelectedURLs);

    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_table);
    layout->addLayout(buttons);
}

// Defined here because the header only forward-declares QWidget, which unique_ptr must see
// complete to delete. The window and its table go first; the model and proxy, as children of this
// object, follow.
QVResourcesWindowController::~QVResourcesWindowController() = default;

QVResourcesWindowController* QVResourcesWindowController::sharedResourcesWindowController()
{
    static auto* shared = new QVResourcesWindowController;  // lives as long as the application
    return shared;
}

void QVResourcesWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
