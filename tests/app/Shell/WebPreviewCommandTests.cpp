// The document window's side of the web preview, without the web engine (these tests link no
// preview: the document's own stand-in is shown): View ▸ Show Web Preview flips the document's
// preview, the item's title says which way it goes, and a window without a document cannot.
#include "EditorShellTestSupport.h"
#include "ShellTestSupport.h"

#include "app/Document/QVDocument.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QAction>
#include <QCoreApplication>

using namespace QuorvelTest;

namespace {

class WebPreviewCommand : public EditorShellTest {};

}  // namespace

TEST_F(WebPreviewCommand, TheViewItemFlipsTheDocumentsPreviewAndNamesTheWayItGoes)
{
    platform::Error error;
    const auto document = std::static_pointer_cast<QVEditorDocument>(
        controller->openDocumentWithContentsOfURLDisplayError(file("page.html", "<html/>"), true, &error));
    ASSERT_TRUE(document && document->windowController());
    QVDocumentWindowController& window = *document->windowController();
    ASSERT_TRUE(window.respondsToCommand("qvToggleWebPreview"));
    QAction item;
    for (const bool shown : {true, false}) {
        window.performCommand("qvToggleWebPreview", &item);
        EXPECT_EQ(document->document().webPreviewIsVisible(), shown);
        EXPECT_EQ(window.webPreviewIsVisible(), shown);
        EXPECT_TRUE(window.validateCommand("qvToggleWebPreview", &item));
        EXPECT_EQ(item.text(), shown ? "Hide Web Preview" : "Show Web Preview");
    }

    // A window made on its own has no document to preview.
    QVDocumentWindowController alone(nullptr, false);
    EXPECT_FALSE(alone.validateCommand("qvToggleWebPreview", &item));
    alone.performCommand("qvToggleWebPreview", &item);
    EXPECT_FALSE(alone.webPreviewIsVisible());
}
