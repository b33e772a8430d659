// The open documents of the application, kept in the order of their windows from front to
// back. Qt cannot ask the window system for the stacking order, so the list keeps its own:
// a document moves to the front when its window is activated or shown by the controller, and
// a document without a shown window stays behind every shown one.
//
// Also the shell side of the document architecture: the current document, untitled names,
// the save question on close and closing all.
//
// Main thread only.
#pragma once

#include "app/Shell/QVShellDocument.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QVShellDocumentList : public QObject {
public:
    using DocumentPointer = std::shared_ptr<QVShellDocument>;

    QVShellDocumentList();
    ~QVShellDocumentList() override;

    // Front to back.
    const std::vector<DocumentPointer>& documents() const { return m_documents; }
    bool isEmpty() const { return m_documents.empty(); }

    // Adds a document behind all others; watches its window (when it has one or gets one,
    // see `watchWindow`) for activation.
    void addDocument(const DocumentPointer& document);
    // Forgets the document (after it closed); runs the removal handler.
    void removeDocument(const QVShellDocument* document);
    void moveToFront(const QVShellDocument* document);
    // Watches the document's window for activation; call once the window exists.
    void watchWindow(const QVShellDocument* document);

    // The first document whose URL is equivalent to `url` (file URLs by path).
    DocumentPointer documentForURL(const platform::URL& url) const;
    DocumentPointer documentForWindow(const QWidget* window) const;
    // The document of the active window; none when the active window is no document's.
    DocumentPointer currentDocument() const;

    // "Untitled" when no untitled document is titled so, else "Untitled 2", "Untitled 3", ...:
    // the lowest number no open untitled document uses.
    QString nextUntitledDisplayName() const;

    // Closes `document`, first asking whether to save it when it has unsaved changes
    // ("Save" saves, "Don't Save" drops the changes, "Cancel" keeps it open). Answers whether
    // it closed.
    bool closeDocumentAskingToSave(const DocumentPointer& document);
    // Closes every document front to back with the same question; stops at the first one
    // the user keeps. Answers whether all closed.
    bool closeAllDocuments();

    // Called after a document left the list, with the list already updated.
    void setDocumentRemovedHandler(std::function<void(const QVShellDocument*)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<DocumentPointer>::iterator find(const QVShellDocument* document);

    std::vector<DocumentPointer> m_documents;
    std::function<void(const QVShellDocument*)> m_removed;
};
