/*
 * Builds five views up front and swaps them into one window beneath a shared toolbar. Edits go to
 * the preferences, the transformer settings or the catalog. Observers registered in the
 * constructor bring changes back to the font names and the catalog table. The two pop-up menus
 * have no observer: their synchronise methods rebuild them at start-up, after a choice and after
 * their list sheet closes. Row numbers in the catalog table double as indexes into the catalog,
 * which the add, edit and remove methods depend on.
 */
#include "app/Windows/QVPreferencesWindowController.h"

#include "QVServices/QVSPreferences.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Catalog/QVCatalogEntry.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Transform/QVXSLTransformer.h"
#include "app/QVPreferences.h"
#include "app/Window/QVAlert.h"
#include "app/Windows/QVCatalogEntrySheet.h"
#include "app/Windows/QVPreferenceBinding.h"
#include "app/Windows/QVColourSchemesSheet.h"
#include "app/Windows/QVTransformerArrayOfDictionaryToArrayOfCatalogEntry.h"
#include "app/Windows/QVTransformersSheet.h"
#include "platform/Range.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A font named "Courier" at 12 points gives "Courier 12"; no font gives an empty string, which
// leaves the name label blank.
QString fontText(const std::optional<platform::Font>& font)
{
    return font ? QStringLiteral("%1 %2").arg(font->name).arg(font->pointSize) : QString();
}

// Where a label's text baseline lies, from its top.
int baselineOffset(const QLabel* label)
{
    // Assumes the text is centred vertically, as QLabel does by default. In a label 20 high, with
    // a font 16 high and an ascent of 12, the baseline lies at (20 - 16) / 2 + 12 = 14.
    const QFontMetrics metrics(label->font());
    return (label->height() - metrics.height()) / 2 + metrics.ascent();
}

}  // namespace

// A null catalog selects the shared one. The order of the body matters: the views come first,
// because the toolbar step, the observers and the closing synchronise calls all use widgets that
// the make methods create.
QVPreferencesWindowController::QVPreferencesWindowController(std::shared_ptr<QVCatalog> catalog)
    : m_catalog(catalog ? std::move(catalog) : QVCatalog::sharedCatalog()), m_preferences(QVSPreferences::sharedPreferences())
{
    window()->setObjectName(QStringLiteral("preferencesWindow"));
    window()->setWindowTitle(QStringLiteral("Preferences"));

    m_generalTabView = makeGeneralView();
    m_appearanceTabView = makeAppearanceView();
    m_catalogTabView = makeCatalogView();
    m_transformersTabView = makeTransformersView();
    m_updatesTabView = makeView("updatesTabView", new QLabel(QStringLiteral("Software updates")));

    // The toolbar lives in the window; the views swap below it.
    m_toolbar = new QToolBar(window());
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    // An action group is exclusive by default, so checking one item unchecks the one before it and
    // the toolbar marks a single view.
    auto* group = new QActionGroup(m_toolbar);
    const std::pair<QString, void (QVPreferencesWindowController::*)()> items[] = {
        {QStringLiteral("General"), &QVPreferencesWindowController::selectGeneralTab},
        {QStringLiteral("Appearance"), &QVPreferencesWindowController::selectAppearanceTab},
        {QStringLiteral("Catalog"), &QVPreferencesWindowController::selectCatalogTab},
        {QStringLiteral("Transformers"), &QVPreferencesWindowController::selectTransformersTab},
        {QStringLiteral("Updates"), &QVPreferencesWindowController::selectUpdatesTab}};
    for (const auto& [title, action] : items) {
        QAction* item = m_toolbar->addAction(title);
        // The object name comes from the title, so "General" becomes "generalToolbarItem";
        // changing a title changes the name by which the item can be found.
        item->setObjectName(title.toLower() + QStringLiteral("ToolbarItem"));
        item->setCheckable(true);
        group->addAction(item);
        // Connected to triggered, which a click emits and setChecked does not. Checking the
        // Appearance item below therefore marks it without starting an animated switch.
        connect(item, &QAction::triggered, this, action);
        if (title == QLatin1String("Appearance"))
            m_appearanceItem = item;
    }
    m_appearanceItem->setChecked(true);

    // The font names follow the preferences (the Set buttons' font panels change them).
    for (const auto& [key, align] : {std::pair{QStringLiteral("editorFont"), &QVPreferencesWindowController::alignEditorFontName},
                                     std::pair{QStringLiteral("outlineFont"), &QVPreferencesWindowController::alignOutlineFontName}})
        m_fontTokens << m_preferences->addObserverForKey(key, [this, align](const QString&, bool prior) {
            // An announcement comes both before and after a change. At the first one the getter
            // would still return the old font, so it is skipped.
            if (!prior)
                (this->*align)();
        });
    // The flag is ignored here, so both announcements queue a reload. The zero timer lets the code
    // that is changing the catalog return before the table reads it, and passing `this` as context
    // drops a reload still queued when the controller is destroyed.
    m_catalogToken = m_catalog->addObserverForKey(QVCatalog::catalogKey, [this](const QString&, bool) {
        QTimer::singleShot(0, this, [this] { reloadCatalogTable(); });
    });
    // The window takes the first view's size, 560 by 380 from makeView, before that view is put in
    // without animation.
    window()->resize(m_appearanceTabView->size());
    showView(m_appearanceTabView, false);
    // Observers report later changes only, so the names, menus and table get their first contents
    // here.
    alignEditorFontName();
    alignOutlineFontName();
    synchroniseColourSchemesPopupMenu();
    synchroniseTransformersPopupMenu();
    reloadCatalogTable();
}

