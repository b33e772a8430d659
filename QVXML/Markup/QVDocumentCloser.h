// Closing a document without stalling the user: what a closed document leaves (its model,
// platform tree and marked-up text: about half a second of freeing for 20 MB) is freed on a
// worker thread of its own, one closed document after another, in the order they came.
//
// Contract: whoever closes hands over its references and reads none of the document's nodes
// afterwards (a document and its nodes are used by one thread at a time, see the model and
// the platform tree). References held elsewhere stay valid: their holders free the objects
// when they drop them, as they always would; the worker only drops the references it was
// handed. The document's marked-up text may still be shown by a view that holds it (its
// values keep their nodes only weakly).
//
// Threads: every function may be called on any thread; handing over costs a queued call.
// The worker runs as long as the process; at exit it finishes what it was handed.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/LibXMLForward.h"

#include <functional>
#include <memory>

class QVXML;
class QVParser;
class QVXMLDocument;
class QVXMLNode;

class QVDocumentCloser {
public:
    static void closeMarkup(std::unique_ptr<QVXML> markup);
    // A shared markup result: freed on the worker when the caller's reference was the last.
    static void closeMarkup(std::shared_ptr<QVXML> markup);
    static void closeParser(std::unique_ptr<QVParser> parser);
    static void closeDocument(QVXMLRef<QVXMLDocument> document);
    // A libxml2 tree nothing else refers to (a validation's instance, read only for it).
    static void closeTree(platform::libxml::OwnedTree tree);
    // A node of a replaced tree held past the tree's closing (the last reference may hold up
    // a whole subtree): dropped on the worker, after what was handed over before it.
    static void closeNode(QVXMLRef<QVXMLNode> node);
    // Returns once everything handed over before the call is freed (tests, measurements).
    static void waitUntilClosed();

    // Any large object only the caller still holds (a window's caches of a replaced tree).
    static void closeObject(std::shared_ptr<void> object);

private:
    // Runs `release` (which drops the references it holds) on the worker.
    static void releaseOnWorker(std::function<void()> release);
};
