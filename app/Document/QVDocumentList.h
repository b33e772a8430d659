// The open documents of the process: the list itself, their untitled names and the one file
// watcher that follows their files.
//
// Untitled names: a new untitled document takes the lowest number that no open document
// holds ("Untitled" is 1, then "Untitled 2", "Untitled 3"...), so a closed one's number is
// given again.
//
// Threads: the main thread only (the watcher reports there).
#pragma once

#include "platform/FileWatcher.h"
#include "platform/URL.h"

#include <QString>

#include <memory>
#include <vector>

class QVDocument;

class QVDocumentList {
public:
    // Made on first use; lives for the process.
    static QVDocumentList& sharedDocumentList();

    QVDocumentList();
    QVDocumentList(const QVDocumentList&) = delete;
    QVDocumentList& operator=(const QVDocumentList&) = delete;

    const std::vector<std::shared_ptr<QVDocument>>& documents() const { return m_documents; }
    void addDocument(const std::shared_ptr<QVDocument>& document);
    void removeDocument(const QVDocument* document);
    // The open document located by `url`, or null.
    std::shared_ptr<QVDocument> documentForURL(const platform::URL& url) const;

    // The lowest untitled number no open document holds.
    int nextUntitledNumber() const;
    // "Untitled" for 1, "Untitled n" for n.
    static QString untitledName(int number);
    // A new empty document of `type` with the next untitled number, added to the list.
    std::shared_ptr<QVDocument> makeUntitledDocumentOfType(const QString& type);

    // The file watcher: a change of a watched path tells the documents with that file.
    void watchPath(const QString& path);
    void stopWatchingPath(const QString& path);

private:
    void fileChanged(const QString& path);

    std::vector<std::shared_ptr<QVDocument>> m_documents;
    platform::FileWatcher m_watcher;
};
