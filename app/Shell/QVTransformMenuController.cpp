/*
 * Keeps a menu of transformation commands in step with the open documents and with what was run
 * lately. The constructor lays down the fixed items, and the separator it adds last marks where
 * the recent items begin, so later methods find those by position. An item carries its action name
 * as object name and its target as data; choosing it passes the name and the item to the handler,
 * and saving reads them back. Recent items live in the menu alone, so adding or removing one edits
 * the menu, then renumbers the keys and saves.
 */
#include "app/Shell/QVTransformMenuController.h"

#include "app/QVPreferences.h"
#include "app/Shell/QVDocumentController.h"

#include <QAction>
#include <QMenu>

QVariant QVTransformTarget::fromURL(const platform::URL& url)
{
    QVTransformTarget target;
    target.url = url;
    return QVariant::fromValue(target);
}

QVariant QVTransformTarget::fromDocument(const std::shared_ptr<QVShellDocument>& document)
{
    QVTransformTarget target;
    target.document = document;
    // The raw pointer is kept beside the weak one so that an item can still be matched to its
    // document once the weak pointer has expired.
    target.identity = document.get();
    return QVariant::fromValue(target);
}

QVTransformTarget QVTransformTarget::of(const QAction* action)
{
    // Items made with an empty QVariant, such as the two file commands, end here and give a target
    // that is neither URL nor document.
    if (!action || !action->data().canConvert<QVTransformTarget>())
        return {};
    return action->data().value<QVTransformTarget>();
}

QVTransformMenuController::QVTransformMenuController(QMenu* menu, bool addKeyEquivalents,
                                                     int firstMenuItemIndexToRemove, QVDocumentController* controller,
                                                     ActionHandler handler, QObject* parent)
    : QObject(parent),
      m_transformMenu(menu),
      m_addKeyEquivalents(addKeyEquivalents),
      m_controller(controller),
      m_handler(std::move(handler))
{
    const QList<QAction*> items = menu->actions();
    // `items` is a copy, so removals do not shift the indexes. With 1 the loop stops above item 0;
    // with 0 it empties the menu. Items owned elsewhere are taken out but not deleted.
    for (qsizetype i = items.size() - 1; i >= firstMenuItemIndexToRemove && i >= 0; --i) {
        menu->removeAction(items[i]);
        if (items[i]->parent() == menu)
            delete items[i];
    }

    QAction* file = makeItem(QStringLiteral("An XML File, Using Current Document as Template..."),
                             TransformAnXMLFileUsingCurrentDocument, QVariant());
    QAction* stylesheet = makeItem(QStringLiteral("Current Document, Using An XSL File as Template..."),
                                   TransformCurrentDocumentUsingAnXSLFile, QVariant());
    // The key 0 goes to the two file commands because 1 to 9 belong to the recent items.
    if (m_addKeyEquivalents) {
        file->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
        stylesheet->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0));
    }
    menu->addAction(file);
    menu->addAction(stylesheet);
    menu->addSeparator();

    m_openXMLSubmenu = new QMenu(QStringLiteral("An Open XML Document, Using Current Document as Template"), menu);
    m_currentDocumentSubmenu =
        new QMenu(QStringLiteral("Current Document, Using An Open XSL Document as Template"), menu);
    menu->addMenu(m_openXMLSubmenu);
    menu->addMenu(m_currentDocumentSubmenu);
    m_recentTransformationsSeparator = menu->addSeparator();

    // The submenus follow the open documents each time they open; the main menu stays.
    connect(m_openXMLSubmenu, &QMenu::aboutToShow, this,
            &QVTransformMenuController::rebuildTransformAnOpenXMLDocumentSubmenu);
    connect(m_currentDocumentSubmenu, &QMenu::aboutToShow, this,
            &QVTransformMenuController::rebuildTransformCurrentDocumentSubmenu);
}

QVTransformMenuController::~QVTransformMenuController()
{
    if (m_openXMLSubmenu)
        m_openXMLSubmenu->disconnect(this);
    if (m_currentDocumentSubmenu)
        m_currentDocumentSubmenu->disconnect(this);
}

QAction* QVTransformMenuController::makeItem(const QString& title, const QString& action, const QVariant& object)
{
    auto* item = new QAction(title, m_transformMenu);
    item->setObjectName(action);
    item->setData(object);
    connect(item, &QAction::triggered, this, [this, item, action] {
        if (m_handler)
            m_handler(action, item);
    });
    return item;
}

void QVTransformMenuController::rebuildTransformAnOpenXMLDocumentSubmenu()
{
    rebuildOpenDocumentSubmenu(m_openXMLSubmenu, TransformAnXMLDocumentUsingCurrentDocument);
}

void QVTransformMenuController::rebuildTransformCurrentDocumentSubmenu()
{
    rebuildOpenDocumentSubmenu(m_currentDocumentSubmenu, TransformCurrentDocumentUsingAnXSLDocument);
}

void QVTransformMenuController::rebuildOpenDocumentSubmenu(QMenu* submenu, const QString& action)
{
    submenu->clear();  // deletes the items it owns
    if (!m_controller)
        return;
    for (const auto& document : m_controller->documentList().documents()) {
        QAction* item = makeItem(document->windowTitle(), action, QVTransformTarget::fromDocument(document));
        // `makeItem` gives the item to the main menu. Without this change of owner, `clear` would
        // not delete it and old items would pile up at each opening.
        item->setParent(submenu);
        submenu->addAction(item);
    }
}

