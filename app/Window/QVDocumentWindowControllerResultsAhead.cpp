// QVDocumentWindowController: installing a markup result with what the markup thread prepared
// for it, so that the main thread does no work proportional to the document on a reply.
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVNodeXPathCache.h"

#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"

void QVDocumentWindowController::installMarkupResultWithNodePositions(const std::shared_ptr<QVXML>& xml,
                                                                      std::shared_ptr<QVNodeXPathCache> positions)
{
    m_nodePositionsAhead = std::move(positions);
    m_nodePositionsAheadDocument = xml && m_nodePositionsAhead ? xml->document().get() : nullptr;
    installMarkupResult(xml);
    // Positions the install did not take (the tree was not shown) are freed off this thread.
    m_nodePositionsAheadDocument = nullptr;
    QVDocumentCloser::closeObject(std::exchange(m_nodePositionsAhead, nullptr));
}

QVNodeXPathCache QVDocumentWindowController::takeNodePositionsAhead(const QVXMLRef<QVXMLDocument>& document)
{
    if (!m_nodePositionsAhead || !document || document.get() != m_nodePositionsAheadDocument)
        return {};
    m_nodePositionsAheadDocument = nullptr;
    return std::exchange(*m_nodePositionsAhead, {});
}
