/*
 * Puts a given view into a parentless tool window and announces each change of its visibility.
 * Showing and hiding take the same path: record the state, announce the coming change, act on the
 * panel, announce the result. A close that did not come from hideInspector is caught by the event
 * filter, which does the recording and announcing itself.
 */
#include "app/Window/QVInspectorWindowController.h"

#include "app/QVPreferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

QVInspectorWindowController::QVInspectorWindowController(const QString& kind, QWidget* view, QObject* parent)
    : QObject(parent), m_kind(kind), m_view(view)
{
    m_panel = new QWidget(nullptr, Qt::Tool);
    m_panel->setObjectName(QStringLiteral("QV%1Inspector").arg(kind));
    m_panel->setWindowTitle(QStringLiteral("%1 Inspector").arg(kind));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    m_panel->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QVInspectorWindowController::applicationWillTerminate);
}

QVInspectorWindowController::~QVInspectorWindowController()
{
    // The panel has no parent widget to delete it, so this does; the pointer is null if the panel
    // is already gone.
    if (m_panel) {
        m_panel->removeEventFilter(this);
        delete m_panel.data();
    }
}

void QVInspectorWindowController::record(bool shown)
{
    if (m_synchronisePreferences)
        QVPreferences::setInspectorShow(m_kind, shown);
}

void QVInspectorWindowController::showInspector()
{
    record(true);
    emit panelIsVisibleWillChange();
    m_panel->setWindowOpacity(1.0);
    if (!m_placed) {
        // A new panel would otherwise open over the top left of the first document window.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // On an area 1920 wide starting at 0, right() is 1919, so a panel 320 wide lands at x
            // = 1575.
            const QRect area = screen->availableGeometry();
            m_panel->move(area.right() - m_panel->width() - 24, area.top() + 48);
        }
        m_placed = true;
    }
    m_panel->show();
    m_panel->raise();
    emit panelIsVisibleDidChange();
}

void QVInspectorWindowController::hideInspector()
{
    record(false);
    emit panelIsVisibleWillChange();
    // close() delivers its event before it returns. Without the flag the filter would record and
    // announce this change a second time.
    m_hiding = true;
    m_panel->close();
    m_hiding = false;
    emit panelIsVisibleDidChange();
}

void QVInspectorWindowController::qvToggleInspector()
{
    if (panelIsVisible())
        hideInspector();
    else
        showInspector();
}

bool QVInspectorWindowController::panelIsVisible() const
{
    return m_panel && m_panel->isVisible();
}

void QVInspectorWindowController::setPanelIsVisible(bool visible)
{
    if (visible)
        showInspector();
    else
        hideInspector();
}

bool QVInspectorWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // The user closed the panel: the did-change follows once it really is closed.
    if (watched == m_panel && event->type() == QEvent::Close && !m_hiding) {
        record(false);
        emit panelIsVisibleWillChange();
        // With this object as context, the delayed signal is dropped if the controller is deleted
        // first.
        QTimer::singleShot(100, this, [this] { emit panelIsVisibleDidChange(); });
    }
    return QObject::eventFilter(watched, event);
}
