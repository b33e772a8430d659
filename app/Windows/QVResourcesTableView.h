// The table of the resources window: the resource cache's rows (URL and status), the commands
// on the selected rows (open, reload, remove, save) and the save run that writes one or many
// cached texts to disk, one row per turn of the event loop, with a progress sheet and an alert
// sheet whenever a row needs the user's decision.
//
// Folder modes: 1 writes every file directly at the chosen place; 2 writes into subfolders by
// scheme and host (only when the rows differ in them) and by the folders of the URL's path,
// less the leading ones that all rows share. Every component taken from a URL is checked
// (QVResourceSavePath) and a row whose place would not be inside the chosen folder is refused.
//
// Main thread only.
#pragma once

#include "QVServices/QVSURLCache.h"
#include "platform/Error.h"
#include "platform/URL.h"

#include <QPointer>
#include <QSet>
#include <QTableView>

#include <functional>

class QCheckBox;
class QProgressBar;
class QRadioButton;
class QVAlert;

class QVResourcesTableView : public QTableView {
    Q_OBJECT

public:
    using Row = QVSURLCacheResource;

    explicit QVResourcesTableView(QWidget* parent = nullptr);

    // The cache whose rows and texts are used (the shared one unless a test sets its own).
    void setCache(QVSURLCache* cache) { m_cache = cache; }
    QVSURLCache* cache() const { return m_cache; }

    // Opens a URL as a document; answers false with the reason in `error` on failure. The
    // application shell installs it (no document controller exists without it).
    using URLOpener = std::function<bool(const platform::URL& url, platform::Error* error)>;
    void setURLOpener(URLOpener opener) { m_opener = std::move(opener); }

    QList<Row> selectedRows() const;
    void enumerateSelectedRowsUsingBlock(const std::function<void(const Row& row, int index, bool* stop)>& block) const;

    void openURL(const platform::URL& url);
    void reloadURL(const platform::URL& url);
    void removeURL(const platform::URL& url);

    void openSelectedURLs();
    void reloadSelectedURLs();
    void removeSelectedURLs();
    // Reloads the rows in the state "Error" and opens the others (Return).
    void actionSelectedURLs();

    // None selected: a beep; one: saveSelectedURLAs; more: a folder panel.
    void saveSelectedURLs();
    void saveSelectedURLAs();

    // The folder mode chosen in the panels' accessories (1 or 2).
    int selectedFolderMode() const;
    QWidget* saveToAccessoryView() const { return m_saveToAccessory; }

    // ---- The save run --------------------------------------------------------------------
    // `path` is a folder URL (its path ends with "/") to save into, or for one row a file URL
    // naming the file itself.
    void saveRowsToPathFolderMode(const QList<Row>& rows, const platform::URL& path, int folderMode);
    bool isSaving() const { return !m_rowsToSave.isEmpty(); }
    QSet<QString> schemesForRows(const QList<Row>& rows) const;
    QSet<QString> hostsForRows(const QList<Row>& rows) const;
    int commonPathComponentsForRows(const QList<Row>& rows) const;

signals:
    // The run ended: after its last row or when it was cancelled.
    void saveRunEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void saveNextRow();
    bool saveRowToPath(const Row& row, const platform::URL& path);
    void scheduleNextSave();
    void retryCurrentSave();
    void cancelSaveAlert();
    void endProgressSheet();
    void showRowAlert(const QString& title, const QString& details, const platform::Error* error,
                      const QString& defaultButton, const QString& alternateButton);
    void errorAlertDidEnd(int returnCode);
    void existingFileAlertDidEnd(int returnCode);
    void configureAccessory(QWidget* accessory, QCheckBox* showHidden);

    QVSURLCache* m_cache = nullptr;
    URLOpener m_opener;

    QWidget* m_saveAsAccessory = nullptr;
    QCheckBox* m_saveAsShowHiddenFiles = nullptr;
    QWidget* m_saveToAccessory = nullptr;
    QCheckBox* m_saveToShowHiddenFiles = nullptr;
    QRadioButton* m_flatOption = nullptr;
    QRadioButton* m_foldersOption = nullptr;
    QProgressBar* m_saveProgressIndicator = nullptr;

    QList<Row> m_rowsToSave;
    int m_indexOfCurrentRowToSave = 0;
    platform::URL m_savePath;
    int m_saveFolderMode = 1;
    bool m_includeSchemeInSavePath = false;
    bool m_includeHostInSavePath = false;
    int m_commonComponentsInSavePath = 0;
    bool m_replaceExistingFile = false;
    bool m_alwaysReplaceExistingFile = false;
    QPointer<QVAlert> m_saveAlert;
};
