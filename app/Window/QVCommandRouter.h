// The command router: one QAction per command of the application, shared by every menu,
// toolbar and shortcut, and the chain of targets that take the commands.
//
// The chain runs from the focused widget outwards: each widget on the way up to its window
// that has a registered target, then the targets registered for the window itself, then the
// application's targets (the document controller) in the order added. The first target that
// responds to a command runs it and decides whether it is enabled; a command nobody takes is
// disabled. Enabled states are refreshed when a watched menu is about to show, when the
// focus moves, and when a controller calls refresh() (after its selection changed).
//
// Main thread only. Targets are not owned; a widget's target goes with the widget.
#pragma once

#include "app/Window/QVCommandTarget.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QWidget;

class QVCommandRouter : public QObject {
    Q_OBJECT

public:
    static QVCommandRouter& sharedRouter();
    QVCommandRouter();
    ~QVCommandRouter() override;

    // The command's action, made on first request (its text is the command until a caller
    // sets a title); triggering it runs the command through the chain.
    QAction* actionForCommand(const QString& command);
    // The command's action when one was made; null otherwise.
    QAction* existingActionForCommand(const QString& command) const { return m_actions.value(command); }
    // The command an action runs (empty for an action of no command).
    static QString commandOfAction(const QAction* action);

    // `target` takes commands while the focus is in `widget` (or its window, for a window).
    void registerTargetForWidget(QWidget* widget, QVCommandTarget* target);
    void unregisterTargetForWidget(QWidget* widget);
    void addApplicationTarget(QVCommandTarget* target);
    void removeApplicationTarget(QVCommandTarget* target);

    // Where the chain starts when no widget has the focus (the last active document window).
    void setKeyWindow(QWidget* window) { m_keyWindow = window; }

    // The first target of the chain that responds to the command; null for none.
    QVCommandTarget* targetForCommand(const QString& command) const;
    // Runs the command on its target; false when nobody takes it.
    bool tryToPerform(const QString& command, QObject* sender);

    // Enables or disables the action as its target answers.
    bool validateAction(QAction* action);
    void validateMenu(QMenu* menu);
    // Every action made so far.
    void refresh();
    // Validates the menu's items every time it is about to show.
    void watchMenu(QMenu* menu);

private:
    std::vector<QVCommandTarget*> chain() const;

    QHash<QString, QAction*> m_actions;  // children of the router
    QHash<QWidget*, QVCommandTarget*> m_widgetTargets;
    std::vector<QVCommandTarget*> m_applicationTargets;
    QPointer<QWidget> m_keyWindow;
};
