/*
 * Turns Ctrl keys that reach the window into edit commands for the focused text widget.
 * keyPressEvent passes each key to performKeyEquivalent and accepts the event only if that ran a
 * command; otherwise QWidget's own handling goes on.
 */
#include "app/Window/QVWindow.h"

#include "app/Editor/QVTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QVWindow::QVWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

bool QVWindow::performKeyEquivalent(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf is false for the window itself and for widgets in other windows, so focus
    // elsewhere gets no command from here.
    if (!m_provideEditShortcuts || !focus || !isAncestorOf(focus) || !(event->modifiers() & Qt::ControlModifier))
        return false;
    const bool text = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
                      || qobject_cast<QPlainTextEdit*>(focus);
    if (!text)
        return false;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const char* command = nullptr;
    switch (event->key()) {
    case Qt::Key_X: command = "cut"; break;
    case Qt::Key_C: command = "copy"; break;
    case Qt::Key_V: command = "paste"; break;
    case Qt::Key_A: command = "selectAll"; break;
    // Shift matters for Z alone: Ctrl+Shift+Z gives redo, while Ctrl+Shift+C still copies.
    case Qt::Key_Z: command = shift ? "redo" : "undo"; break;
    default: return false;
    }
    // The editor's own view keeps its own undo and clipboard forms.
    if (auto* view = qobject_cast<QVTextView*>(focus)) {
        const QString name = QString::fromLatin1(command);
        if (name == QLatin1String("cut"))
            view->cut();
        else if (name == QLatin1String("copy"))
            view->copy();
        else if (name == QLatin1String("undo"))
            view->textViewUndoManager()->undo();
        else if (name == QLatin1String("redo"))
            view->textViewUndoManager()->redo();
        else
            QMetaObject::invokeMethod(view, command);
        return true;
    }
    // Line edits and both text edits have these commands as slots, so the name is enough without a
    // common base class. The result tells whether the slot was found and called, not whether it
    // changed anything.
    return QMetaObject::invokeMethod(focus, command);
}

void QVWindow::keyPressEvent(QKeyEvent* event)
{
    if (performKeyEquivalent(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
