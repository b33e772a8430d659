/*
 * Shows the selected cache rows to the commands as value copies and runs the save as a small state
 * machine driven by the event loop. saveRowsToPathFolderMode fills the run's members, saveNextRow
 * works out the target for the current row, and saveRowToPath writes it. A true result queues the
 * next row; a row that needs an answer closes the progress sheet, puts up an alert and leaves the
 * run waiting until that alert's handler skips, retries or cancels. A non-empty m_rowsToSave marks
 * a run as active, and cancelSaveAlert is the common exit for both completion and cancelling.
 */
#include "app/Windows/QVResourcesTableView.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "app/QVPreferences.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVBeep.h"
#include "app/Windows/QVResourceSavePath.h"
#include "app/Windows/QVResourcesTableModel.h"
#include "platform/StringEncoder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Packs a message and the path concerned into an error that showRowAlert can hand to the alert.
platform::Error fileError(const QString& description, const QString& path)
{
    return platform::Error(platform::CocoaErrorDomain, 512,
                           {{platform::LocalizedDescriptionKey, description}, {platform::FilePathErrorKey, path}});
}

// The URL's last path component as written in the URL (still percent-encoded).
QString encodedLastComponent(const platform::URL& url)
{
    // An empty component list has no last element to take, so a URL without a path yields a null
    // string here.
    const QStringList components = QVResourceSavePath::pathComponents(url.percentEncodedPath());
    return components.isEmpty() ? QString() : components.last();
}

// Used for alert and progress texts only; the name on disk comes from encodedLastComponent. A URL
// without a last path component falls back to its whole display string, so a message never quotes
// an empty name on that account.
QString displayName(const platform::URL& url)
{
    const QString name = url.lastPathComponent();
    return name.isEmpty() ? url.displayString() : name;
}

}  // namespace

QVResourcesTableView::QVResourcesTableView(QWidget* parent) : QTableView(parent), m_cache(QVSURLCache::sharedURLCache())
{
    setObjectName(QStringLiteral("resourcesTable"));
    // Whole-row selection matters beyond looks: selectionModel()->selectedRows() reports only rows
    // in which every column is selected.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(true);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();

    // Both accessories are kept for the life of the table and lent to a file dialog while it is
    // open. The dialog's finished handler must take them back, since a widget left inside the
    // dialog would be deleted with it and leave these members dangling.
    m_saveAsAccessory = new QWidget(this);
    m_saveAsAccessory->hide();
    m_saveAsShowHiddenFiles = new QCheckBox(QStringLiteral("Show hidden files"), m_saveAsAccessory);
    (new QVBoxLayout(m_saveAsAccessory))->addWidget(m_saveAsShowHiddenFiles);

    m_saveToAccessory = new QWidget(this);
    m_saveToAccessory->hide();
    auto* layout = new QVBoxLayout(m_saveToAccessory);
    m_flatOption = new QRadioButton(QStringLiteral("Save all files into the folder"), m_saveToAccessory);
    m_foldersOption = new QRadioButton(QStringLiteral("Save into subfolders by scheme, host and path"), m_saveToAccessory);
    m_flatOption->setChecked(true);
    auto* group = new QButtonGroup(m_saveToAccessory);
    // The ids equal the folder modes 1 and 2, but selectedFolderMode reads the radio button
    // itself, so a new option has to be added there as well.
    group->addButton(m_flatOption, 1);
    group->addButton(m_foldersOption, 2);
    m_saveToShowHiddenFiles = new QCheckBox(QStringLiteral("Show hidden files"), m_saveToAccessory);
    layout->addWidget(m_flatOption);
    layout->addWidget(m_foldersOption);
    layout->addWidget(m_saveToShowHiddenFiles);

    m_saveProgressIndicator = new QProgressBar(this);
    m_saveProgressIndicator->hide();

    // The clicked index is ignored: a double click opens the whole selection, including rows in
    // the state "Error", which Return would reload instead.
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { openSelectedURLs(); });
}

