/*
 * Each close function moves the reference it is given into a task for one shared serial queue and
 * resets it there, so the destructors run on the queue's thread when that reference is the last.
 * Null handles return before anything is queued. Because the tasks run in order, waitUntilClosed
 * can wait for earlier ones with an empty task.
 */
#include "QVXML/Markup/QVDocumentCloser.h"

#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/SerialQueue.h"

namespace {

platform::SerialQueue& closingQueue()
{
    static platform::SerialQueue queue;
    return queue;
}

}  // namespace

void QVDocumentCloser::closeMarkup(std::unique_ptr<QVXML> markup)
{
    if (!markup)
        return;
    // std::function needs a copyable callable: the object goes as a shared pointer, moved so
    // that the worker drops the only reference.
    std::shared_ptr<QVXML> handed(std::move(markup));
    // The lambda is mutable because reset changes the captured pointer; it ties the freeing to the
    // task's run, not to the later destruction of the callable.
    releaseOnWorker([handed = std::move(handed)]() mutable { handed.reset(); });
}

void QVDocumentCloser::closeMarkup(std::shared_ptr<QVXML> markup)
{
    if (!markup)
        return;
    releaseOnWorker([handed = std::move(markup)]() mutable { handed.reset(); });
}

void QVDocumentCloser::closeParser(std::unique_ptr<QVParser> parser)
{
    if (!parser)
        return;
    std::shared_ptr<QVParser> handed(std::move(parser));
    releaseOnWorker([handed = std::move(handed)]() mutable { handed.reset(); });
}

void QVDocumentCloser::closeDocument(QVXMLRef<QVXMLDocument> document)
{
    if (!document)
        return;
    releaseOnWorker([handed = std::move(document)]() mutable { handed.reset(); });
}

void QVDocumentCloser::closeTree(platform::libxml::OwnedTree tree)
{
    if (!tree)
        return;
    // The deleter must go along: a plain delete would not free a libxml2 tree.
    std::shared_ptr<xmlDoc> handed(tree.release(), platform::libxml::TreeFree());
    releaseOnWorker([handed = std::move(handed)]() mutable { handed.reset(); });
}

void QVDocumentCloser::closeObject(std::shared_ptr<void> object)
{
    if (!object)
        return;
    releaseOnWorker([handed = std::move(object)]() mutable { handed.reset(); });
}

void QVDocumentCloser::closeNode(QVXMLRef<QVXMLNode> node)
{
    if (!node)
        return;
    releaseOnWorker([handed = std::move(node)]() mutable { handed.reset(); });
}

void QVDocumentCloser::waitUntilClosed()
{
    // The empty task runs after those queued earlier, so its return means they have finished.
    closingQueue().sync([] {});
}

void QVDocumentCloser::releaseOnWorker(std::function<void()> release)
{
    closingQueue().async(std::move(release));
}
