// Fills a Transform menu: the two file commands, two submenus listing the open documents
// (rebuilt each time one opens), and up to nine recent transformations after a separator,
// newest first, which can be chosen again in one step.
//
// An item's represented object is a QVTransformTarget: a file URL, or an open document held
// weakly and compared by identity (two documents of equal text stay distinct).
//
// Only the application's controller (`persistsRecentItems`) writes the stored list: a
// window's copy holds other items and would overwrite the application's with its own.
//
// Main thread only.
#pragma once

#include "app/Shell/QVShellDocument.h"
#include "platform/URL.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QVDocumentController;

struct QVTransformTarget {
    platform::URL url;                         // set for a file
    std::weak_ptr<QVShellDocument> document;   // set for an open document
    const QVShellDocument* identity = nullptr; // that document, for comparisons only

    static QVariant fromURL(const platform::URL& url);
    static QVariant fromDocument(const std::shared_ptr<QVShellDocument>& document);
    // The target an action holds; an empty target when it holds none.
    static QVTransformTarget of(const QAction* action);
    bool isURL() const { return !url.isNull(); }
    bool isDocument() const { return identity != nullptr; }
};
Q_DECLARE_METATYPE(QVTransformTarget)

class QVTransformMenuController : public QObject {
    Q_OBJECT

public:
    // Runs the command named `action` (one of the four "qvTransform..." names) for `sender`.
    using ActionHandler = std::function<void(const QString& action, QAction* sender)>;

    static inline const QString TransformAnXMLFileUsingCurrentDocument =
        QStringLiteral("qvTransformAnXMLFileUsingCurrentDocument:");
    static inline const QString TransformCurrentDocumentUsingAnXSLFile =
        QStringLiteral("qvTransformCurrentDocumentUsingAnXSLFile:");
    static inline const QString TransformAnXMLDocumentUsingCurrentDocument =
        QStringLiteral("qvTransformAnXMLDocumentUsingCurrentDocument:");
    static inline const QString TransformCurrentDocumentUsingAnXSLDocument =
        QStringLiteral("qvTransformCurrentDocumentUsingAnXSLDocument:");
    static constexpr int MaximumRecentItems = 9;

    // Removes the items of `menu` from `firstMenuItemIndexToRemove` on and appends the fixed
    // items. `controller` lists the open documents for the submenus.
    QVTransformMenuController(QMenu* menu, bool addKeyEquivalents, int firstMenuItemIndexToRemove,
                              QVDocumentController* controller, ActionHandler handler, QObject* parent = nullptr);
    ~QVTransformMenuController() override;

    QMenu* transformMenu() const { return m_transformMenu; }
    QMenu* transformAnOpenXMLDocumentSubmenu() const { return m_openXMLSubmenu; }
    QMenu* transformCurrentDocumentSubmenu() const { return m_currentDocumentSubmenu; }

    void setPersistsRecentItems(bool persists) { m_persistsRecentItems = persists; }
    bool persistsRecentItems() const { return m_persistsRecentItems; }

    void rebuildTransformAnOpenXMLDocumentSubmenu();
    void rebuildTransformCurrentDocumentSubmenu();

    void addRecentTransformationMenuItemWithTitleActionRepresentedObject(const QString& title, const QString& action,
                                                                        const QVariant& object);
    void removeRecentTransformationMenuItemsWithRepresentedObject(const QVShellDocument* document);
    // The items after the separator, newest first.
    QList<QAction*> recentTransformationMenuItems() const;

    // The stored form: one {"Title", "Action", "Details", "Type"} map per recent item.
    void saveRecentTransformationsMenuItems() const;
    // Replaces the recent items by the stored ones whose target still exists (documents must
    // be open already).
    void restoreRecentTransformationsMenuItems();

private:
    void rebuildOpenDocumentSubmenu(QMenu* submenu, const QString& action);
    QAction* makeItem(const QString& title, const QString& action, const QVariant& object);
    void renumberRecentItems();

    QPointer<QMenu> m_transformMenu;
    QMenu* m_openXMLSubmenu = nullptr;
    QMenu* m_currentDocumentSubmenu = nullptr;
    QAction* m_recentTransformationsSeparator = nullptr;
    bool m_addKeyEquivalents = false;
    bool m_persistsRecentItems = false;
    QPointer<QVDocumentController> m_controller;
    ActionHandler m_handler;
};
