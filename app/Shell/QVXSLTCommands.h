// The XSLT commands of the document controller: XML files or open documents transformed by the
// current document, or the current document transformed by stylesheet files or open
// documents. Each batch runs on the main thread behind a progress panel; every item goes to
// the registry's default transformer, its results into a generated document titled
// "[<XML name> transformed using <stylesheet name>]", its outcome to a message in every window
// and, on failure, to an alert; one failing item never stops the others. Each pairing becomes
// a recent transformation of the application's Transform menu (and of the fixed document's
// window menu, when it has one).
//
// Names: a file's is the last component of its path, a document's its window title.
//
// Main thread only.
#pragma once

#include "app/Shell/QVDocumentController.h"
#include "app/Shell/QVTransformMenuController.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;

class QVXSLTCommands : public QObject {
    Q_OBJECT

public:
    using DocumentPointer = QVDocumentController::DocumentPointer;
    using Documents = std::vector<DocumentPointer>;

    explicit QVXSLTCommands(QVDocumentController* controller, QObject* parent = nullptr);
    ~QVXSLTCommands() override;

    // The application's Transform menu: made over `menu` (from its first item, with keys),
    // restored from the preferences, and the only one that stores the recent list.
    QVTransformMenuController* installApplicationTransformMenu(QMenu* menu);
    QVTransformMenuController* applicationTransformMenuController() const { return m_menuController; }
    // Each document window's toolbar gets a Transform pop-up that runs these commands
    // (QVTransformMenuToolbarItem::addToWindow), and the pop-up of the document a
    // transformation fixes takes its recent item.
    void installWindowTransformPopUps();
    // The Transform menu of a document's window, if it has one (none by default).
    void setWindowMenuControllerLookup(std::function<QVTransformMenuController*(const QVShellDocument*)> lookup)
    {
        m_windowMenu = std::move(lookup);
    }

    // ---- Commands (sender: an item of a Transform menu, or null) ----------------------
    void performAction(const QString& action, QAction* sender);
    void qvTransformAnXMLFileUsingCurrentDocument(QAction* sender);
    void qvTransformCurrentDocumentUsingAnXSLFile(QAction* sender);
    void qvTransformAnXMLDocumentUsingCurrentDocument(QAction* sender);
    void qvTransformCurrentDocumentUsingAnXSLDocument(QAction* sender);
    // The four commands need a current document.
    bool validateAction(const QString& action) const;

    // ---- Batches: each answers the results document of the last item, or none ---------
    DocumentPointer transformXMLFilesUsingXSLDocument(const QList<platform::URL>& files, const DocumentPointer& xsl);
    DocumentPointer transformXMLDocumentUsingXSLFiles(const DocumentPointer& xml, const QList<platform::URL>& files);
    DocumentPointer transformXMLDocumentsUsingXSLDocument(const Documents& documents, const DocumentPointer& xsl);
    DocumentPointer transformXMLDocumentUsingXSLDocuments(const DocumentPointer& xml, const Documents& stylesheets);

    // One transformation through the default transformer, logged.
    bool transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(const QString& XMLText, const QString& XMLName,
                                                               const QString& XSLText, const QString& XSLName,
                                                               QString* results, platform::Error* error);

    // Whether `text` parses (with XInclude) without error; the error otherwise.
    static bool textIsValid(const QString& text, platform::Error* error);
    enum class CurrentRole { Document, Stylesheet };
    bool currentDocumentIsValid(const DocumentPointer& current, CurrentRole role);

    void addTransformationMenuItemWithTitleActionRepresentedObject(const QString& title, const QString& action,
                                                                   const QVariant& object);
    // A document closed: its recent items leave the application's menu and every window's.
    void removeDocument(const QVShellDocument* document);

    // The panel while a batch runs (null otherwise); for tests.
    QDialog* transformingPanel() const { return m_panel; }
    // Called before each item with the panel's counter text; for tests.
    void setProgressObserver(std::function<void(const QString& counter, const QString& name)> observer)
    {
        m_progressObserver = std::move(observer);
    }

private:
    enum class Kind { XMLFiles, XSLFiles, XMLDocuments, XSLDocuments };
    struct Item {
        QString name;
        // Reads the varying side's text; false (the failure already shown) when it cannot.
        std::function<bool(QString* text)> read;
        QVariant represented;
        QString recentDetail;  // full path or document name for the recent title
        QString base;          // what the engine resolves relative references against
    };

    DocumentPointer runBatch(Kind kind, const QList<Item>& items, const DocumentPointer& fixed);
    // One item: steps b to g. Answers the results document (or none).
    DocumentPointer transformItem(Kind kind, const Item& item, const QString& fixedText, const QString& fixedName,
                                  const QString& fixedBase, const DocumentPointer& fixed, bool* gaveResults);
    // A document's file URL when it has one (its relative imports and document() calls
    // resolve there), else its name.
    static QString baseOfDocument(const QVShellDocument& document);
    void showPanel(int count);
    void closePanel();
    void displayTemporaryMessageInAllDocumentWindows(const QString& message);
    static QString nameOfDocument(const QVShellDocument& document);
    QList<Item> fileItems(const QList<platform::URL>& files, bool stylesheets) const;
    QList<Item> documentItems(const Documents& documents) const;

    QPointer<QVDocumentController> m_controller;
    QPointer<QVTransformMenuController> m_menuController;
    std::function<QVTransformMenuController*(const QVShellDocument*)> m_windowMenu;
    std::function<void(const QString&, const QString&)> m_progressObserver;
    QPointer<QDialog> m_panel;
    QProgressBar* m_progress = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_name = nullptr;
};
