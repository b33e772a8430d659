/*
 * Turns Qt's activation, resize and close events into signals for the controller; a resize is
 * announced after the base class has handled it, a close before, while the window and its frame
 * can still be read.
 */
#include "app/Window/QVDocumentWindow.h"

#include <QCloseEvent>
#include <QEvent>

QVDocumentWindow::QVDocumentWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("QVDocumentWindow"));
}

bool QVDocumentWindow::isKeyWindow() const
{
    return m_fakeIsKeyWindow || isActiveWindow();
}

void QVDocumentWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        emit isActiveWindow() ? windowDidBecomeKey() : windowDidResignKey();
    QMainWindow::changeEvent(event);
}

void QVDocumentWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    emit windowDidResize();
}

void QVDocumentWindow::closeEvent(QCloseEvent* event)
{
    emit windowWillClose();
    QMainWindow::closeEvent(event);
}
