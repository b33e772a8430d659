// What the resource cache's delegate answers from: a snapshot of the text of every open
// document and the list of URLs being reverted, kept under a mutex so that markup and loading
// threads can read them while the main thread edits.
//
// The document controller owns one, updates it on the main thread when a document opens, is
// edited, moves to another file or closes (`setTextOfDocument`, `removeDocument`), and forwards
// the revert announcements. The texts are immutable snapshots (QString copies share their
// data): a reader never sees a half-made edit and never touches a document object.
//
// Threads: every operation may be called from any thread; none waits for another thread.
#pragma once

#include "QVServices/QVSURLCacheDelegate.h"

#include <QList>
#include <mutex>
#include <vector>

class QVSDocumentTextSnapshots : public QVSURLCacheDelegate {
public:
    // Records the current text of `document` (an identity only, never dereferenced) and the
    // file URL it is stored at (null for an untitled document). Documents are searched in the
    // order they were first recorded.
    void setTextOfDocument(const void* document, const platform::URL& fileURL, const QString& text);
    void removeDocument(const void* document);

    // The text of the first recorded document whose file URL is equivalent to `url`
    // (NSURLExtensions::isEquivalentTo), with UTF-8 as its encoding and `addToCache` false
    // (the cache must not keep a text that is still being edited). A null string while `url`
    // is being reverted, or when no document has that URL.
    QString contentsOfURLEncodingAddToCache(const platform::URL& url, platform::StringEncoding* encoding,
                                            bool* addToCache) override;

    // Each `will` adds the URL to the reverting list and each `did` removes one equivalent
    // entry again, so nested reverts pair up. A null URL is ignored.
    void willRevertDocumentWithURL(const platform::URL& url) override;
    void didRevertDocumentWithURL(const platform::URL& url) override;

private:
    struct Snapshot {
        const void* document;
        platform::URL fileURL;
        QString text;
    };

    std::mutex m_mutex;  // guards m_documents and m_reverting
    std::vector<Snapshot> m_documents;
    QList<platform::URL> m_reverting;
};
