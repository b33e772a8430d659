// The real editor behind a shell test's controller: editor documents with their windows, the
// markup on the test's own thread unless a test wants the background one, and every window
// closed again at the end (before the fixture's own tear-down).
#pragma once

#include "ShellTestSupport.h"

#include "QVXML/QVXMLConstants.h"
#include "app/Document/QVDocument.h"
#include "app/Shell/QVDocumentController.h"
#include "app/Shell/QVDocumentWindowJoin.h"
#include "app/Shell/QVEditorDocument.h"

#include <QCoreApplication>
#include <QEvent>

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

// A shell test over the editor's documents: the controller made in SetUp, every window closed
// and deleted in TearDown (a fixture with more to undo does it first, then calls this one:
// closing again is harmless).
class EditorShellTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = makeEditorController();
    }
    void TearDown() override
    {
        closeEditorDocuments(*controller);
        ShellTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<QVEditorDocument> openEditor(const platform::URL& url)
    {
        platform::Error error;
        auto document = std::static_pointer_cast<QVEditorDocument>(
            controller->openDocumentWithContentsOfURLDisplayError(url, true, &error));
        EXPECT_TRUE(document) << error.description().toStdString();
        return document;
    }
};

}  // namespace QuorvelTest
