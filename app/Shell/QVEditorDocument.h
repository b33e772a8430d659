// The editor's document (QVDocument, with its window through QVDocumentWindowJoin) as the
// shell's document, and the factory the launch gives the document controller. Documents are
// also kept in the document layer's list (QVDocumentList: untitled numbers, file watching)
// while they are open.
//
// The window asks the shell before it closes, so a close from the title bar or the window's
// Close command gets the same save question as a quit.
//
// Main thread only.
#pragma once

#include "app/Shell/QVDocumentFactory.h"

#include "app/Editor/QVTextView.h"
#include "platform/text/TextStorageObserver.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include <memory>

class QVDocument;
class QVDocumentWindowController;

class QVEditorDocument : public QObject, public QVShellDocument, public std::enable_shared_from_this<QVEditorDocument> {
public:
    explicit QVEditorDocument(std::shared_ptr<QVDocument> document);
    ~QVEditorDocument() override;

    QVDocument& document() const { return *m_document; }
    // The window's controller; null before makeWindowControllers and after the window closed.
    QVDocumentWindowController* windowController() const;

    platform::URL fileURL() const override;
    QString fileType() const override;
    bool isDocumentEdited() const override;
    bool hasGeneratedContent() const override;
    void setHasGeneratedContent(bool generated) override;
    QString XMLText() const override;

    QWidget* window() const override;
    void makeWindowControllers() override;
    void showWindows() override;
    QString windowTitle() const override;
    void setWindowTitle(const QString& title) override;
    platform::Rect windowFrame() const override;
    void setWindowFrame(const platform::Rect& frame, bool display) override;

    void applyDocumentSettings(const QVPreferences::DocumentState& state) override;
    void applyWindowState(const QVPreferences::DocumentState& state, bool display) override;
    void setWebPreviewIsVisible(bool visible) override;

    bool saveForClose() override;
    void close() override;
    bool setTextBeforeWindows(const QString& text) override;
    void markEdited() override;
    // XSLT commands (QVEditorDocumentTransform.cpp).
    void setXMLText(const QString& text) override;

    // Services of the document controller (QVEditorDocumentServices.cpp).
    void takeTemplateText(const QString& text, const QString& displayName) override;
    void gotoLineColumn(qint64 line, qint64 column) override;
    void displayTemporaryMessage(const QString& message) override;
    void gotoSpecificationForNodeAtXPath(const QString& path) override;
    void dumpRangesForDebugging(int kind, bool descriptions) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hears the text storage of the window's view (while the view lives).
    class TextChangeRelay : public platform::TextStorageObserver {
    public:
        TextChangeRelay(QVTextView* view, std::function<void()> changed);
        ~TextChangeRelay() override;
        void textStorageDidReplaceCharacters(platform::TextStorage&, const platform::TextStorageReplacement&) override;

    private:
        QPointer<QVTextView> m_view;
        std::function<void()> m_changed;
    };

    std::shared_ptr<QVDocument> m_document;
    bool m_closing = false;
    std::unique_ptr<TextChangeRelay> m_textChanges;
};

class QVEditorDocumentFactory : public QVDocumentFactory {
public:
    std::shared_ptr<QVShellDocument> makeDocumentWithContentsOfURL(const platform::URL& url, const QString& type,
                                                                   platform::Error* error) override;
    // The document layer numbers untitled documents itself, by the same rule as the shell.
    std::shared_ptr<QVShellDocument> makeUntitledDocument(const QString& type, const QString& displayName,
                                                          platform::Error* error) override;
};
