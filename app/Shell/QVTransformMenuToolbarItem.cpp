/*
 * Puts a Transform pop-up button at the front of a main window's toolbar and finds it again later.
 * `install` stores the controller and handler in one static value, and the one-argument
 * `addToWindow` passes them on to the full form. No list of windows is kept: the button and its
 * menu controller are looked up by object name, which also prevents a second button.
 */
#include "app/Shell/QVTransformMenuToolbarItem.h"

#include "app/Shell/QVDocumentController.h"

#include <QMainWindow>
#include <QPointer>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace QVTransformMenuToolbarItem {

namespace {
struct Installed {
    // Held weakly: once the controller is gone, new windows get null here and their submenus stay
    // empty.
    QPointer<QVDocumentController> controller;
    QVTransformMenuController::ActionHandler handler;
};
Installed& installed()
{
    static Installed value;
    return value;
}
}  // namespace

void install(QVDocumentController* controller, QVTransformMenuController::ActionHandler handler)
{
    installed() = Installed{controller, std::move(handler)};
}

QVTransformMenuController* addToWindow(QWidget* window)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!main || !installed().handler)
        return nullptr;
    return addToWindow(main, installed().controller, installed().handler);
}

QVTransformMenuController* addToWindow(QMainWindow* window, QVDocumentController* controller,
                                       QVTransformMenuController::ActionHandler handler)
{
    if (!window)
        return nullptr;
    if (QVTransformMenuController* existing = controllerOfWindow(window))
        return existing;
    auto* toolbar = window->findChild<QToolBar*>();
    if (!toolbar) {
        toolbar = new QToolBar(QStringLiteral("Transform"), window);
        toolbar->setObjectName(QStringLiteral("_transformToolbar"));
        toolbar->setMovable(false);
        window->addToolBar(Qt::TopToolBarArea, toolbar);
    }
    auto* item = new QToolButton(toolbar);
    item->setObjectName(ObjectName);
    item->setText(QStringLiteral("Transform"));
    item->setToolTip(QStringLiteral("Transform"));
    item->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(item);
    // Item 0 is the pop-up's title; the controller keeps it and fills in after it.
    menu->addAction(QStringLiteral("Transform"))->setEnabled(false);
    item->setMenu(menu);
    // `insertWidget` appends when given null, which covers a toolbar with no actions yet.
    QAction* first = toolbar->actions().isEmpty() ? nullptr : toolbar->actions().first();
    toolbar->insertWidget(first, item);
    // A child of the menu made before its submenus, so it goes before them.
    auto* menuController = new QVTransformMenuController(menu, false, 1, controller, std::move(handler), menu);
    menuController->setObjectName(ObjectName);
    return menuController;
}

QToolButton* itemOfWindow(const QWidget* window)
{
    return window ? window->findChild<QToolButton*>(ObjectName) : nullptr;
}

QVTransformMenuController* controllerOfWindow(const QWidget* window)
{
    QToolButton* item = itemOfWindow(window);
    // The button and the controller share one object name, so the type tells them apart.
    return item && item->menu()
        ? item->menu()->findChild<QVTransformMenuController*>(ObjectName, Qt::FindDirectChildrenOnly)
        : nullptr;
}

}  // namespace QVTransformMenuToolbarItem
