/*
 * Handles quitting, relaunching, the choice of menu bar and a key filter placed on the application
 * object. terminate saves state and then asks the documents to close, which can stop the quit;
 * once it has gone through, m_terminating allows relaunchIfRequested to start the new process. The
 * menu bar methods only keep a flag and emit menuBarChanged, leaving the change itself to the
 * receivers. The controller may be null, and its uses check for that.
 */
#include "app/Shell/QVApplicationObject.h"

#include "QVServices/QVSLog.h"
#include "app/QVPreferences.h"
#include "app/Shell/QVDocumentController.h"
#include "platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSysInfo>
#include <QWindow>

namespace {

QVApplicationObject* sharedObject = nullptr;

QString withoutMnemonics(QString title)
{
    return title.remove(QLatin1Char('&'));
}

enum class HookedKey { None, SwallowA, DocumentTypeDeclaration };

HookedKey hookedKey(const QKeyEvent* key)
{
    // The remaining modifiers must match exactly, so Ctrl+Meta+Shift+D is not hooked; the keypad
    // flag alone makes no difference.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != (Qt::ControlModifier | Qt::MetaModifier))
        return HookedKey::None;
    if (key->key() == Qt::Key_A)
        return HookedKey::SwallowA;
    if (key->key() == Qt::Key_D)
        return HookedKey::DocumentTypeDeclaration;
    return HookedKey::None;
}

// Gives -1 for a part that is absent or not a number: "22.04" yields 22 and 4, while "12" yields
// 12 and then -1.
int versionComponent(int index)
{
    const QStringList parts = QSysInfo::productVersion().split(QLatin1Char('.'));
    if (index >= parts.size())
        return -1;
    bool ok = false;
    const int value = parts[index].toInt(&ok);
    return ok ? value : -1;
}

}  // namespace

QVApplicationObject::QVApplicationObject(QVDocumentController* controller, QObject* parent)
    : QObject(parent), m_controller(controller)
{
    // The newest object becomes the shared one.
    sharedObject = this;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::focusWindowChanged, this,
                &QVApplicationObject::mainDocumentWindowChanged);
}

QVApplicationObject::~QVApplicationObject()
{
    // An older object that goes away must not clear the registration of a newer one.
    if (sharedObject == this)
        sharedObject = nullptr;
}

QVApplicationObject* QVApplicationObject::shared()
{
    return sharedObject;
}

void QVApplicationObject::setQuitHandler(std::function<void()> handler)
{
    m_quit = std::move(handler);
}

void QVApplicationObject::setProcessStarter(ProcessStarter starter)
{
    m_starter = std::move(starter);
}

bool QVApplicationObject::terminate(const QString& senderDescription)
{
    // Comes before closeAllDocuments, while the documents are still open.
    if (m_controller)
        m_controller->saveWorkspaceURLs();
    QVPreferences* preferences = QVPreferences::sharedPreferences();
    preferences->updateRunTimes();
    preferences->setAutoSynchroniseEnabled(true);
    QVSPreferences::synchronise();
    QVLog(QVLogLevelInformation, "Quorvel is terminating; sender is %@", senderDescription);
    if (m_controller && !m_controller->documentList().closeAllDocuments()) {
        // The quit was refused: undo the setting made above and drop the relaunch request, or a
        // later ordinary quit would start the application again.
        preferences->setAutoSynchroniseEnabled(false);
        m_relaunchRequested = false;
        return false;
    }
    m_terminating = true;
    if (m_quit)
        m_quit();
    else
        QCoreApplication::quit();
    return true;
}

void QVApplicationObject::restartApplication()
{
    // Set before terminate, which clears it when the documents refuse to close.
    m_relaunchRequested = true;
    terminate(QStringLiteral("restartApplication"));
}

bool QVApplicationObject::relaunchIfRequested()
{
    if (!m_relaunchRequested || !m_terminating)
        return false;
    // Cleared before starting, so a second call cannot launch a second process.
    m_relaunchRequested = false;
    // Our own executable as the system resolved it (/proc/self/exe), never a copy.
    const QString program = QCoreApplication::applicationFilePath();
    const bool started =
        m_starter ? m_starter(program, m_relaunchArguments) : QProcess::startDetached(program, m_relaunchArguments);
    if (!started)
        QVLog(QVLogLevelError, "could not relaunch %@", program);
    return started;
}

void QVApplicationObject::orderFrontStandardAboutPanel()
{
    const QString path = platform::Paths::resourcesFolder() + QStringLiteral("/Credits.html");
    QFile credits(path);
    if (!credits.open(QIODevice::ReadOnly)) {
        // Without the file no panel appears; the log line is the only trace.
        QVLog(QVLogLevelInformation, "unable to load the credits RTF file: %@", credits.errorString());
        return;
    }
    QMessageBox::about(nullptr, QStringLiteral("About Quorvel"), QString::fromUtf8(credits.readAll()));
}

void QVApplicationObject::useStandardMenuBar()
{
    // A flag, not a count: one call here undoes any number of useRestrictedMenuBar calls, and
    // repeated calls emit nothing.
    if (!m_restricted)
        return;
    m_restricted = false;
    emit menuBarChanged(false);
}

void QVApplicationObject::useRestrictedMenuBar()
{
    if (m_restricted)
        return;
    m_restricted = true;
    emit menuBarChanged(true);
}

QWidget* QVApplicationObject::mainDocumentWindow() const
{
    QWidget* active = QApplication::activeWindow();
    if (!active || !m_controller)
        return nullptr;
    // Another active window, such as a report window, gives null.
    return m_controller->documentList().documentForWindow(active) ? active : nullptr;
}

int QVApplicationObject::majorOperatingSystemVersion()
{
    return versionComponent(0);
}

int QVApplicationObject::minorOperatingSystemVersion()
{
    return versionComponent(1);
}

// Finds the item by its visible text, ignoring '&', so renaming or translating either title
// disconnects the key. Only direct entries of the "Insert" menu are looked at, not submenus.
QAction* QVApplicationObject::documentTypeDeclarationAction(const QWidget* window)
{
    const QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!bar)
        return nullptr;
    for (QAction* item : bar->actions()) {
        if (!item->menu() || withoutMnemonics(item->text()) != QLatin1String("Insert"))
            continue;
        for (QAction* inner : item->menu()->actions()) {
            if (withoutMnemonics(inner->text()) == QLatin1String("Document Type Declaration"))
                return inner;
        }
    }
    return nullptr;
}

bool QVApplicationObject::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The cast is valid because both event types let through above are delivered as QKeyEvent.
    const HookedKey hooked = hookedKey(static_cast<QKeyEvent*>(event));
    if (hooked == HookedKey::None)
        return QObject::eventFilter(watched, event);
    // Claimed before any shortcut: the override is accepted, so no menu item fires; the
    // key press itself does the work once.
    event->accept();
    if (type == QEvent::KeyPress && hooked == HookedKey::DocumentTypeDeclaration) {
        QWidget* front = QApplication::activeWindow();
        // With no active window the first document's window stands in; the isEmpty test guards the
        // call to front.
        if (!front && m_controller && !m_controller->documentList().isEmpty())
            front = m_controller->documentList().documents().front()->window();
        if (QAction* action = documentTypeDeclarationAction(front); action && action->isEnabled())
            action->trigger();
    }
    // Consumed even when no enabled action was found, so the hooked keys do not reach the focused
    // widget.
    return true;
}
