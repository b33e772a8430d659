// The preferences window: a toolbar of views (General, Appearance, Catalog, Transformers,
// Updates) shown one at a time. Appearance: the fonts' names aligned with their labels and the
// colour-scheme menu. Catalog: the catalog's entries and the entry sheet. Transformers: the
// default-transformer menu and the list sheet. One shared instance, made on first use.
#pragma once

#include "app/Window/QVAnimatedWindowController.h"
#include "platform/PropertyObservable.h"

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolBar;
class QVCatalog;
class QVCatalogEntrySheet;
class QVSPreferences;
class QVColourSchemesSheet;
class QVTransformersSheet;

class QVPreferencesWindowController : public QVAnimatedWindowController {
    Q_OBJECT

public:
    explicit QVPreferencesWindowController(std::shared_ptr<QVCatalog> catalog = nullptr);
    ~QVPreferencesWindowController() override;

    static QVPreferencesWindowController* sharedPreferencesWindowController();

    void selectGeneralTab();
    void selectAppearanceTab();
    void selectCatalogTab();
    void selectTransformersTab();
    void selectUpdatesTab();

    // Sizes `name` to its text, keeps its right edge 50 points left of `button` at most and
    // puts its text on `label`'s baseline.
    static void alignFontNameWithFontLabelAndSetFontButton(QLabel* name, QLabel* label, QPushButton* button);
    void alignEditorFontName();
    void alignOutlineFontName();

    void synchroniseColourSchemesPopupMenu();
    void selectScheme(const QString& name);
    void showSchemesSheet();
    QVColourSchemesSheet* colourSchemesSheet() const { return m_colourSchemesSheet; }

    // The catalog table's rows from the catalog's entries.
    void reloadCatalogTable();
    void addCatalogEntry();
    // The entry of `row` in the sheet (nothing for a row outside the table).
    void editCatalogEntry(int row);
    void removeCatalogEntry();
    void restoreDefaultCatalog();
    // The catalog's import and export of an OASIS catalog file; a failure is shown as a sheet.
    bool importCatalogFromPath(const QString& path);
    bool exportCatalogToPath(const QString& path);

    void synchroniseTransformersPopupMenu();
    void showTransformersSheet();

    QToolBar* toolbar() const { return m_toolbar; }
    QWidget* generalTabView() const { return m_generalTabView; }
    QTableWidget* catalogTable() const { return m_catalogTable; }
    QVCatalogEntrySheet* catalogEntrySheet() const { return m_catalogEntrySheet; }
    QVTransformersSheet* transformersSheet() const { return m_transformersSheet; }
    QPushButton* colourSchemesPopUpButton() const { return m_colourSchemes; }
    QPushButton* defaultTransformerPopUpButton() const { return m_defaultTransformer; }

private:
    QWidget* makeView(const char* name, QWidget* contents);
    QWidget* makeGeneralView();
    QWidget* makeAppearanceView();
    QWidget* makeCatalogView();
    QWidget* makeTransformersView();
    void showCatalogEntrySheet();
    void showView(QWidget* view, bool animate);

    std::shared_ptr<QVCatalog> m_catalog;
    platform::PropertyObservable::Token m_catalogToken = 0;
    QVSPreferences* m_preferences = nullptr;  // the instance observed
    QList<platform::PropertyObservable::Token> m_fontTokens;
    QToolBar* m_toolbar = nullptr;
    QAction* m_appearanceItem = nullptr;
    QWidget* m_generalTabView = nullptr;
    QWidget* m_appearanceTabView = nullptr;
    QWidget* m_catalogTabView = nullptr;
    QWidget* m_transformersTabView = nullptr;
    QWidget* m_updatesTabView = nullptr;
    QLabel* m_editorFontLabel = nullptr;
    QLabel* m_editorFontName = nullptr;
    QPushButton* m_setEditorFontButton = nullptr;
    QLabel* m_outlineFontLabel = nullptr;
    QLabel* m_outlineFontName = nullptr;
    QPushButton* m_setOutlineFontButton = nullptr;
    QPushButton* m_colourSchemes = nullptr;
    QVColourSchemesSheet* m_colourSchemesSheet = nullptr;
    QTableWidget* m_catalogTable = nullptr;
    QVCatalogEntrySheet* m_catalogEntrySheet = nullptr;
    QPushButton* m_defaultTransformer = nullptr;
    QVTransformersSheet* m_transformersSheet = nullptr;
};
