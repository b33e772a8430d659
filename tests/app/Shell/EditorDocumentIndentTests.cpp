// A reopened file gets the indent and wrap settings stored for it, not those its text suggests
// or the preferences give.
#include "EditorShellTestSupport.h"
#include "ShellTestSupport.h"

#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/QVPreferences.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QCoreApplication>

using namespace QuorvelTest;

namespace {

class EditorDocumentIndent : public EditorShellTest {
protected:
    const QVTextView* openedView(const platform::URL& url)
    {
        const auto document = openEditor(url);
        EXPECT_TRUE(document && document->windowController());
        return document && document->windowController() ? document->windowController()->textView() : nullptr;
    }
};

}  // namespace

TEST_F(EditorDocumentIndent, StoredSettingsWinOverTheTextAndThePreferences)
{
    // The text is indented by four spaces: without a stored state that is what the window takes.
    const QByteArray text = "<r>\n    <a/>\n    <b/>\n</r>\n";
    const QVTextView* inferred = openedView(file(QStringLiteral("inferred.xml"), text));
    ASSERT_TRUE(inferred);
    EXPECT_EQ(inferred->indentSize(), 4u);
    EXPECT_TRUE(inferred->usesSoftTabs());

    const platform::URL url = file(QStringLiteral("stored.xml"), text);
    QVPreferences::DocumentState state;
    state.indentSize = 3;
    state.useSoftTabs = false;
    state.lineWrap = !QVPreferences::sharedPreferences()->lineWrap();
    state.wordWrap = state.lineWrap;
    QVPreferences::setStateForDocumentURL(url, state);
    const QVTextView* view = openedView(url);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->indentSize(), 3u);
    EXPECT_FALSE(view->usesSoftTabs());
    EXPECT_EQ(view->lineWrap(), state.lineWrap);
    EXPECT_EQ(view->wordWrap(), state.wordWrap);
    EXPECT_EQ(view->string(), QString::fromUtf8(text));  // nothing re-indented
}
