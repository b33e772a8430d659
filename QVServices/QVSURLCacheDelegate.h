// The resource cache's delegate: the application's document controller, which knows the live
// text of the documents open in the editor. The cache asks it first on every lookup, so that a
// document that refers to another open document sees that document's current, unsaved text.
//
// Thread contract: `contentsOfURLEncodingAddToCache` is called on any thread (markup and
// loading threads included) and without the cache's lock. It must answer from thread-safe
// state of its own (QVSDocumentTextSnapshots) and must never wait for the main thread.
#pragma once

#include "platform/StringEncoding.h"
#include "platform/URL.h"

#include <QString>

class QVSURLCacheDelegate {
public:
    virtual ~QVSURLCacheDelegate() = default;

    // The text of the open document at `url`, or a null string when none is open (or while it
    // is being reverted). Writes the text's encoding to `encoding`, and to `addToCache` whether
    // the cache should keep the text (the caller presets it to false). Either pointer may be null.
    virtual QString contentsOfURLEncodingAddToCache(const platform::URL& url, platform::StringEncoding* encoding,
                                                    bool* addToCache) = 0;

    // Sent by the document editor around the revert of the document at `url` (not by the cache).
    virtual void willRevertDocumentWithURL(const platform::URL& url) = 0;
    virtual void didRevertDocumentWithURL(const platform::URL& url) = 0;
};
