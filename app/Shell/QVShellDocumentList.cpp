/*
 * Keeps shared pointers to the open documents in front-to-back order and updates that order from
 * window activation events, which it receives as an event filter on the watched windows. Lookups
 * walk the list from the front, so the frontmost match wins. Closing goes through one routine that
 * asks, saves, closes and then removes the entry, and closing everything repeats it over a copy.
 * The list holds no null and no duplicate.
 */
#include "app/Shell/QVShellDocumentList.h"

#include "QVServices/NSURLExtensions.h"
#include "app/Shell/QVShellAlert.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

QVShellDocumentList::QVShellDocumentList() = default;
QVShellDocumentList::~QVShellDocumentList() = default;

std::vector<QVShellDocumentList::DocumentPointer>::iterator QVShellDocumentList::find(const QVShellDocument* document)
{
    return std::find_if(m_documents.begin(), m_documents.end(),
                        [document](const DocumentPointer& d) { return d.get() == document; });
}

void QVShellDocumentList::addDocument(const DocumentPointer& document)
{
    if (!document || find(document.get()) != m_documents.end())
        return;
    m_documents.push_back(document);
    watchWindow(document.get());
}

void QVShellDocumentList::watchWindow(const QVShellDocument* document)
{
    if (QWidget* window = document ? document->window() : nullptr) {
        // Removing first means repeated calls for the same window leave a single filter.
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

void QVShellDocumentList::removeDocument(const QVShellDocument* document)
{
    const auto it = find(document);
    if (it == m_documents.end())
        return;
    const DocumentPointer keep = *it;  // alive until the handler ran
    if (QWidget* window = keep->window())
        window->removeEventFilter(this);
    m_documents.erase(it);
    if (m_removed)
        m_removed(keep.get());
}

void QVShellDocumentList::moveToFront(const QVShellDocument* document)
{
    const auto it = find(document);
    // Rotating shifts the documents in front back by one and keeps their order: A, B, C with C
    // moved gives C, A, B.
    if (it != m_documents.end())
        std::rotate(m_documents.begin(), it, it + 1);
}

QVShellDocumentList::DocumentPointer QVShellDocumentList::documentForURL(const platform::URL& url) const
{
    if (url.isNull())
        return nullptr;
    for (const DocumentPointer& document : m_documents) {
        const platform::URL documentURL = document->fileURL();
        if (!documentURL.isNull() && NSURLExtensions::isEquivalentTo(documentURL, url))
            return document;
    }
    return nullptr;
}

QVShellDocumentList::DocumentPointer QVShellDocumentList::documentForWindow(const QWidget* window) const
{
    if (!window)
        return nullptr;
    for (const DocumentPointer& document : m_documents) {
        if (document->window() == window)
            return document;
    }
    return nullptr;
}

QVShellDocumentList::DocumentPointer QVShellDocumentList::currentDocument() const
{
    return documentForWindow(QApplication::activeWindow());
}

QString QVShellDocumentList::nextUntitledDisplayName() const
{
    const QString base = QStringLiteral("Untitled");
    // Titles of documents that have a URL do not block a name. With "Untitled" and "Untitled 3"
    // open, the result is "Untitled 2".
    auto used = [this](const QString& name) {
        return std::any_of(m_documents.begin(), m_documents.end(), [&name](const DocumentPointer& d) {
            return d->fileURL().isNull() && d->windowTitle() == name;
        });
    };
    if (!used(base))
        return base;
    for (int number = 2;; ++number) {
        const QString name = base + QLatin1Char(' ') + QString::number(number);
        if (!used(name))
            return name;
    }
}

bool QVShellDocumentList::closeDocumentAskingToSave(const DocumentPointer& document)
{
    if (!document)
        return true;
    if (document->isDocumentEdited()) {
        const int answer =
            QVShellAlert::ask(QStringLiteral("Do you want to save the changes made to the document \u201c%1\u201d?")
                                  .arg(document->windowTitle()),
                              QStringLiteral("Your changes will be lost if you don\u2019t save them."),
                              QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don\u2019t Save"));
        // Cancel keeps the document open. Don't Save answers -1 and falls through to the close;
        // Save answers 1 and goes on only if saveForClose succeeded, so a cancelled save panel
        // keeps the document open too.
        if (answer == 0)
            return false;
        if (answer == 1 && !document->saveForClose())
            return false;
    }
    document->close();
    // Does nothing if closing has already led to the removal, because an unknown document is
    // ignored.
    removeDocument(document.get());
    return true;
}

bool QVShellDocumentList::closeAllDocuments()
{
    // A copy: closing edits the list.
    const std::vector<DocumentPointer> documents = m_documents;
    for (const DocumentPointer& document : documents) {
        // Documents closed before the refusal stay closed.
        if (!closeDocumentAskingToSave(document))
            return false;
    }
    return true;
}

void QVShellDocumentList::setDocumentRemovedHandler(std::function<void(const QVShellDocument*)> handler)
{
    m_removed = std::move(handler);
}

bool QVShellDocumentList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Only the order changes here; the event still goes on to the window, since the base
        // filter answers false.
        if (const DocumentPointer document = documentForWindow(qobject_cast<QWidget*>(watched)))
            moveToFront(document.get());
    }
    return QObject::eventFilter(watched, event);
}
