/*
 * Keeps the open documents in one vector and links them to a file watcher. Documents are added and
 * removed by pointer, and untitled numbers are worked out afresh from the list on each request, so
 * no counter has to be kept in step. A change reported by the watcher comes back through
 * fileChanged, which passes it on as a signal of the documents concerned.
 */
#include "app/Document/QVDocumentList.h"

#include "app/Document/QVDocument.h"

#include <algorithm>
#include <set>

QVDocumentList& QVDocumentList::sharedDocumentList()
{
    static QVDocumentList* list = new QVDocumentList;  // outlives exit: documents may close late
    return *list;
}

QVDocumentList::QVDocumentList() : m_watcher([this](const QString& path) { fileChanged(path); }) {}

void QVDocumentList::addDocument(const std::shared_ptr<QVDocument>& document)
{
    // Null and a document already listed are ignored, so each appears once and one removal is
    // enough.
    if (document && std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
        m_documents.push_back(document);
}

void QVDocumentList::removeDocument(const QVDocument* document)
{
    std::erase_if(m_documents, [&](const auto& d) { return d.get() == document; });
}

std::shared_ptr<QVDocument> QVDocumentList::documentForURL(const platform::URL& url) const
{
    for (const auto& document : m_documents)
        if (document->isLocatedByURLWithCache(url, false))
            return document;
    return nullptr;
}

int QVDocumentList::nextUntitledNumber() const
{
    // A document with a URL does not hold its number back, even if one is still set on it.
    std::set<int> used;
    for (const auto& document : m_documents)
        if (document->fileURL().isNull() && document->untitledNumber() > 0)
            used.insert(document->untitledNumber());
    // With 1 and 3 in use this stops at 2; with none in use it stays 1.
    int number = 1;
    while (used.count(number))
        ++number;
    return number;
}

QString QVDocumentList::untitledName(int number)
{
    return number <= 1 ? QStringLiteral("Untitled") : QStringLiteral("Untitled %1").arg(number);
}

std::shared_ptr<QVDocument> QVDocumentList::makeUntitledDocumentOfType(const QString& type)
{
    auto document = std::make_shared<QVDocument>();
    document->setFileType(type);
    document->setUntitledNumber(nextUntitledNumber());
    document->setFileContents(QString(""));
    addDocument(document);
    return document;
}

void QVDocumentList::watchPath(const QString& path)
{
    m_watcher.watchPath(path);
}

void QVDocumentList::stopWatchingPath(const QString& path)
{
    m_watcher.stopWatchingPath(path);
}

void QVDocumentList::fileChanged(const QString& path)
{
    // A copy: a handler may close a document.
    const auto documents = m_documents;
    // The copied shared pointers also keep each document alive until the loop ends. Paths are
    // compared exactly, and several documents on one file each get the signal.
    for (const auto& document : documents)
        if (document->fileURL().isFileURL() && document->fileURL().path() == path)
            emit document->fileChangedOnDisk();
}