// Reads the rows through the model's roles, so it works the same on a sorting proxy as on the
// table model. The result holds copies of the texts, which lets callers reload or remove URLs
// while looping even if the cache then refreshes the model.
QList<QVResourcesTableView::Row> QVResourcesTableView::selectedRows() const
{
    QList<Row> rows;
    if (!model() || !selectionModel())
        return rows;
    QModelIndexList indexes = selectionModel()->selectedRows();
    // The selection model promises no order, so the indexes are sorted into the order shown on
    // screen; a save run follows that order too.
    std::sort(indexes.begin(), indexes.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : indexes)
        if (index.row() < model()->rowCount())
            rows << Row{index.data(QVResourcesTableModel::URLRole).toString(),
                        index.data(QVResourcesTableModel::StatusRole).toString()};
    return rows;
}

// The index given to the block is the position within the selection, not the table row. Setting
// *stop ends the loop before the next call; with nothing selected the block is not called.
void QVResourcesTableView::enumerateSelectedRowsUsingBlock(
    const std::function<void(const Row& row, int index, bool* stop)>& block) const
{
    bool stop = false;
    const QList<Row> rows = selectedRows();
    for (int i = 0; i < rows.size() && !stop; ++i)
        block(rows[i], i, &stop);
}

// Does nothing for a null URL or while no opener is installed. A failure is reported in a sheet on
// the table's window, and with several rows selected each failing URL brings up its own.
void QVResourcesTableView::openURL(const platform::URL& url)
{
    if (url.isNull() || !m_opener)
        return;
    platform::Error error;
    if (m_opener(url, &error))
        return;
    // The failure reason is asked for only if the error carries a description; otherwise the
    // message ends after the document's name.
    const QString reason = error.localizedDescription().isEmpty() ? QString() : error.localizedFailureReason();
    QVAlert::alertSheetForWindowMessageTitleDetailsError(
        window(), QStringLiteral("The document \"%1\" could not be opened. %2").arg(url.lastPathComponent(), reason),
        error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString(), nullptr);
}

void QVResourcesTableView::reloadURL(const platform::URL& url)
{
    if (!url.isNull() && m_cache)
        m_cache->reloadCachedObjectForURL(url);
}

void QVResourcesTableView::removeURL(const platform::URL& url)
{
    if (!url.isNull() && m_cache)
        m_cache->invalidateCachedObjectForURL(url);
}

void QVResourcesTableView::openSelectedURLs()
{
    for (const Row& row : selectedRows())
        openURL(platform::URL::URLWithString(row.URL));
}

void QVResourcesTableView::reloadSelectedURLs()
{
    for (const Row& row : selectedRows())
        reloadURL(platform::URL::URLWithString(row.URL));
}

void QVResourcesTableView::removeSelectedURLs()
{
    for (const Row& row : selectedRows())
        removeURL(platform::URL::URLWithString(row.URL));
}

// Decides by the status text copied when the selection was read, so a reload started for one row
// does not alter the choice for the rows after it.
void QVResourcesTableView::actionSelectedURLs()
{
    for (const Row& row : selectedRows()) {
        const platform::URL url = platform::URL::URLWithString(row.URL);
        if (row.status == QLatin1String("Error"))
            reloadURL(url);
        else
            openURL(url);
    }
}