QVPreferencesWindowController::~QVPreferencesWindowController()
{
    // The observers capture `this`, so they must go before the object does. The font tokens are
    // returned to m_preferences, the same instance that issued them.
    m_catalog->removeObserver(m_catalogToken);
    for (const auto token : m_fontTokens)
        m_preferences->removeObserver(token);
    // Views never shown belong to no window yet.
    for (QWidget* view : {m_generalTabView, m_appearanceTabView, m_catalogTabView, m_transformersTabView, m_updatesTabView})
        if (!view->parent())
            delete view;
}

void QVPreferencesWindowController::showView(QWidget* view, bool animate)
{
    // The view is swapped in first because the toolbar is then stretched to the width the window
    // has after the swap.
    setContentViewAnimateFixTopLeftCorner(view, animate, true);
    // The swap keeps one child in the window: the toolbar comes back over the view.
    m_toolbar->setParent(window());
    m_toolbar->move(0, 0);
    m_toolbar->resize(window()->width(), m_toolbar->sizeHint().height());
    // Qt hides a widget when its parent changes, so the toolbar has to be shown again; raising it
    // puts it above the view it overlaps.
    m_toolbar->show();
    m_toolbar->raise();
}

QVPreferencesWindowController* QVPreferencesWindowController::sharedPreferencesWindowController()
{
    static auto* shared = new QVPreferencesWindowController;  // lives as long as the application
    return shared;
}

// Wraps `contents` in a named view, whose layout takes ownership of it. The view itself has no
// parent until showView first puts it in the window, which is why the destructor looks for
// parentless views.
QWidget* QVPreferencesWindowController::makeView(const char* name, QWidget* contents)
{
    auto* view = new QWidget;
    view->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(view);
    // The toolbar lies over the top of the view, so the top margin is larger than the others. At
    // the initial 560 by 380 this leaves an area of 536 by 320 for the contents.
    layout->setContentsMargins(12, 48, 12, 12);  // under the toolbar
    layout->addWidget(contents);
    view->resize(560, 380);
    return view;
}

