/*
 * Answers requests for a URL's contents from the latest recorded text of an open document. Records
 * are found by document pointer when updated or removed, and by URL equivalence when read. A
 * separate list of URLs being reverted is consulted first and hides matching documents. One mutex
 * covers both lists.
 */
#include "QVServices/QVSDocumentTextSnapshots.h"

#include "QVServices/NSURLExtensions.h"

#include <algorithm>

void QVSDocumentTextSnapshots::setTextOfDocument(const void* document, const platform::URL& fileURL,
                                                 const QString& contents)
{
    // An open document always has a text, if only an empty one: a null text would read as
    // "no such document".
    const QString text = contents.isNull() ? QStringLiteral("") : contents;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Updating in place keeps the record's position, which decides the answer when two documents
    // have equivalent URLs.
    for (Snapshot& s : m_documents) {
        if (s.document == document) {
            s.fileURL = fileURL;
            s.text = text;
            return;
        }
    }
    m_documents.push_back({document, fileURL, text});
}

void QVSDocumentTextSnapshots::removeDocument(const void* document)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_documents, [document](const Snapshot& s) { return s.document == document; });
}

QString QVSDocumentTextSnapshots::contentsOfURLEncodingAddToCache(const platform::URL& url,
                                                                  platform::StringEncoding* encoding,
                                                                  bool* addToCache)
{
    if (url.isNull())
        return QString();
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto equivalent = [&url](const platform::URL& other) {
        // Untitled documents have a null URL and must drop out before the comparison.
        return !other.isNull() && NSURLExtensions::isEquivalentTo(other, url);
    };
    // Checked before the documents, so that during a revert the caller is not handed the edited
    // text that is about to be discarded.
    if (std::any_of(m_reverting.begin(), m_reverting.end(), equivalent))
        return QString();
    for (const Snapshot& s : m_documents) {
        if (equivalent(s.fileURL)) {
            if (encoding)
                *encoding = platform::UTF8StringEncoding;
            if (addToCache)
                *addToCache = false;
            return s.text;
        }
    }
    return QString();
}

void QVSDocumentTextSnapshots::willRevertDocumentWithURL(const platform::URL& url)
{
    if (url.isNull())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reverting.append(url);
}

void QVSDocumentTextSnapshots::didRevertDocumentWithURL(const platform::URL& url)
{
    if (url.isNull())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find_if(m_reverting.begin(), m_reverting.end(), [&url](const platform::URL& other) {
        return NSURLExtensions::isEquivalentTo(other, url);
    });
    // Only one entry goes: after two announcements for a URL, the first completion still leaves it
    // hidden.
    if (it != m_reverting.end())
        m_reverting.erase(it);
}
