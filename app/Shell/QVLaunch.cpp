/*
 * Builds the shell's long-lived objects inside one run function, wires them together, opens the
 * first documents and runs the event loop until exit. A start that another instance takes over
 * returns before the controller exists. Document windows pass through a decorator that puts shared
 * actions and menus into their menu bars, so a command exists once however many windows show it.
 * The lambdas hold references to locals of the run function, which is why set-up and teardown keep
 * a fixed order. An application-wide event filter reports the first painted text through a handler
 * kept in a function-level static.
 */
#include "app/Shell/QVLaunch.h"

#include "app/Reports/QVReporters.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "app/QVPreferences.h"
#include "app/Shell/QVApplication.h"
#include "app/Shell/QVApplicationObject.h"
#include "app/Shell/QVDocumentController.h"
#include "app/Shell/QVShellWindows.h"
#include "app/Shell/QVSingleInstance.h"
#include "app/Shell/QVTransformMenuToolbarItem.h"
#include "app/Shell/QVXSLTCommands.h"
#include "app/Window/QVNodeInspectorWindowController.h"
#include "app/Shell/QVDocumentWindowJoin.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Editor/QVTextView.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

namespace {

// Built on first use and returned by reference, so the public setter and the paint watcher share
// one slot, and a handler can be set before the application object exists.
std::function<void()>& firstPaintHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Reports once the first paint of a document window's text: the paint of a text view's
// viewport while its document holds text, then removes itself.
class FirstPaintWatcher : public QObject {
public:
    explicit FirstPaintWatcher(QVDocumentController* controller) : m_controller(controller)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event type is tested first because the whole application's events pass through here;
        // the cast and the document lookup run for paints only.
        if (event->type() == QEvent::Paint && !m_done && isTextViewport(watched)) {
            auto* widget = static_cast<QWidget*>(watched);
            if (m_controller->documentList().documentForWindow(widget->window())) {
                m_done = true;
                qApp->removeEventFilter(this);
                // After this paint is done.
                QTimer::singleShot(0, qApp, [] {
                    // The handler is looked up when the timer fires, and an empty one is skipped
                    // because calling an empty std::function throws.
                    if (firstPaintHandler())
                        firstPaintHandler()();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isTextViewport(QObject* watched);

    QVDocumentController* m_controller;
    bool m_done = false;
};

// A scroll area paints its text on the viewport, a child widget, so the view is found as the
// parent of the painted widget. A paint of an empty document does not count.
bool FirstPaintWatcher::isTextViewport(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* view = widget ? qobject_cast<QVTextView*>(widget->parentWidget()) : nullptr;
    return view && view->viewport() == widget && !view->document()->isEmpty();
}

// The shell's commands in every document window's menu bar: one action each, shared.
class ShellMenu : public QObject {
public:
    ShellMenu(QVDocumentController* controller, QVApplicationObject* application)
    {
        // Parented to this object, the actions are owned here and not by the windows, so closing a
        // window leaves them usable in the others.
        const auto add = [this](const QString& title, const QKeySequence& keys, std::function<void()> run) {
            auto* action = new QAction(title, this);
            action->setShortcut(keys);
            connect(action, &QAction::triggered, this, std::move(run));
            return action;
        };
        // addToWindow picks these by position: 0 to 2 go to the top of the File menu, 3 is Close
        // All and 4 is Quit. A new entry in between shifts those indexes.
        m_file = {
            add(QStringLiteral("&New"), QKeySequence::New, [controller] { controller->newDocument(); }),
            add(QStringLiteral("&Open..."), QKeySequence::Open, [controller] { controller->openDocument(); }),
            add(QStringLiteral("Open &URL..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                [controller] { controller->qvOpenURL(); }),
            add(QStringLiteral("Close All"), QKeySequence(), [controller] { controller->qvPerformCloseAll(); }),
            add(QStringLiteral("&Quit"), QKeySequence::Quit,
                [application] { application->terminate(QStringLiteral("File \u25b8 Quit")); }),
        };
        m_about = add(QStringLiteral("&About Quorvel"), QKeySequence(),
                      [application] { application->orderFrontStandardAboutPanel(); });
        m_templates = controller->newFromTemplateMenu();
        m_panels = {add(QStringLiteral("Acknowledgements"), QKeySequence(),
                        [controller] { controller->showAcknowledgementsPanel(); }),
                    add(QStringLiteral("License Agreement"), QKeySequence(),
                        [controller] { controller->showLicenseAgreementPanel(); })};
        m_feedback = add(QStringLiteral("Send &Feedback..."), QKeySequence(), [] { QVShowFeedbackWindow(); });
    }

    // Meant for one call per window, since a second call would add another Help menu. A window
    // without a menu bar is left as it is.
    void addToWindow(QWidget* window)
    {
        QMenuBar* bar = window->findChild<QMenuBar*>();
        if (!bar)
            return;
        QMenu* file = nullptr;
        for (QAction* item : bar->actions()) {
            if (item->menu() && QString(item->text()).remove(QLatin1Char('&')) == QLatin1String("File"))
                file = item->menu();
        }
        if (!file)
            file = bar->addMenu(QStringLiteral("File"));
        // With a null position Qt's insert calls append, so an empty File menu works too. A menu
        // holding only Save becomes New, Open, Open URL, templates, separator, Save, Close All,
        // separator, Quit.
        QAction* first = file->actions().isEmpty() ? nullptr : file->actions().first();
        file->insertActions(first, m_file.mid(0, 3));
        file->insertMenu(first, m_templates);
        if (first)
            file->insertSeparator(first);
        file->addAction(m_file[3]);
        file->addSeparator();
        file->addAction(m_file[4]);
        QMenu* help = bar->addMenu(QStringLiteral("Help"));
        help->addAction(m_feedback);
        help->addAction(m_about);
        help->addActions(m_panels);
    }

private:
    QList<QAction*> m_file;
    QAction* m_about = nullptr;
    QMenu* m_templates = nullptr;
    QList<QAction*> m_panels;
    QAction* m_feedback = nullptr;
};

// Until the error-report window exists: the record in a message box.
void presentErrorInMessageBox(const platform::Error& error)
{
    QMessageBox::critical(nullptr, QStringLiteral("Quorvel"), error.localizedDescription());
}

// The arguments that name documents: anything but options.
QStringList documentArguments(const QStringList& arguments)
{
    // The first argument is the program's own name. From "quorvel --no-redirect a.xml" only
    // "a.xml" remains; a file name that begins with a dash counts as an option.
    QStringList documents;
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            documents.append(argument);
    }
    return documents;
}

}  // namespace

void QVSetFirstWindowPaintHandler(std::function<void()> handler)
{
    firstPaintHandler() = std::move(handler);
}

int QVRunApplication(int& argc, char** argv, bool noRedirect)
{
    QVApplication application(argc, argv);
    QVErrorRecoveryAttempter::setPresentationHandler(&presentErrorInMessageBox);

    const QStringList documents = documentArguments(QCoreApplication::arguments());
    // The folder travels with the arguments because a relative path means nothing in the current
    // directory of another process.
    const QString workingFolder = QDir::currentPath();
    QVSingleInstance instance;
    if (instance.start(documents, workingFolder) == QVSingleInstance::HandedOver) {
        QVLogFunction(QVLogLevelInformation, "handed %lu documents to the running instance", documents.size());
        return 0;
    }

    QVDocumentWindowJoin::install();
    auto controller = std::make_unique<QVDocumentController>(std::make_shared<QVEditorDocumentFactory>());
    QVInstallReporters(controller.get());
    QVApplicationObject applicationObject(controller.get());
    ShellMenu shellMenu(controller.get(), &applicationObject);
    QVShellWindows shellWindows(controller.get());
    // The application's Transform menu: one menu in every window's bar, filled after launch.
    QMenu transformMenu(QStringLiteral("&Transform"));
    QVXSLTCommands xsltCommands(controller.get());
    // The node inspector (made on first use) shows the selection of the front document window.
    const auto followFrontWindow = [&controller, &applicationObject] {
        // Asking for the shared inspector would create it, so a mere change of window stops here
        // until it has been made once.
        if (!QVNodeInspectorWindowController::hasSharedInspector())
            return;
        const auto document = controller->documentList().documentForWindow(applicationObject.mainDocumentWindow());
        // The list holds the general document type; a null document or one of another class gives
        // null, and the inspector then follows no window.
        auto* editorDocument = dynamic_cast<QVEditorDocument*>(document.get());
        QVNodeInspectorWindowController::sharedInspector()->followWindowController(
            editorDocument ? editorDocument->windowController() : nullptr);
    };
    QObject::connect(&applicationObject, &QVApplicationObject::mainDocumentWindowChanged, &applicationObject,
                     followFrontWindow);
    // View ▸ Node Inspector: one shared command.
    QAction toggleNodeInspector(QStringLiteral("Node Inspector"));
    QObject::connect(&toggleNodeInspector, &QAction::triggered, [followFrontWindow] {
        // Toggling first creates the inspector if needed; in the other order followFrontWindow
        // would return early on first use and leave it without a window to follow.
        QVNodeInspectorWindowController::sharedInspector()->qvToggleInspector();
        followFrontWindow();
    });
    xsltCommands.installWindowTransformPopUps();
    // Set before the launch steps below open any document, so the windows of the launch get their
    // menus as well.
    controller->setWindowDecorator([&shellMenu, &shellWindows, &transformMenu, &toggleNodeInspector](QWidget* window) {
        shellMenu.addToWindow(window);
        shellWindows.addToWindow(window);
        QVTransformMenuToolbarItem::addToWindow(window);
        if (auto* bar = window->findChild<QMenuBar*>()) {
            // Goes before the last menu: with File, View and Help in the bar it lands between View
            // and Help. An empty bar gives a null position, which appends.
            bar->insertMenu(bar->actions().isEmpty() ? nullptr : bar->actions().last(), &transformMenu);
            for (QAction* item : bar->actions())
                if (item->menu() && QString(item->text()).remove(QLatin1Char('&')) == QLatin1String("View"))
                    item->menu()->addAction(&toggleNodeInspector);
        }
    });
    if (noRedirect)
        applicationObject.setRelaunchArguments({QStringLiteral("--no-redirect")});
    FirstPaintWatcher firstPaint(controller.get());

    QObject::connect(&instance, &QVSingleInstance::documentsHandedOver, controller.get(),
                     [&controller](const QStringList& arguments, const QString& folder) {
                         // A start without documents brings this instance to the front.
                         if (controller->openHandedOverDocuments(arguments, folder) > 0)
                             return;
                         // Reached when nothing was opened. With no document open an untitled one
                         // appears; a start without arguments shows the front document; names that
                         // could not be opened leave the existing windows alone.
                         const auto& documents = controller->documentList().documents();
                         if (documents.empty())
                             controller->newDocument();
                         else if (arguments.isEmpty())
                             documents.front()->showWindows();
                     });
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, controller.get(),
                     [&controller, active = false](Qt::ApplicationState state) mutable {
                         // The several states are reduced to active or not, so a step from
                         // inactive to hidden does not resign a second time.
                         const bool nowActive = state == Qt::ApplicationActive;
                         if (nowActive == active)
                             return;
                         active = nowActive;
                         if (active)
                             controller->applicationWillBecomeActive();
                         else
                             controller->applicationWillResignActive();
                     });
    // Linux has no menu bar without a window: closing the last document quits, through the
    // termination steps. Checked on the next turn, so a replaced window does not count.
    QObject::connect(controller.get(), &QVDocumentController::documentClosed, &applicationObject,
                     [&controller, &applicationObject] {
                         QTimer::singleShot(0, &applicationObject, [&controller, &applicationObject] {
                             // Documents closed during a termination also arrive here; the
                             // isTerminating test keeps them from starting another.
                             if (controller->documentList().isEmpty() && !applicationObject.isTerminating())
                                 applicationObject.terminate(QStringLiteral("the last window closed"));
                         });
                     });
    // The session ends: the workspace is kept as at a quit.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, controller.get(),
                     [&controller](QSessionManager&) {
                         controller->saveWorkspaceURLs();
                         QVSPreferences::synchronise();
                     });

    controller->registerURLSchemeHandler();
    controller->applicationWillFinishLaunching();
    controller->openHandedOverDocuments(documents, workingFolder);
    controller->openUntitledDocumentIfNeeded();
    // Without any window the process could not be reached at all: one untitled document.
    if (controller->documentList().isEmpty())
        controller->newDocument();
    controller->applicationDidFinishLaunching();
    // The windows opened above already hold this menu; since their bars share one object, filling
    // it now updates them all.
    xsltCommands.installApplicationTransformMenu(&transformMenu);
    if (QVPreferences::showNodeInspector()) {
        QVNodeInspectorWindowController::sharedInspector()->showInspector();
        followFrontWindow();
    }

    const int status = QCoreApplication::exec();
    // Stopped before the relaunch: a new process that still reached this instance would hand over
    // its documents and exit.
    instance.stop();
    applicationObject.relaunchIfRequested();
    QVNodeInspectorWindowController::releaseSharedInspector();
    controller.reset();
    // Deferred deletes posted after the loop has ended are not delivered by themselves; they are
    // sent here while the application object and the shared menus still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the windows
    return status;
}
