/*
 * Looks up the taker of a command afresh each time one is triggered or validated, by building the
 * chain from the current focus and asking its targets in order. The cached actions lead into
 * tryToPerform and validateAction, which share targetForCommand, so running and enabling follow
 * the same lookup. Targets are held as raw pointers: a widget's entry is dropped when the widget
 * is destroyed, but an application target has to be removed before it dies.
 */
#include "app/Window/QVCommandRouter.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace {

// Ties an action to its command independently of its text, which callers may change.
const char* const CommandProperty = "qvCommand";

}  // namespace

QVCommandRouter& QVCommandRouter::sharedRouter()
{
    static auto* router = new QVCommandRouter;  // lives until the process ends
    return *router;
}

QVCommandRouter::QVCommandRouter()
{
    // The QApplication has to exist before the router is made; otherwise focus changes are not
    // connected to refresh().
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, [this] { refresh(); });
}

QVCommandRouter::~QVCommandRouter() = default;

QAction* QVCommandRouter::actionForCommand(const QString& command)
{
    if (QAction* action = m_actions.value(command))
        return action;
    auto* action = new QAction(command, this);
    // Set before validateAction() below, which reads the command back from this property.
    action->setProperty(CommandProperty, command);
    connect(action, &QAction::triggered, this, [this, action, command] { tryToPerform(command, action); });
    m_actions.insert(command, action);
    validateAction(action);
    return action;
}

QString QVCommandRouter::commandOfAction(const QAction* action)
{
    return action ? action->property(CommandProperty).toString() : QString();
}

void QVCommandRouter::registerTargetForWidget(QWidget* widget, QVCommandTarget* target)
{
    // Registering a widget that already has an entry only replaces the target, without connecting
    // to destroyed again.
    if (!m_widgetTargets.contains(widget))
        connect(widget, &QObject::destroyed, this, [this, widget] { m_widgetTargets.remove(widget); });
    m_widgetTargets.insert(widget, target);
}

void QVCommandRouter::unregisterTargetForWidget(QWidget* widget)
{
    m_widgetTargets.remove(widget);
}

void QVCommandRouter::addApplicationTarget(QVCommandTarget* target)
{
    m_applicationTargets.push_back(target);
}

void QVCommandRouter::removeApplicationTarget(QVCommandTarget* target)
{
    std::erase(m_applicationTargets, target);
}

std::vector<QVCommandTarget*> QVCommandRouter::chain() const
{
    std::vector<QVCommandTarget*> targets;
    QWidget* start = QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    if (!start)
        start = m_keyWindow;
    for (QWidget* widget = start; widget; widget = widget->parentWidget()) {
        if (QVCommandTarget* target = m_widgetTargets.value(widget))
            targets.push_back(target);
        // A dialog's parentWidget() is the window that owns it, so without this stop the dialog's
        // commands would travel on to that window's targets.
        if (widget->isWindow())
            break;
    }
    targets.insert(targets.end(), m_applicationTargets.begin(), m_applicationTargets.end());
    return targets;
}

QVCommandTarget* QVCommandRouter::targetForCommand(const QString& command) const
{
    for (QVCommandTarget* target : chain())
        if (target->respondsToCommand(command))
            return target;
    return nullptr;
}

bool QVCommandRouter::tryToPerform(const QString& command, QObject* sender)
{
    QVCommandTarget* target = targetForCommand(command);
    if (!target)
        return false;
    // The true returned below means that a target was found and called; it says nothing of how the
    // command went.
    target->performCommand(command, sender);
    return true;
}

bool QVCommandRouter::validateAction(QAction* action)
{
    const QString command = commandOfAction(action);
    // An action that carries no command keeps the enabled state it has.
    if (command.isEmpty())
        return action->isEnabled();
    QVCommandTarget* target = targetForCommand(command);
    // The target may also change the item's title or check mark in this call, so validation is
    // more than a query.
    const bool enabled = target && target->validateCommand(command, action);
    action->setEnabled(enabled);
    return enabled;
}

void QVCommandRouter::validateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions())
        validateAction(action);
}

void QVCommandRouter::refresh()
{
    // as_const keeps the loop from detaching the shared hash, which would copy it.
    for (QAction* action : std::as_const(m_actions))
        validateAction(action);
}

void QVCommandRouter::watchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
}