void QVResourcesTableView::keyPressEvent(QKeyEvent* event)
{
    // Return and keypad Enter are separate key codes in Qt, as are Delete and Backspace, hence the
    // pairs. Handled keys do not reach the base class; the rest must, or arrow keys and type-ahead
    // search would stop working.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        actionSelectedURLs();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        removeSelectedURLs();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

int QVResourcesTableView::selectedFolderMode() const
{
    return m_foldersOption->isChecked() ? 2 : 1;
}

// Must run before the dialog connects to the box's toggled signal, so that loading the stored
// preference into the box is not taken for a user's change.
void QVResourcesTableView::configureAccessory(QWidget* accessory, QCheckBox* showHidden)
{
    showHidden->setChecked(QVPreferences::showHiddenFiles());
    accessory->show();
}

void QVResourcesTableView::saveSelectedURLs()
{
    const QList<Row> rows = selectedRows();
    if (rows.isEmpty()) {
        qvBeep();
        return;
    }
    // A single row gets a dialog that names the file itself; the callee reads the selection again,
    // so nothing may change it in between.
    if (rows.size() == 1) {
        saveSelectedURLAs();
        return;
    }
    auto* panel = new QFileDialog(window(), QString());
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    // The accessory is placed in the dialog's own grid layout, which only Qt's widget dialog has;
    // a native dialog would offer no place for it.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    panel->setFilter(QVPreferences::showHiddenFiles() ? panel->filter() | QDir::Hidden : panel->filter());
    configureAccessory(m_saveToAccessory, m_saveToShowHiddenFiles);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(m_saveToAccessory, grid->rowCount(), 0, 1, -1);
    // The panel is the connection's context, so the connection dies with it. The check box
    // outlives the panel, and with the table as context each opened dialog would add another live
    // handler.
    connect(m_saveToShowHiddenFiles, &QCheckBox::toggled, panel, [panel](bool on) {
        QVPreferences::setShowHiddenFiles(on);
        panel->setFilter(on ? panel->filter() | QDir::Hidden : panel->filter() & ~QDir::Hidden);
    });
    // The rows are captured by value: what gets saved is the selection at the time the dialog
    // opened, whatever the table shows when it closes.
    connect(panel, &QFileDialog::finished, this, [this, panel, rows](int result) {
        // Take the accessory back on acceptance and on cancelling alike, before the panel is
        // deleted.
        m_saveToAccessory->setParent(this);
        m_saveToAccessory->hide();
        const QStringList files = panel->selectedFiles();
        panel->deleteLater();
        // The URL is made explicitly as a directory, because saveRowToPath tells "save into this
        // folder" from "save as this file" by hasDirectoryPath().
        if (result == QDialog::Accepted && !files.isEmpty())
            saveRowsToPathFolderMode(rows, platform::URL::fileURLWithPathIsDirectory(files.first(), true),
                                     selectedFolderMode());
    });
    // open() returns at once; the work goes on in the finished handler.
    panel->open();
}

void QVResourcesTableView::saveSelectedURLAs()
{
    const QList<Row> rows = selectedRows();
    // Anything but exactly one selected row leaves the URL null and ends the command without a
    // dialog.
    const platform::URL url = rows.size() == 1 ? platform::URL::URLWithString(rows.first().URL) : platform::URL();
    if (url.isNull())
        return;
    auto* panel = new QFileDialog(window(), QString());
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setOption(QFileDialog::DontConfirmOverwrite);  // the run asks itself
    panel->selectFile(url.lastPathComponent());
    configureAccessory(m_saveAsAccessory, m_saveAsShowHiddenFiles);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(m_saveAsAccessory, grid->rowCount(), 0, 1, -1);
    connect(m_saveAsShowHiddenFiles, &QCheckBox::toggled, panel, [panel](bool on) {
        QVPreferences::setShowHiddenFiles(on);
        panel->setFilter(on ? panel->filter() | QDir::Hidden : panel->filter() & ~QDir::Hidden);
    });
    connect(panel, &QFileDialog::finished, this, [this, panel, rows](int result) {
        m_saveAsAccessory->setParent(this);
        m_saveAsAccessory->hide();
        const QStringList files = panel->selectedFiles();
        panel->deleteLater();
        // Folder mode 1 makes saveNextRow pass the chosen file URL on unchanged.
        if (result == QDialog::Accepted && !files.isEmpty())
            saveRowsToPathFolderMode(rows, platform::URL::fileURLWithPath(files.first()), 1);
    });
    panel->open();
}

// ---- The save run -----------------------------------------------------------------------

QSet<QString> QVResourcesTableView::schemesForRows(const QList<Row>& rows) const
{
    // Lower-casing makes "HTTP" and "http" count as one scheme, and a missing scheme counts as
    // "file". saveNextRow builds its folder names by the same rule, so the two must be changed
    // together, as must the "localhost" rule in hostsForRows.
    QSet<QString> schemes;
    for (const Row& row : rows) {
        const platform::URL url = platform::URL::URLWithString(row.URL);
        if (!url.isNull())
            schemes << (url.scheme().isEmpty() ? QStringLiteral("file") : url.scheme().toLower());
    }
    return schemes;
}

QSet<QString> QVResourcesTableView::hostsForRows(const QList<Row>& rows) const
{
    QSet<QString> hosts;
    for (const Row& row : rows) {
        const platform::URL url = platform::URL::URLWithString(row.URL);
        if (!url.isNull())
            hosts << (url.host().isEmpty() ? QStringLiteral("localhost") : url.host().toLower());
    }
    return hosts;
}

// Counts the leading folders shared by all rows, leaving out the last component, which names the
// file. Folders {a, b} and {a, c, d} agree at 0 and differ at 1, giving 1; a single row with {a,
// b} gives 2, so its file lands directly in the chosen folder. Rows without a URL do not take
// part.
int QVResourcesTableView::commonPathComponentsForRows(const QList<Row>& rows) const
{
    QList<QStringList> folders;
    for (const Row& row : rows) {
        const platform::URL url = platform::URL::URLWithString(row.URL);
        if (url.isNull())
            continue;
        QStringList components = QVResourceSavePath::pathComponents(url.percentEncodedPath());
        if (!components.isEmpty())
            components.removeLast();
        folders << components;
    }
    if (folders.isEmpty())
        return 0;
    int common = 0;
    // The loop ends at the latest when common reaches the size of the first list. That list is
    // also checked first in each pass, which keeps folders.first()[common] in range for the
    // others.
    for (;; ++common) {
        for (const QStringList& folder : folders)
            if (common >= folder.size() || folder[common] != folders.first()[common])
                return common;
    }
}

// Starts a run by resetting all of its state, so that no consent to replace files and no path
// layout carries over from the run before. With no rows nothing starts and saveRunEnded is not
// emitted.
void QVResourcesTableView::saveRowsToPathFolderMode(const QList<Row>& rows, const platform::URL& path, int folderMode)
{
    m_rowsToSave = rows;
    m_indexOfCurrentRowToSave = 0;
    m_saveProgressIndicator->setRange(0, int(rows.size()));
    m_saveProgressIndicator->setValue(0);
    m_savePath = path;
    m_saveFolderMode = folderMode;
    m_replaceExistingFile = m_alwaysReplaceExistingFile = false;
    m_includeSchemeInSavePath = m_includeHostInSavePath = false;
    m_commonComponentsInSavePath = 0;
    // Picks the shallowest layout that keeps differing sources apart. Rows from http and https get
    // scheme and host folders; one scheme with two hosts gets host folders. In both cases the
    // common count stays 0 and full paths are kept, while rows from one host lose their shared
    // leading folders.
    if (folderMode == 2) {
        if (schemesForRows(rows).size() > 1)
            m_includeSchemeInSavePath = m_includeHostInSavePath = true;
        else if (hostsForRows(rows).size() > 1)
            m_includeHostInSavePath = true;
        else
            m_commonComponentsInSavePath = commonPathComponentsForRows(rows);
    }
    if (m_saveAlert) {
        m_saveAlert->hide();
        m_saveAlert->deleteLater();
        m_saveAlert = nullptr;
    }
    if (!rows.isEmpty())
        saveNextRow();
}

void QVResourcesTableView::saveNextRow()
{
    // Reached after the last row, and also by a turn that was still queued when the run was
    // cancelled: rows are then empty and the index is 0, so the calls below find nothing to end
    // and emit no second signal.
    if (m_indexOfCurrentRowToSave >= m_rowsToSave.size()) {
        endProgressSheet();
        cancelSaveAlert();
        return;
    }
    const Row& row = m_rowsToSave[m_indexOfCurrentRowToSave];
    const platform::URL url = platform::URL::URLWithString(row.URL);
    // A row without a URL has nothing to save: it is passed over rather than left waiting.
    if (url.isNull()) {
        scheduleNextSave();
        return;
    }
    platform::URL target = m_savePath;
    if (m_saveFolderMode == 2) {
        QString folder = m_savePath.path();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        QStringList parts;
        if (m_includeSchemeInSavePath)
            parts << (url.scheme().isEmpty() ? QStringLiteral("file") : url.scheme().toLower());
        if (m_includeHostInSavePath)
            parts << (url.host().isEmpty() ? QStringLiteral("localhost") : url.host().toLower());
        // The path is handed over still percent-encoded, so an encoded slash within a name has not
        // yet turned into a separator. The last component is dropped because saveRowToPath adds
        // the file name.
        QStringList components = QVResourceSavePath::pathComponents(url.percentEncodedPath());
        if (!components.isEmpty())
            components.removeLast();
        // Components {"/", docs, v1} with a common count of 2 leave just v1. With a count of 0 the
        // root "/" is still passed over, as it names no folder.
        for (int i = m_commonComponentsInSavePath; i < components.size(); ++i)
            if (components[i] != QLatin1String("/"))
                parts << components[i];
        // One refused part stops this row before anything is created on disk; the run then waits
        // for the answer to the alert.
        for (const QString& part : parts) {
            const QString safe = QVResourceSavePath::safeComponent(part);
            if (safe.isNull()) {
                showRowAlert(QStringLiteral("Error Saving \"%1\"").arg(displayName(url)),
                             QStringLiteral("The name \"%1\" cannot be used as a folder name.").arg(part), nullptr,
                             QStringLiteral("Skip"), QStringLiteral("Cancel"));
                return;
            }
            folder += safe + QLatin1Char('/');
        }
        target = platform::URL::fileURLWithPathIsDirectory(folder, true);
    } else if (m_saveFolderMode != 1) {
        QVLogFunction(QVLogLevelInformation, "invalid folderMode %ld!", long(m_saveFolderMode));
        endProgressSheet();
        cancelSaveAlert();
        return;
    }
    if (saveRowToPath(row, target))
        scheduleNextSave();
}

// Returns true only once the file has been committed. On false the caller must not schedule
// anything: an alert is up and its handler decides how the run goes on. saveNextRow has already
// passed over rows with a null URL.
bool QVResourcesTableView::saveRowToPath(const Row& row, const platform::URL& path)
{
    const platform::URL url = platform::URL::URLWithString(row.URL);
    if (url.isNull())
        return false;
    const QString name = displayName(url);
    const QString informative = QStringLiteral("Saving \"%1\" to %2...").arg(name, path.path());
    // The sheet is reused from row to row, but each question closes it, so it is made anew when
    // the run resumes. The index counts from 0, hence the + 1: index 0 of 3 reads "Saving file 1
    // of 3...".
    if (m_saveAlert) {
        m_saveAlert->setInformativeText(informative);
        m_saveAlert->raise();
    } else {
        m_saveAlert = QVAlert::alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
            window(),
            QStringLiteral("Saving file %1 of %2...").arg(m_indexOfCurrentRowToSave + 1).arg(m_rowsToSave.size()),
            informative, QStringLiteral("Cancel"), QString(), QString(), false, nullptr, nullptr,
            [this](QVAlert&, int code) {
                // The progress bar belongs to the table and is taken back before the sheet goes
                // away.
                m_saveProgressIndicator->setParent(this);
                m_saveProgressIndicator->hide();
                if (code >= 0)
                    cancelSaveAlert();
            });
        m_saveAlert->setObjectName(QStringLiteral("saveProgressAlert"));
        m_saveProgressIndicator->show();
        m_saveAlert->setAccessoryView(m_saveProgressIndicator);
    }

    platform::Error cachedError;
    // The text is fetched whatever the status, because the same call supplies the error shown for
    // a failed row.
    const QString text = m_cache ? m_cache->cachedObjectForURL(url, &cachedError) : QString();
    // The status is the one copied when the rows were selected, not the cache's present state.
    if (row.status == QLatin1String("Error")) {
        // The default button goes on and says so; Cancel ends the run.
        showRowAlert(QStringLiteral("Error Saving \"%1\"").arg(name), QString(),
                     cachedError.isNull() ? nullptr : &cachedError, QStringLiteral("Skip"), QStringLiteral("Cancel"));
        return false;
    }
    // With no alternate button, this alert offers only to skip the row.
    if (row.status == QLatin1String("Retrieving")) {
        showRowAlert(QStringLiteral("Error Saving \"%1\"").arg(name),
                     QStringLiteral("\"%1\" is still being retrieved.").arg(name), nullptr, QStringLiteral("Skip"),
                     QString());
        return false;
    }
    // The encoding named in the text's XML declaration is used for writing, so that the bytes
    // agree with what the file says about itself; UTF-8 applies when it names none.
    const platform::StringEncoding encoding =
        QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(text, platform::UTF8StringEncoding);

    // The place: a folder URL receives the resource's own name, a file URL is the file itself.
    QString folder, file;
    if (path.hasDirectoryPath()) {
        const QString safeName = QVResourceSavePath::safeComponent(encodedLastComponent(url));
        if (safeName.isNull()) {
            showRowAlert(QStringLiteral("Error Saving \"%1\"").arg(name),
                         QStringLiteral("The name \"%1\" cannot be used as a file name.").arg(encodedLastComponent(url)),
                         nullptr, QStringLiteral("Skip"), QStringLiteral("Cancel"));
            return false;
        }
        // cleanPath drops the trailing slash, so "/out/" and the name doc.xml join to
        // "/out/doc.xml".
        folder = QDir::cleanPath(path.path());
        file = folder + QLatin1Char('/') + safeName;
    } else {
        file = QDir::cleanPath(path.path());
        folder = QFileInfo(file).absolutePath();
    }
    // The root is the place the user chose, or the parent folder if a file was chosen. It comes
    // from m_savePath rather than from path, which in mode 2 already contains parts of the URL.
    const QString root = m_savePath.hasDirectoryPath() ? QDir::cleanPath(m_savePath.path())
                                                       : QFileInfo(QDir::cleanPath(m_savePath.path())).absolutePath();

    if (!QDir().mkpath(folder)) {
        const platform::Error error = fileError(QStringLiteral("The folder could not be created."), folder);
        showRowAlert(QStringLiteral("Error Saving \"%1\"").arg(name),
                     QStringLiteral("Unable to create folder \"%1\" to save %2 to.").arg(folder, name), &error,
                     QStringLiteral("Skip"), QStringLiteral("Cancel"));
        return false;
    }
    // In mode 1 folder and root are the same path; the test matters in mode 2, where URL parts
    // extend the folder.
    if (!QVResourceSavePath::isInside(folder, root)) {
        showRowAlert(QStringLiteral("Error Saving \"%1\"").arg(name),
                     QStringLiteral("Unable to save %1 to %2").arg(name, folder), nullptr, QStringLiteral("Skip"),
                     QStringLiteral("Cancel"));
        return false;
    }

    const QFileInfo existing(file);
    // exists() follows links and is false for one whose target is gone, so links are tested for
    // separately.
    if (!m_replaceExistingFile && !m_alwaysReplaceExistingFile && (existing.exists() || existing.isSymLink())) {
        // Close the progress sheet before asking; the retry after the answer opens a new one.
        endProgressSheet();
        QVAlert::alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
            window(), QStringLiteral("\"%1\" already exists. Do you want to replace it?").arg(name),
            QStringLiteral("A file or folder with the same name already exists in the folder %1. Replacing it will "
                           "overwrite its current contents.")
                .arg(folder),
            QStringLiteral("Replace"), QStringLiteral("Cancel"), QStringLiteral("Replace All"), false, nullptr, nullptr,
            [this](QVAlert&, int code) { existingFileAlertDidEnd(code); });
        return false;
    }
    // Consent to "Replace" covers one file, so it is used up here; "Replace All" lasts until the
    // next run starts.
    m_replaceExistingFile = false;

    // A link in the file's place is replaced, never followed.
    if (existing.isSymLink())
        QFile::remove(file);
    QByteArray bytes;
    // QSaveFile writes to a temporary file and puts it in place on commit(). If encoding, opening,
    // writing or committing fails, a regular file already there keeps its old contents. Encoding
    // comes first, so unencodable text never opens the file.
    QSaveFile out(file);
    QString failure;
    if (!platform::encodeStrictly(text, encoding, &bytes))
        failure = QStringLiteral("The text cannot be written in its declared encoding.");
    else if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        failure = out.errorString();
    if (failure.isEmpty())
        return true;
    const platform::Error error = fileError(failure, file);
    showRowAlert(QStringLiteral("Error Saving \"%1\"").arg(name), QStringLiteral("Unable to save %1 to %2").arg(name, folder),
                 &error, QStringLiteral("Skip"), QStringLiteral("Cancel"));
    return false;
}

