// The fixture of the declaration and derivation tests: the real shell (document controller,
// editor documents and their windows) marking up on the main thread, beeps counted silently.
#pragma once

#include "../Shell/EditorShellTestSupport.h"
#include "../Shell/ShellTestSupport.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QCoreApplication>

namespace QuorvelTest {

using NodePtr = QVXMLRef<QVXMLNode>;

class SpecificationTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = makeEditorController();
        QVBeep::setRinger([] {});
        QVBeep::resetCount();
    }
    void TearDown() override
    {
        closeEditorDocuments(*controller);
        QVBeep::setRinger(nullptr);
        ShellTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QVDocumentWindowController* openWindow(const platform::URL& url)
    {
        platform::Error error;
        auto document = std::static_pointer_cast<QVEditorDocument>(
            controller->openDocumentWithContentsOfURLDisplayError(url, true, &error));
        EXPECT_TRUE(document) << error.description().toStdString();
        if (!document)
            return nullptr;
        QVDocumentWindowController* window = document->windowController();
        window->markupDocumentSynchronously();
        // The markup thread would hand the grammar over after validating; here it is asked for.
        window->setXMLSpecification(window->XMLDocument()->XMLSpecification());
        return window;
    }
    static NodePtr node(QVDocumentWindowController* window, const QString& xpath)
    {
        const auto nodes = window->XMLDocument()->nodesForXPathError(xpath, nullptr);
        return nodes && !nodes->empty() ? nodes->front() : nullptr;
    }
    static QString selection(QVDocumentWindowController* window)
    {
        const platform::Range range = window->textView()->selectedRange();
        return window->XMLText().mid(qsizetype(range.location), qsizetype(range.length));
    }
};

}  // namespace QuorvelTest
