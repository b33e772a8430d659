// The real editor behind a shell test's controller: editor documents with their windows, the
// markup on the test's own thread unless a test wants the background one, and every window
// closed again at the end (before the fixture's own tear-down).
#pragma once

#include "QVXML/QVXMLConstants.h"
#include "app/Document/QVDocument.h"
#include "app/Shell/QVDocumentController.h"
#include "app/Shell/QVDocumentWindowJoin.h"
#include "app/Shell/QVEditorDocument.h"

#include <memory>
#include <vector>

namespace QuorvelTest {

inline std::unique_ptr<QVDocumentController> makeEditorController(bool synchronousMarkup = true)
{
    QVXMLConstants::initializeConstants();
    if (synchronousMarkup)
        QVDocument::setAsynchronousMarkup(false);
    QVDocumentWindowJoin::install();
    return std::make_unique<QVDocumentController>(std::make_shared<QVEditorDocumentFactory>());
}

inline void closeEditorDocuments(QVDocumentController& controller)
{
    for (const auto& document : std::vector(controller.documentList().documents()))
        static_cast<QVEditorDocument*>(document.get())->close();
    QVDocument::setWindowControllerFactory(nullptr);
    QVDocument::setAsynchronousMarkup(true);
}

}  // namespace QuorvelTest