QWidget* QVPreferencesWindowController::makeGeneralView()
{
    auto* contents = new QWidget;
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    auto* hidden = new QCheckBox(QStringLiteral("Show hidden files in open and save panels"), contents);
    hidden->setObjectName(QStringLiteral("showHiddenFilesCheckBox"));
    QVPreferenceBinding::bindCheckBox(hidden, preferences, QStringLiteral("showHiddenFiles"), &QVPreferences::showHiddenFiles,
                                      &QVPreferences::setShowHiddenFiles);
    auto* timeout = new QDoubleSpinBox(contents);
    timeout->setObjectName(QStringLiteral("downloadTimeoutField"));
    // The range must be set before binding, because binding stores the current value in the box at
    // once. With the default maximum of 99.99, a time-out of 120 would be cut to 99.99 and stay so
    // when the range was widened afterwards. A stored value outside 1 to 3600 is shown clamped,
    // but it is not written back, since refreshes are blocked from reaching the setter.
    timeout->setRange(1, 3600);
    timeout->setSuffix(QStringLiteral(" s"));
    QVPreferenceBinding::bindSpinBox(
        timeout, preferences, QStringLiteral("downloadTimeout"), [preferences] { return preferences->downloadTimeout(); },
        [preferences](double seconds) { preferences->setDownloadTimeout(seconds); });
    auto* form = new QFormLayout(contents);
    form->addRow(hidden);
    form->addRow(QStringLiteral("Download time-out:"), timeout);
    return makeView("generalTabView", contents);
}

QWidget* QVPreferencesWindowController::makeAppearanceView()
{
    auto* contents = new QWidget;
    auto* grid = new QGridLayout(contents);
    // Builds one row and hands its three widgets back through the reference parameters, so the
    // members are set for the align methods. The object names derive from `prefix`: "editor" gives
    // "editorFontLabel", "editorFontName" and "setEditorFontButton". The prefix must not be empty,
    // as its first character is capitalised.
    auto fontRow = [&](int row, const QString& title, const char* prefix, QLabel*& label, QLabel*& name,
                       QPushButton*& button) {
        label = new QLabel(title, contents);
        label->setObjectName(QStringLiteral("%1FontLabel").arg(QLatin1String(prefix)));
        name = new QLabel(contents);
        name->setObjectName(QStringLiteral("%1FontName").arg(QLatin1String(prefix)));
        button = new QPushButton(QStringLiteral("Set..."), contents);
        QString capitalised = QLatin1String(prefix);
        capitalised[0] = capitalised[0].toUpper();
        button->setObjectName(QStringLiteral("set%1FontButton").arg(capitalised));
        grid->addWidget(label, row, 0);
        grid->addWidget(name, row, 1);
        grid->addWidget(button, row, 2);
    };
    fontRow(0, QStringLiteral("Editor font:"), "editor", m_editorFontLabel, m_editorFontName, m_setEditorFontButton);
    fontRow(1, QStringLiteral("Outline font:"), "outline", m_outlineFontLabel, m_outlineFontName, m_setOutlineFontButton);
    m_colourSchemesSheet = new QVColourSchemesSheet(window());
    // QDialog emits finished for accept and reject alike, so this runs however the sheet is
    // closed. The menu is rebuilt after apply so that it is read from the preferences as apply
    // left them.
    connect(m_colourSchemesSheet, &QDialog::finished, this, [this] {
        m_colourSchemesSheet->apply();
        synchroniseColourSchemesPopupMenu();
    });
    m_colourSchemes = new QPushButton(contents);
    m_colourSchemes->setObjectName(QStringLiteral("colourSchemesPopUpButton"));
    grid->addWidget(new QLabel(QStringLiteral("Colour scheme:"), contents), 2, 0);
    // Spans the name and button columns of the font rows above.
    grid->addWidget(m_colourSchemes, 2, 1, 1, 2);
    // The empty row 3 takes up the spare height and keeps the three real rows together at the top.
    grid->setRowStretch(3, 1);
    return makeView("appearanceTabView", contents);
}

