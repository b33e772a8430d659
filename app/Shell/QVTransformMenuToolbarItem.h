// The Transform item of a document window's toolbar: a pop-up button whose menu starts with its
// title, "Transform", followed by the Transform menu's items without keys. Its menu controller
// keeps the window's own recent items in memory (only the application's menu stores them).
//
// Main thread only.
#pragma once

#include "app/Shell/QVTransformMenuController.h"

class QMainWindow;
class QToolButton;
class QWidget;

namespace QVTransformMenuToolbarItem {

inline const QString ObjectName = QStringLiteral("_transformToolbarItem");

// Puts the item first in the window's toolbar (a toolbar of its own when the window has none);
// nothing when the window has one already. Answers the item's menu controller.
QVTransformMenuController* addToWindow(QMainWindow* window, QVDocumentController* controller,
                                       QVTransformMenuController::ActionHandler handler);
// What the one-argument form gives every window (QVXSLTCommands::installWindowTransformPopUps):
// the controller whose open documents the submenus list, and the commands' handler.
void install(QVDocumentController* controller, QVTransformMenuController::ActionHandler handler);
// With the installed ones; nothing before `install` or for a window that is no QMainWindow.
QVTransformMenuController* addToWindow(QWidget* window);
// The item of `window` and its menu controller; null when it has none.
QToolButton* itemOfWindow(const QWidget* window);
QVTransformMenuController* controllerOfWindow(const QWidget* window);

}  // namespace QVTransformMenuToolbarItem