// Callers must return right after this without scheduling a row: the default button moves on to
// the next one and the alternate button ends the run, both through errorAlertDidEnd.
void QVResourcesTableView::showRowAlert(const QString& title, const QString& details, const platform::Error* error,
                                        const QString& defaultButton, const QString& alternateButton)
{
    endProgressSheet();
    QVAlert::alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
        window(), title, details, defaultButton, alternateButton, QString(), false, nullptr, error,
        [this](QVAlert&, int code) { errorAlertDidEnd(code); });
}

// Going through a zero timer instead of a direct call lets the sheet repaint and its Cancel button
// be handled between rows, and keeps a long run from nesting calls ever deeper.
void QVResourcesTableView::scheduleNextSave()
{
    ++m_indexOfCurrentRowToSave;
    m_saveProgressIndicator->setValue(m_indexOfCurrentRowToSave);
    QTimer::singleShot(0, this, [this] { saveNextRow(); });
}

// The index stays put, so the same row passes through all checks again, this time with a replace
// flag set.
void QVResourcesTableView::retryCurrentSave()
{
    QTimer::singleShot(0, this, [this] { saveNextRow(); });
}

void QVResourcesTableView::endProgressSheet()
{
    if (!m_saveAlert)
        return;
    QVAlert* alert = m_saveAlert;
    // Cleared before the alert is hidden, so that the run no longer counts it as its sheet; the
    // progress bar is then rescued from it before it is deleted.
    m_saveAlert = nullptr;
    m_saveProgressIndicator->hide();
    m_saveProgressIndicator->setParent(this);
    alert->hide();
    alert->deleteLater();  // its end handler never runs: the run ended it
}

// May be called when no run is active; it then emits nothing. The rows are cleared before the
// signal goes out, so a receiver sees isSaving() false and can start another run.
void QVResourcesTableView::cancelSaveAlert()
{
    const bool wasSaving = !m_rowsToSave.isEmpty();
    m_rowsToSave.clear();
    m_indexOfCurrentRowToSave = 0;
    m_savePath = platform::URL();
    endProgressSheet();
    if (wasSaving)
        emit saveRunEnded();
}

void QVResourcesTableView::errorAlertDidEnd(int returnCode)
{
    if (returnCode == QVAlert::DefaultReturn)
        scheduleNextSave();
    else if (returnCode == QVAlert::AlternateReturn)
        cancelSaveAlert();
}

// Any answer other than "Replace" or "Replace All" ends the whole run instead of skipping the one
// file.
void QVResourcesTableView::existingFileAlertDidEnd(int returnCode)
{
    if (returnCode == QVAlert::DefaultReturn) {
        m_replaceExistingFile = true;
        retryCurrentSave();
    } else if (returnCode == QVAlert::OtherReturn) {
        m_alwaysReplaceExistingFile = true;
        retryCurrentSave();
    } else {
        cancelSaveAlert();
    }
}
