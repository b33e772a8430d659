// What the application object adds to Qt's: the key hook of the main menu, the termination
// steps, About, the standard and restricted menu bars, the relaunch of our own binary and the
// operating system's version. Kept apart from the QApplication subclass (QVApplication) so
// that it works on any application object, the tests' included.
//
// Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QVDocumentController;
class QWidget;

class QVApplicationObject : public QObject {
    Q_OBJECT

public:
    // Watches the keys of the whole application from now on. `controller` is not owned.
    explicit QVApplicationObject(QVDocumentController* controller, QObject* parent = nullptr);
    ~QVApplicationObject() override;

    // The one instance of the process (the last made); may be null.
    static QVApplicationObject* shared();

    // The termination steps: the workspace is written, the run times updated and the
    // preferences synchronised before any document closes, so they are written even when
    // the user then keeps a document open. Answers whether the application is quitting;
    // on false (cancelled) automatic synchronisation is off again.
    bool terminate(const QString& senderDescription);
    bool isTerminating() const { return m_terminating; }
    // How quitting is done once every document closed (QCoreApplication::quit by default).
    void setQuitHandler(std::function<void()> handler);

    // Terminates, and once the process's main loop has ended `relaunchIfRequested` starts
    // our own executable again. Nothing is copied anywhere.
    void restartApplication();
    // Starts the new process when a restart was asked for; answers whether it started.
    bool relaunchIfRequested();
    bool relaunchRequested() const { return m_relaunchRequested; }
    // The options the new process gets (the command-line options of this one, no documents).
    void setRelaunchArguments(const QStringList& arguments) { m_relaunchArguments = arguments; }
    using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    // Tests record the start instead (QProcess::startDetached by default).
    void setProcessStarter(ProcessStarter starter);

    // The About box with the credits (resources "Credits.html"); logs when they are missing.
    void orderFrontStandardAboutPanel();

    // The report windows switch to the restricted menu bar while they run modally; document
    // windows keep their own menu bars, which the modal window blocks anyway.
    void useStandardMenuBar();
    void useRestrictedMenuBar();
    bool usingRestrictedMenuBar() const { return m_restricted; }

    // The active window when it is a document's window, else null.
    QWidget* mainDocumentWindow() const;

    // The system's version numbers (the distribution's release, e.g. 12 and -1 for "12");
    // -1 when it cannot tell.
    static int majorOperatingSystemVersion();
    static int minorOperatingSystemVersion();

    // The item "Document Type Declaration" of the menu "Insert" in `window`'s menu bar
    // (ampersands of mnemonics ignored); null when there is none.
    static QAction* documentTypeDeclarationAction(const QWidget* window);

signals:
    void menuBarChanged(bool restricted);
    // The active window changed, so `mainDocumentWindow` may answer another window.
    void mainDocumentWindowChanged();

protected:
    // Ctrl+Meta+A is swallowed; Ctrl+Meta+D fires Insert ▸ Document Type Declaration of the
    // frontmost window. Exactly those modifiers: any other held key leaves the key alone.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QVDocumentController> m_controller;
    std::function<void()> m_quit;
    ProcessStarter m_starter;
    QStringList m_relaunchArguments;
    bool m_terminating = false;
    bool m_relaunchRequested = false;
    bool m_restricted = false;
};
