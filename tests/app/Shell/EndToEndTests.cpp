// The editor as a user works with it, offscreen, with the real markup thread: open a DocBook 5
// file (its schema through the catalog), type an element with completion, let it validate, see
// no messages, format, undo, save and open the file again. The saved bytes are the file as it
// was plus what the user typed, and nothing else.
#include "EditorShellTestSupport.h"
#include "ShellTestSupport.h"

#include "../Markup/MarkupExchangeTestSupport.h"
#include "QVXML/Model/QVXMLError.h"
#include "app/Completion/QVCompletionsTableView.h"
#include "app/Completion/QVCompletionsWindowController.h"
#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMessage.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Markup/QVMarkupExchange.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"

#include <QTest>

using namespace QuorvelTest;

namespace {

// Laid out as a person might have left it: the section's children on one line, so that
// formatting changes the text.
const QByteArray Article = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<article xmlns=\"http://docbook.org/ns/docbook\" version=\"5.0\">\n"
                           "  <title>Notes</title>\n"
                           "  <section><title>First</title><para>One line.</para></section>\n"
                           "</article>\n";

class EndToEnd : public EditorShellTest {
protected:
    void SetUp() override
    {
        // The XML library before the controller, whose markup runs on its own thread here.
        ShellTest::SetUp();
        MarkupExchangeTest::setUpXMLLibrary();
        controller = makeEditorController(false);
        QVAlert::setPresenter([this](QVAlert& alert) {
            sheets.append(alert.messageText());
            return 1;
        });
    }
    void TearDown() override
    {
        closeEditorDocuments(*controller);
        QVAlert::setPresenter(nullptr);
        QVXMLSpecificationW3XMLSchema::waitForDocumentationQueue();
        EditorShellTest::TearDown();
    }
    // Waits for the markup and then the validation of the text as it is now.
    static bool validated(QVDocumentWindowController& window)
    {
        bool validation = false;
        const auto connection =
            QObject::connect(window.markupExchange(), &QVMarkupExchange::replyHandled, [&](qint32 type, bool applied) {
                if (type == QVMessageTypeValidationResponse && applied)
                    validation = true;
            });
        const bool done = processEventsUntil([&] { return validation; }, std::chrono::seconds(60));
        QObject::disconnect(connection);
        return done;
    }

    QStringList sheets;
};

}  // namespace

TEST_F(EndToEnd, TypeAnElementWithCompletionValidateFormatUndoSaveAndReopen)
{
    if (!QFile::exists(QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd")))
        GTEST_SKIP() << "DocBook 5 schemas not installed";
    const platform::URL url = file(QStringLiteral("notes.xml"), Article);

    const auto document = openEditor(url);
    ASSERT_TRUE(document);
    QVDocumentWindowController& window = *document->windowController();
    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));
    QVTextView& view = *window.textView();
    ASSERT_TRUE(validated(window));
    EXPECT_EQ(window.messagesHeader(), QStringLiteral(" No Messages"));

    // After the first paragraph: Control-Space opens the pop-up, "<pa" narrows it, Return
    // takes the paragraph with the caret inside it, then the paragraph's text.
    const QString text = QString::fromUtf8(Article);
    const qsizetype place = text.indexOf(QStringLiteral("</section>"));
    view.setFocus();
    view.setSelectedRange(platform::Range{quint64(place), 0});
    QTest::keyClick(&view, Qt::Key_Space, Qt::MetaModifier);
    QVCompletionsWindowController* popUp = view.completionsWindowController();
    ASSERT_TRUE(popUp);
    QTest::keyClicks(popUp->tableView(), QStringLiteral("<pa"));
    QStringList listed;
    for (const auto& item : popUp->tableView()->visibleCompletions())
        listed << item->string();
    ASSERT_TRUE(listed.contains(QStringLiteral("<para></para>"))) << listed.join(u'|').toStdString();
    QTest::keyClick(popUp->tableView(), Qt::Key_Return);
    ASSERT_FALSE(view.isCompleting());
    QTest::keyClicks(&view, QStringLiteral("Two."));
    QString typed = text;
    typed.insert(place, QStringLiteral("<para>Two.</para>"));
    ASSERT_EQ(window.XMLText(), typed);

    // Validation answers for the new text: still no messages.
    ASSERT_TRUE(validated(window));
    EXPECT_EQ(window.messagesHeader(), QStringLiteral(" No Messages"));
    EXPECT_TRUE(window.errors().isNull()
                || window.errors().userInfo.value(QVValidationErrorKeyErrors).toList().isEmpty());

    // Format (the section's children go on lines of their own), then undo it.
    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));
    ASSERT_TRUE(QVCommandRouter::sharedRouter().tryToPerform(QStringLiteral("qvFormat"), nullptr));
    ASSERT_NE(window.XMLText(), typed);
    EXPECT_FALSE(window.XMLText().contains(QStringLiteral("<section><title>"))) << window.XMLText().toStdString();
    EXPECT_TRUE(window.XMLText().contains(QStringLiteral("<para>Two.</para>")));
    view.textViewUndoManager()->undo();
    ASSERT_EQ(window.XMLText(), typed);

    // Save; the file holds exactly the original bytes with the typed element.
    platform::Error error;
    ASSERT_TRUE(document->document().saveDocument(&error)) << error.description().toStdString();
    QFile saved(url.path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray expected = Article;
    expected.insert(Article.indexOf("</section>"), "<para>Two.</para>");
    EXPECT_EQ(saved.readAll(), expected);
    saved.close();

    // Open it again: the window shows those bytes.
    document->window()->close();
    QCoreApplication::processEvents();
    const auto again = openEditor(url);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->windowController()->XMLText().toUtf8(), expected);
    EXPECT_FALSE(again->windowController()->isDocumentEdited());
    EXPECT_TRUE(sheets.isEmpty()) << sheets.join(u'|').toStdString();
}