QList<QAction*> QVTransformMenuController::recentTransformationMenuItems() const
{
    const QList<QAction*> items = m_transformMenu->actions();
    // A missing separator gives index -1 and an empty list; without the test, `mid(0)` would
    // return the fixed items as recent ones.
    const qsizetype separator = items.indexOf(m_recentTransformationsSeparator);
    return separator < 0 ? QList<QAction*>() : items.mid(separator + 1);
}

void QVTransformMenuController::renumberRecentItems()
{
    if (!m_addKeyEquivalents)
        return;
    int number = 1;
    // The digit keys follow each other in Qt's key codes, so the third item gets Key_0 + 3, which
    // is Ctrl+3.
    for (QAction* item : recentTransformationMenuItems())
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + number++)));
}

void QVTransformMenuController::addRecentTransformationMenuItemWithTitleActionRepresentedObject(
    const QString& title, const QString& action, const QVariant& object)
{
    // An earlier item of the same title goes first, so running a transformation again moves it to
    // the top instead of listing it twice. Separators and submenus are passed over.
    for (QAction* item : m_transformMenu->actions()) {
        if (!item->isSeparator() && !item->menu() && item->text() == title) {
            m_transformMenu->removeAction(item);
            delete item;
            break;
        }
    }
    QAction* item = makeItem(title, action, object);
    const QList<QAction*> items = m_transformMenu->actions();
    const qsizetype separator = items.indexOf(m_recentTransformationsSeparator);
    // A null position appends. With no recent items yet, the separator is last and the new item
    // follows it; otherwise the new item goes in front of the newest one.
    m_transformMenu->insertAction(separator + 1 < items.size() ? items[separator + 1] : nullptr, item);
    QList<QAction*> recent = recentTransformationMenuItems();
    // The newest is at the front, so a tenth item pushes out the one at the end, the oldest.
    while (recent.size() > MaximumRecentItems) {
        QAction* last = recent.takeLast();
        m_transformMenu->removeAction(last);
        delete last;
    }
    renumberRecentItems();
    saveRecentTransformationsMenuItems();
}

void QVTransformMenuController::removeRecentTransformationMenuItemsWithRepresentedObject(
    const QVShellDocument* document)
{
    for (QAction* item : recentTransformationMenuItems()) {
        // File items have a null identity, so without the test of `document` a null argument would
        // remove them all. The loop runs over a copied list, which lets items be deleted on the
        // way.
        if (document && QVTransformTarget::of(item).identity == document) {
            m_transformMenu->removeAction(item);
            delete item;
        }
    }
    renumberRecentItems();
    saveRecentTransformationsMenuItems();
}

void QVTransformMenuController::saveRecentTransformationsMenuItems() const
{
    if (!m_persistsRecentItems)
        return;
    QVariantList stored;
    for (QAction* item : recentTransformationMenuItems()) {
        QVariantMap entry{{QStringLiteral("Title"), item->text()}, {QStringLiteral("Action"), item->objectName()}};
        const QVTransformTarget target = QVTransformTarget::of(item);
        // A document that is gone or has no file URL is stored without "Details" and "Type";
        // restoring then finds no target and drops the entry.
        const std::shared_ptr<QVShellDocument> document = target.document.lock();
        if (target.isURL()) {
            entry.insert(QStringLiteral("Details"), target.url.absoluteString());
            entry.insert(QStringLiteral("Type"), QStringLiteral("URL"));
        } else if (document && !document->fileURL().isNull() && document->fileURL().isFileURL()) {
            entry.insert(QStringLiteral("Details"), document->fileURL().absoluteString());
            entry.insert(QStringLiteral("Type"), QStringLiteral("Document"));
        }
        stored.append(entry);
    }
    QVPreferences::setRecentTransformations(stored);
}

void QVTransformMenuController::restoreRecentTransformationsMenuItems()
{
    const QVariantList stored = QVPreferences::recentTransformations();
    if (stored.isEmpty())
        return;
    for (QAction* item : recentTransformationMenuItems()) {
        m_transformMenu->removeAction(item);
        delete item;
    }
    int number = 0;
    for (const QVariant& value : stored) {
        const QVariantMap entry = value.toMap();
        const QString title = entry.value(QStringLiteral("Title")).toString();
        const QString action = entry.value(QStringLiteral("Action")).toString();
        const QString details = entry.value(QStringLiteral("Details")).toString();
        const QString type = entry.value(QStringLiteral("Type")).toString();
        QVariant object;
        if (!details.isEmpty() && type == QLatin1String("URL")) {
            const platform::URL url = platform::URL::URLWithString(details);
            if (!url.isNull())
                object = QVTransformTarget::fromURL(url);
        } else if (!details.isEmpty() && type == QLatin1String("Document") && m_controller) {
            // Only a document in the open list is found; otherwise `object` stays invalid and the
            // entry is skipped below.
            if (auto document = m_controller->documentList().documentForURL(platform::URL::URLWithString(details)))
                object = QVTransformTarget::fromDocument(document);
        }
        if (title.isEmpty() || action.isEmpty() || !object.isValid())
            continue;
        QAction* item = makeItem(title, action, object);
        // `number` counts restored items, not stored entries: if the first entry is skipped, the
        // second is number 0 and gets Ctrl+1. From the tenth on, items get no key.
        if (m_addKeyEquivalents && number < MaximumRecentItems)
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + number)));
        ++number;
        m_transformMenu->addAction(item);
    }
}
