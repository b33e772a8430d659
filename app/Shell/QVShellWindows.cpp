/*
 * Connects the preferences, resources and derive windows to the document shell. The constructor
 * creates the three menu actions once and gives the derive window its way to open text.
 * addToWindow then places those same actions in a window's menu bar, and triggering one runs the
 * matching show method. Text and URLs sent back by the derive and resources windows go to the
 * document controller, which is held weakly because those callbacks may run after it is destroyed.
 */
#include "app/Shell/QVShellWindows.h"

#include "app/Shell/QVDocumentController.h"
#include "app/Windows/QVDeriveWindowController.h"
#include "app/Windows/QVPreferencesWindowController.h"
#include "app/Windows/QVResourcesTableView.h"
#include "app/Windows/QVResourcesWindowController.h"
#include "app/Windows/QVTransformerArrayOfDictionaryToArrayOfCatalogEntry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

platform::Error noController()
{
    return platform::Error(platform::CocoaErrorDomain, 256,
                           {{platform::LocalizedDescriptionKey, QStringLiteral("The application is quitting.")}});
}

// Ampersands are stripped before comparing, so a menu created as "&File" is found as "File". Items
// without a menu are passed over.
QAction* menuItemTitled(QMenuBar* bar, const QString& title)
{
    for (QAction* item : bar->actions()) {
        if (item->menu() && QString(item->text()).remove(QLatin1Char('&')) == title)
            return item;
    }
    return nullptr;
}

// The menu of that title; a new one goes before Help.
QMenu* menuTitled(QMenuBar* bar, const QString& title)
{
    if (QAction* item = menuItemTitled(bar, title))
        return item->menu();
    auto* menu = new QMenu(title, bar);
    // With no Help menu the lookup gives null, and insertMenu then appends the new menu at the
    // end.
    bar->insertMenu(menuItemTitled(bar, QStringLiteral("Help")), menu);
    return menu;
}

}  // namespace

QVShellWindows::QVShellWindows(QVDocumentController* controller, QObject* parent)
    : QObject(parent), m_controller(controller)
{
    QVTransformerArrayOfDictionaryToArrayOfCatalogEntry::registerTransformer();
    // The callback copies the weak pointer instead of capturing this, so it reports an error
    // rather than touching a controller that is gone.
    QVDeriveWindowController::setUntitledDocumentOpener(
        [controller = m_controller](const QString& text, const QString& title, platform::Error* error) {
            if (!controller)
                return platform::setError(error, noController());
            return controller->openUntitledDocumentWithTextTitleError(text, title, error) != nullptr;
        });

    const auto add = [this](const QString& title, const QKeySequence& keys, void (QVShellWindows::*run)()) {
        auto* action = new QAction(title, this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    m_preferences = add(QStringLiteral("Preferences..."), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                        &QVShellWindows::showPreferencesWindow);
    m_resources = add(QStringLiteral("Resources"), QKeySequence(), &QVShellWindows::showResourcesWindow);
    m_derive = add(QStringLiteral("Derive Schema from Documents..."), QKeySequence(),
                   &QVShellWindows::deriveXMLSchemaForMultipleDocuments);
}

QVShellWindows::~QVShellWindows()
{
    // The opener is set through a static call and would otherwise outlive this object.
    QVDeriveWindowController::setUntitledDocumentOpener(nullptr);
}

void QVShellWindows::addToWindow(QWidget* window)
{
    QMenuBar* bar = window->findChild<QMenuBar*>();
    if (!bar)
        return;
    QMenu* file = menuTitled(bar, QStringLiteral("File"));
    // Before Quit, the last item, when there is one.
    const QList<QAction*> items = file->actions();
    // A File menu ending in Quit then ends in Preferences..., a separator and Quit. In an empty
    // menu the null position appends the action, and no separator is added. Call this once per
    // window, as each further call would insert another separator.
    QAction* last = items.isEmpty() ? nullptr : items.last();
    file->insertAction(last, m_preferences);
    if (last)
        file->insertSeparator(last);
    QMenu* windows = menuTitled(bar, QStringLiteral("Window"));
    windows->addAction(m_resources);
    windows->addAction(m_derive);
}

void QVShellWindows::showPreferencesWindow()
{
    QVPreferencesWindowController::sharedPreferencesWindowController()->showWindow();
}

void QVShellWindows::showResourcesWindow()
{
    QVResourcesWindowController* resources = QVResourcesWindowController::sharedResourcesWindowController();
    // Set before the window is shown, so the table can open URLs as soon as the user reaches it.
    resources->table()->setURLOpener([controller = m_controller](const platform::URL& url, platform::Error* error) {
        if (!controller)
            return platform::setError(error, noController());
        return controller->openDocumentWithContentsOfURLDisplayError(url, true, error) != nullptr;
    });
    resources->showWindow();
}

void QVShellWindows::deriveXMLSchemaForMultipleDocuments()
{
    QVDeriveWindowController::sharedDeriveWindowController()->showWindow();
}