QWidget* QVPreferencesWindowController::makeCatalogView()
{
    auto* contents = new QWidget;
    m_catalogTable = new QTableWidget(0, 3, contents);
    m_catalogTable->setObjectName(QStringLiteral("catalogTableView"));
    m_catalogTable->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Map From"), QStringLiteral("URL")});
    m_catalogTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because add and remove work from the table's single current row.
    m_catalogTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only; a double-click opens the entry sheet instead, so changes go through the
    // catalog rather than staying in the table's items.
    m_catalogTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_catalogTable->horizontalHeader()->setStretchLastSection(true);
    m_catalogTable->verticalHeader()->hide();
    connect(m_catalogTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { editCatalogEntry(row); });
    auto* add = new QPushButton(QStringLiteral("+"), contents);
    add->setObjectName(QStringLiteral("addCatalogEntryButton"));
    auto* remove = new QPushButton(QStringLiteral("-"), contents);
    remove->setObjectName(QStringLiteral("removeCatalogEntryButton"));
    auto* restore = new QPushButton(QStringLiteral("Restore Defaults"), contents);
    restore->setObjectName(QStringLiteral("restoreDefaultCatalogButton"));
    auto* import = new QPushButton(QStringLiteral("Import..."), contents);
    import->setObjectName(QStringLiteral("importCatalogButton"));
    auto* exportButton = new QPushButton(QStringLiteral("Export..."), contents);
    exportButton->setObjectName(QStringLiteral("exportCatalogButton"));
    connect(import, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(window(), QStringLiteral("Import Catalog"), QString(), QString(),
                                                          nullptr, QFileDialog::DontUseNativeDialog);
        // Cancelling the dialog gives an empty path, and then nothing is imported.
        if (!path.isEmpty())
            importCatalogFromPath(path);
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(window(), QStringLiteral("Export Catalog"), QString(), QString(),
                                                          nullptr, QFileDialog::DontUseNativeDialog);
        if (!path.isEmpty())
            exportCatalogToPath(path);
    });
    connect(add, &QPushButton::clicked, this, &QVPreferencesWindowController::addCatalogEntry);
    connect(remove, &QPushButton::clicked, this, &QVPreferencesWindowController::removeCatalogEntry);
    connect(restore, &QPushButton::clicked, this, &QVPreferencesWindowController::restoreDefaultCatalog);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(import);
    buttons->addWidget(exportButton);
    buttons->addWidget(restore);
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_catalogTable);
    layout->addLayout(buttons);
    // The sheet works on this controller's catalog, which may not be the shared one. m_catalog is
    // already set here, since the constructor initialises it before the body runs.
    m_catalogEntrySheet = new QVCatalogEntrySheet(m_catalog, window());
    return makeView("catalogTabView", contents);
}

QWidget* QVPreferencesWindowController::makeTransformersView()
{
    auto* contents = new QWidget;
    m_defaultTransformer = new QPushButton(contents);
    m_defaultTransformer->setObjectName(QStringLiteral("defaultTransformerPopUpButton"));
    auto* layout = new QFormLayout(contents);
    layout->addRow(QStringLiteral("Default transformer:"), m_defaultTransformer);
    m_transformersSheet = new QVTransformersSheet(window());
    // As with the colour schemes, closing the sheet in either way applies it and then rebuilds the
    // menu from the result.
    connect(m_transformersSheet, &QDialog::finished, this, [this] {
        m_transformersSheet->apply();
        synchroniseTransformersPopupMenu();
    });
    return makeView("transformersTabView", contents);
}

void QVPreferencesWindowController::selectGeneralTab()
{
    showView(m_generalTabView, true);
}

void QVPreferencesWindowController::selectAppearanceTab()
{
    showView(m_appearanceTabView, true);
}

void QVPreferencesWindowController::selectCatalogTab()
{
    showView(m_catalogTabView, true);
}

void QVPreferencesWindowController::selectTransformersTab()
{
    showView(m_transformersTabView, true);
    // Nothing here observes the transformer list, so the menu is rebuilt on each visit to pick up
    // changes made elsewhere.
    synchroniseTransformersPopupMenu();
}

void QVPreferencesWindowController::selectUpdatesTab()
{
    showView(m_updatesTabView, true);
}

void QVPreferencesWindowController::alignFontNameWithFontLabelAndSetFontButton(QLabel* name, QLabel* label,
                                                                              QPushButton* button)
{
    if (!name)
        return;
    const QRect labelFrame = label ? label->geometry() : QRect();
    const QRect buttonFrame = button ? button->geometry() : QRect();
    QRect frame = name->geometry();
    // The left edge stays put and only the width changes. With the name at 100 and the button at
    // 300, the limit is 300 - 50 - 100 = 150, so text that needs 180 is cut to 150 and text that
    // needs 90 gets 90.
    frame.setWidth(std::min(name->sizeHint().width(), buttonFrame.left() - 50 - frame.left()));
    // Solves for the top that makes both baselines meet. A label at 10 with its baseline 14 down
    // has it at 28 - 4 = 24; a name whose own baseline is 16 down must then start at 24 - 16 = 8.
    // Fonts of different sizes thus still line up.
    const int y = labelFrame.top() + (label ? baselineOffset(label) : 0) - baselineOffset(name);
    frame.moveTop(y);
    name->setGeometry(frame);
}

