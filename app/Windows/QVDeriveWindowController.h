// The derive window: the user collects XML files in a list and presses Derive; the schema
// converter infers one grammar from all of them and each schema document it writes opens as a
// new, unsaved document. One shared instance, made on first use.
//
// Documents are opened through a seam, `UntitledDocumentOpener`, which the application shell
// installs: it opens an untitled document whose text is `text`, titles its window `title`,
// marks it changed (closing asks to save) and shows it; it answers false with the reason in
// `error` when no document could be made.
//
// Main thread only; the conversion runs synchronously in derive().
#pragma once

#include "app/Window/QVAnimatedWindowController.h"
#include "platform/Error.h"
#include "platform/URL.h"

#include <functional>
#include <vector>

class QListView;
class QPushButton;
class QStringListModel;

class QVDeriveWindowController : public QVAnimatedWindowController {
    Q_OBJECT

public:
    using UntitledDocumentOpener =
        std::function<bool(const QString& text, const QString& title, platform::Error* error)>;

    QVDeriveWindowController();
    ~QVDeriveWindowController() override;

    // Made, given its view and shown on first use.
    static QVDeriveWindowController* sharedDeriveWindowController();
    static void setUntitledDocumentOpener(UntitledDocumentOpener opener);

    // Empties the list first when the window is hidden.
    void showWindow() override;
    void showDeriveView();

    std::vector<platform::URL> sourceURLs() const;
    void appendSourceURLs(const std::vector<platform::URL>& urls);
    void addSourceDocuments();
    void removeSelectedSourceDocuments();
    void derive();

    // The display name of one derived schema file.
    static QString titleForSchemaFilename(const QString& fileName, qsizetype schemaCount);

    QWidget* deriveView() const { return m_deriveView; }
    QPushButton* deriveButton() const { return m_deriveButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alert(const QString& details, const platform::Error* error);

    QWidget* m_deriveView = nullptr;
    QListView* m_sourceList = nullptr;
    QStringListModel* m_sourceDocuments = nullptr;
    QPushButton* m_deriveButton = nullptr;
    QPushButton* m_addSourceDocumentButton = nullptr;
    QPushButton* m_removeSourceDocumentButton = nullptr;
};
