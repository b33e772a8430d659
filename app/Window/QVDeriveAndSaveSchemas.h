// One derive-and-save run of a document window: derive the schemas of the text, ask where to
// save them (a save panel sheet), derive again under the chosen main file name, then write
// each schema file atomically in the encoding its declaration names, asking before a file
// other than the main one is replaced ("Replace" or "Cancel", Return answering Cancel). When
// every file was written the delegate is told the main schema's URL.
//
// The run owns itself: made by `deriveAndSaveXMLSchemasForXMLSuggestedMainSchemaURLWindowDelegate`
// and deleted when it finishes (a failure alert, a cancelled panel, a declined replacement,
// or the last file). Files already written stay when a later step fails.
//
// Derived file names come from the converter (namespace prefixes): a name with a path
// separator, NUL or a "." or ".." component, or one whose path leaves the chosen folder, is
// refused with the "no suitable URL" alert instead of being written; a symbolic link in a
// file's place is replaced, never followed.
//
// Main thread only; the converter runs synchronously.
#pragma once

#include "platform/Error.h"
#include "platform/StringEncoding.h"
#include "platform/URL.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

class QVDeriveAndSaveSchemasDelegate {
public:
    virtual ~QVDeriveAndSaveSchemasDelegate() = default;
    virtual void didSaveDerivedSchemasWithMainSchemaURL(const platform::URL& url) = 0;
};

class QVDeriveAndSaveSchemas : public QObject {
    Q_OBJECT

public:
    // Shows the save panel on `window` in `directory` (may be empty) with `fileName`; `done`
    // gets the chosen path, or none for Cancel. Tests install their own answer.
    using SavePanelRunner = std::function<void(QWidget* window, const QString& directory, const QString& fileName,
                                               std::function<void(std::optional<QString> path)> done)>;
    static void setSavePanelRunner(SavePanelRunner runner);

    // Makes a run and starts it; answers it (it deletes itself when it finishes).
    static QVDeriveAndSaveSchemas* deriveAndSaveXMLSchemasForXMLSuggestedMainSchemaURLWindowDelegate(
        const QString& XML, const platform::URL& suggestedMainSchemaURL, QWidget* window,
        QVDeriveAndSaveSchemasDelegate* delegate, const QString& windowTitle);

    QVDeriveAndSaveSchemas(const QString& XML, const platform::URL& suggestedMainSchemaURL, QWidget* window,
                           QVDeriveAndSaveSchemasDelegate* delegate, const QString& windowTitle);
    ~QVDeriveAndSaveSchemas() override;

    bool derive();
    void start();
    void finish();
    void savePanelDidEnd(const std::optional<QString>& path);
    void nextSchema();
    bool saveCurrentSchema();
    void confirmReplaceDerivedSchemaAlertDidEnd(int returnCode);

    // Writes `text` to `path` in `encoding` through a temporary file renamed over the old one:
    // a character the encoding cannot hold, or a failed write, leaves the old file as it was
    // (false, with the reason). A symbolic link at `path` is replaced by the file, not followed.
    static bool writeTextAtomically(const QString& text, const QString& path, platform::StringEncoding encoding,
                                    QString* reason);
    // Whether a derived file name may be written into a folder (see the banner).
    static bool isSafeSchemaFileName(const QString& fileName);

    const QMap<QString, QString>& schemas() const { return m_schemas; }
    QString mainSchemaFilename() const { return m_mainSchemaFilename; }

private:
    QString m_XML;
    QMap<QString, QString> m_schemas;
    QString m_mainSchemaFilename;
    platform::URL m_suggestedMainSchemaURL;
    platform::URL m_mainSchemaURL;
    QStringList m_pendingFilenames;
    QPointer<QWidget> m_window;
    QString m_windowTitle;
    QString m_currentSchemaText;
    platform::StringEncoding m_currentSchemaEncoding = platform::UTF8StringEncoding;
    platform::URL m_currentSchemaURL;
    QVDeriveAndSaveSchemasDelegate* m_delegate;
    bool m_finished = false;
};