void QVPreferencesWindowController::alignEditorFontName()
{
    // The text is set before aligning, because the width is taken from the label's size hint,
    // which depends on the text.
    m_editorFontName->setText(fontText(QVSPreferences::sharedPreferences()->editorFont()));
    alignFontNameWithFontLabelAndSetFontButton(m_editorFontName, m_editorFontLabel, m_setEditorFontButton);
}

void QVPreferencesWindowController::alignOutlineFontName()
{
    m_outlineFontName->setText(fontText(QVSPreferences::sharedPreferences()->outlineFont()));
    alignFontNameWithFontLabelAndSetFontButton(m_outlineFontName, m_outlineFontLabel, m_setOutlineFontButton);
}

void QVPreferencesWindowController::synchroniseColourSchemesPopupMenu()
{
    QVSPreferences* preferences = QVSPreferences::sharedPreferences();
    const QString current = preferences->currentColourSchemeName();
    auto* menu = new QMenu(m_colourSchemes);
    for (const QVariant& scheme : preferences->colourSchemes()) {
        const QString name = scheme.toMap().value(QStringLiteral("Name")).toString();
        QAction* item = menu->addAction(name, this, [this, name] { selectScheme(name); });
        item->setCheckable(true);
        // When the current name matches no listed scheme, no item is checked, yet the button still
        // shows that name.
        item->setChecked(name == current);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Edit List..."), this, &QVPreferencesWindowController::showSchemesSheet);
    // QPushButton does not own its menu. Without this delete, each rebuild would leave the
    // previous menu behind as a child of the button until the button itself was destroyed.
    delete m_colourSchemes->menu();
    m_colourSchemes->setMenu(menu);
    m_colourSchemes->setText(current);
}

void QVPreferencesWindowController::showSchemesSheet()
{
    m_colourSchemesSheet->reload();
    m_colourSchemesSheet->open();
}

void QVPreferencesWindowController::selectScheme(const QString& name)
{
    QVSPreferences::sharedPreferences()->setCurrentColourScheme(name);
    synchroniseColourSchemesPopupMenu();
}

void QVPreferencesWindowController::reloadCatalogTable()
{
    // The table shows the entries as the catalog transformer's rows, in the catalog's order.
    QVariantList entries;
    for (const auto& entry : m_catalog->catalog())
        entries << QVariant::fromValue(entry);
    const QVariantList rows = QVTransformerArrayOfDictionaryToArrayOfCatalogEntry().transformedValue(entries).toList();
    // The table is refilled from empty, one row at a time. The rows must match the catalog's
    // entries in number and order, because a row number is later passed to the catalog as an
    // index.
    m_catalogTable->setRowCount(0);
    for (const QVariant& value : rows) {
        const QVariantMap row = value.toMap();
        const QString type = row.value(QStringLiteral("catalogEntryType")).toString();
        const int index = m_catalogTable->rowCount();
        m_catalogTable->insertRow(index);
        m_catalogTable->setItem(index, 0, new QTableWidgetItem(type));
        // The key that holds the "Map From" text depends on the entry's type, so it is looked up
        // for each row.
        m_catalogTable->setItem(index, 1, new QTableWidgetItem(row.value(QVTransformerArrayOfDictionaryToArrayOfCatalogEntry::identifierKeyOfType(type)).toString()));
        // A user name or password in the URL is kept off the screen. This affects the display
        // alone: editing fetches the entry from the catalog, not from this cell.
        m_catalogTable->setItem(
            index, 2,
            new QTableWidgetItem(platform::URL::stringByStrippingCredentials(row.value(QStringLiteral("URL")).toString())));
    }
}

void QVPreferencesWindowController::showCatalogEntrySheet()
{
    m_catalogEntrySheet->open();
}

void QVPreferencesWindowController::addCatalogEntry()
{
    const int row = m_catalogTable->currentRow();
    // With no current row, currentRow gives -1, which would become a huge index as a quint64, so
    // the sheet is given a null entry instead. Otherwise it is given the selected entry.
    const auto entry = row >= 0 ? m_catalog->catalogEntryAtIndex(quint64(row)) : nullptr;
    // NotFound stands where editCatalogEntry passes a row, since a new entry has no index yet. The
    // local `entry` keeps the object alive during the call.
    m_catalogEntrySheet->startWithEntry(entry.get(), platform::NotFound);
    showCatalogEntrySheet();
}

void QVPreferencesWindowController::editCatalogEntry(int row)
{
    const auto entry = row >= 0 ? m_catalog->catalogEntryAtIndex(quint64(row)) : nullptr;
    // The lookup can come back empty for a row the catalog no longer has, as the table is reloaded
    // a little after the catalog changes.
    if (!entry)
        return;
    m_catalogEntrySheet->startWithEntry(entry.get(), quint64(row));
    showCatalogEntrySheet();
}

void QVPreferencesWindowController::removeCatalogEntry()
{
    const int row = m_catalogTable->currentRow();
    QVCatalog::Entries entries = m_catalog->catalog();
    // The row is checked against the catalog's present size, not the table's, because the table
    // may lag behind. With three entries, rows 0 to 2 pass and row 3 is ignored.
    if (row < 0 || row >= int(entries.size()))
        return;
    entries.erase(entries.begin() + row);
    // The change is made on a copy and set as a whole. The table is not touched here; the catalog
    // observer queues its reload.
    m_catalog->setCatalog(entries);
}

bool QVPreferencesWindowController::importCatalogFromPath(const QString& path)
{
    platform::Error error;
    if (m_catalog->importCatalogWithURL(platform::URL::fileURLWithPath(path), &error))
        return true;
    QVAlert::alertSheetForWindowMessageTitleDetailsError(window(), QStringLiteral("The catalog could not be imported."),
                                                         QString(), &error);
    return false;
}

bool QVPreferencesWindowController::exportCatalogToPath(const QString& path)
{
    platform::Error error;
    if (m_catalog->exportCatalogToURL(platform::URL::fileURLWithPath(path), &error))
        return true;
    QVAlert::alertSheetForWindowMessageTitleDetailsError(window(), QStringLiteral("The catalog could not be exported."),
                                                         QString(), &error);
    return false;
}

void QVPreferencesWindowController::restoreDefaultCatalog()
{
    // The entries are removed from m_catalog, whereas the defaults are registered through the
    // shared preferences.
    m_catalog->removeAllItems();
    if (auto* preferences = QVSPreferences::sharedPreferences())
        QVCatalogPreferences::registerDefaultCatalog(*preferences, true);
}

void QVPreferencesWindowController::synchroniseTransformersPopupMenu()
{
    const QString current = QVSPreferences::sharedPreferences()->defaultTransformer();
    auto* menu = new QMenu(m_defaultTransformer);
    // Stays empty when no listed transformer matches the stored default, which leaves the button
    // without text, unlike the colour scheme button.
    QString shown;
    for (const QVariant& value : QVXSLTransformer::transformerConfigs()) {
        const QVariantMap config = value.toMap();
        QString title = config.value(QVXSLTransformerConfigKeyDisplayName).toString();
        if (title.isEmpty())
            title = QStringLiteral("<Untitled>");
        QAction* item = menu->addAction(title, this, [title] {
            QVXSLTransformer::setDefaultTransformerWithName(title);
            QVSPreferences::sharedPreferences()->setDefaultTransformer(title);
            QVXSLTransformer::updatePreferences();
        });
        item->setCheckable(true);
        item->setChecked(title == current);
        if (title == current)
            shown = title;
        // The rebuild deletes the menu that this action belongs to, so it waits until the event
        // loop runs again and the action has finished. By then the handler above has stored the
        // new default, and the rebuilt menu checks it.
        connect(item, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { synchroniseTransformersPopupMenu(); }); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Edit List..."), this, &QVPreferencesWindowController::showTransformersSheet);
    delete m_defaultTransformer->menu();
    m_defaultTransformer->setMenu(menu);
    m_defaultTransformer->setText(shown);
}

void QVPreferencesWindowController::showTransformersSheet()
{
    m_transformersSheet->reload();
    m_transformersSheet->open();
}
