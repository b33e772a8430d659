// The XSLT commands over real files and open documents, with the built-in engine and with
// the Java edition of Saxon, and the Transform menu they keep.
#include "ShellTestSupport.h"

#include "QVXML/Parser/QVParser.h"
#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"
#include "QVXML/Transform/QVXSLTransformerSaxon.h"
#include "app/Shell/QVTransformMenuController.h"
#include "app/Shell/QVTransformMenuToolbarItem.h"
#include "app/Shell/QVXSLTCommands.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace QuorvelTest;

namespace {

// Tests that need this jar skip themselves when it is absent, so a machine without Java still runs
// the other engines.
const QString SaxonJar = QStringLiteral("/usr/share/java/Saxon-HE.jar");

// Copies the root's "n" attribute into <out>.
const QByteArray Stylesheet = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"/\"><out><xsl:value-of select=\"r/@n\"/></out></xsl:template>"
                              "</xsl:stylesheet>";
// Parses as XML but is no stylesheet: every engine refuses it.
const QByteArray NotAStylesheet = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                  "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template></xsl:stylesheet>";

// The test parameter: SetUp turns each value into the process-wide default transformer, and the
// commands are then driven the same way whichever engine sits behind them.
enum class Engine { LibXSLT, Saxon, External };

// Runs every TEST_P below once per engine. The assertions therefore hold only what the engines
// share: titles, alerts, progress and the transformed element, not the exact form of the output.
class XSLTCommands : public ShellTest, public ::testing::WithParamInterface<Engine> {
protected:
    // The default transformer is chosen before the commands are built on the controller that
    // ShellTest provides. A skip returns from here at once and leaves commands null; GoogleTest
    // still calls TearDown, where resetting a null pointer does nothing.
    void SetUp() override
    {
        ShellTest::SetUp();
        QVParser::initialize();
        QVXSLTransformer::initialize();
        if (GetParam() == Engine::Saxon) {
            if (!QFile::exists(SaxonJar) || !QFile::exists("/usr/bin/java"))
                GTEST_SKIP() << "Saxon-HE's jar or java is missing (scripts/install-deps test installs them)";
            QVXSLTransformer::setDefaultTransformer(
                std::make_shared<QVXSLTransformerSaxon>("Saxon", "/usr/bin/java", SaxonJar, QString()));
        } else if (GetParam() == Engine::External) {
            if (!QFile::exists("/usr/bin/xsltproc"))
                GTEST_SKIP() << "xsltproc is missing (scripts/install-deps test installs it)";
            // The placeholders stand in xsltproc's own argument order: options with the output
            // file, then the stylesheet, then the document. The quotes around each are part of the
            // template. The nonet option keeps the run from fetching anything over the network.
            QVXSLTransformer::setDefaultTransformer(std::make_shared<QVXSLTransformer>(
                "xsltproc", "/usr/bin/xsltproc", "--nonet -o \"$QVResultsPath\" \"$QVXSLPath\" \"$QVXMLPath\""));
        } else {
            QVXSLTransformer::setDefaultTransformer(std::make_shared<QVXSLTransformerLibXSLT>());
        }
        commands = std::make_unique<QVXSLTCommands>(controller.get());
        commands->installApplicationTransformMenu(&menu);
        // The observer is called while a batch is running, which is the one moment the panel can
        // be seen: by the time a transform call returns, transformingPanel() is null again.
        commands->setProgressObserver([this](const QString& counter, const QString& name) {
            progress << counter + QLatin1Char(' ') + name;
            // Once true it stays true, so one sighting of the visible panel during any item is
            // enough, and the null check covers calls made while there is no panel.
            panelShown = panelShown || (commands->transformingPanel() && commands->transformingPanel()->isVisible());
        });
    }
    void TearDown() override
    {
        // The commands hold a raw pointer to the controller, so they go before the base class
        // tears its state down.
        commands.reset();
        // The default transformer is global and would otherwise carry Saxon or xsltproc over into
        // whichever test runs next in this process.
        QVXSLTransformer::setDefaultTransformer(std::make_shared<QVXSLTransformerLibXSLT>());
        ShellTest::TearDown();
    }

    // The generated documents, "title = text".
    QStringList results() const
    {
        // Keeps the order of the controller's document list, which the tests rely on when they
        // index the result. Whitespace is collapsed because engines may break and indent their
        // output differently.
        QStringList found;
        for (const auto& document : controller->documentList().documents())
            if (document->hasGeneratedContent())
                found << document->windowTitle() + " = " + document->XMLText().simplified();
        return found;
    }
    // Gives the texts in the order the menu controller reports them, newest first.
    QStringList recentTitles() const
    {
        QStringList titles;
        for (QAction* item : commands->applicationTransformMenuController()->recentTransformationMenuItems())
            titles << item->text();
        return titles;
    }
    // Each shown alert is one string of title and message joined by a bar, so "Invalid Document |
    // The document..." yields "Invalid Document". Tests that care about the message look into
    // alert->shown itself.
    QStringList alertTitles() const
    {
        QStringList titles;
        for (const QString& shown : alert->shown)
            titles << shown.section(" | ", 0, 0);
        return titles;
    }

    // Declared before commands, and members are destroyed in reverse order, so the menu outlives
    // the commands installed in it.
    QMenu menu;
    std::unique_ptr<QVXSLTCommands> commands;
    // One entry per item started, the counter text and the item's name joined by a space. It stays
    // empty if a batch is refused before its first item.
    QStringList progress;
    bool panelShown = false;
};

// The element the stylesheet above produces for a given "n": for 1, an out element holding 1.
// Tests search for it inside the result, since an XML declaration may come before it.
QString outOf(const QString& n)
{
    return QStringLiteral("<out>%1</out>").arg(n);
}

}  // namespace

TEST_P(XSLTCommands, XMLFilesWithTheCurrentStylesheetGoOnPastAFailingFile)
{
    const auto xsl = open(file("style.xsl", Stylesheet));
    // The bad file has an unclosed root, so it fails in the parser whatever the engine. It sits in
    // the middle to show that the batch both reaches it and goes on after it.
    const QList<platform::URL> files{file("a.xml", "<r n='1'/>"), file("bad.xml", "<r n='2'>"),
                                     file("c.xml", "<r n='3'/>")};
    // The call returns the document of the last successful item, here the third; the failure
    // before it does not turn the return value into null.
    const auto last = commands->transformXMLFilesUsingXSLDocument(files, xsl);

    ASSERT_TRUE(last);
    EXPECT_EQ(last->windowTitle(), "[c.xml transformed using style.xsl]");
    // Two results from three files: the failed item leaves no document behind. This is an ASSERT
    // because the next lines index the list.
    ASSERT_EQ(results().size(), 2);
    EXPECT_TRUE(results()[0].startsWith("[a.xml transformed using style.xsl] = ")) << results()[0].toStdString();
    EXPECT_TRUE(results()[0].contains(outOf("1")));
    EXPECT_TRUE(results()[1].contains(outOf("3")));
    EXPECT_EQ(alertTitles(), QStringList{"Could Not Transform File"});
    EXPECT_TRUE(alert->shown[0].contains("Transformation of bad.xml using style.xsl did not complete successfully."));
    // The failing file is announced like the others and keeps its number, so the count runs 1, 2,
    // 3 without a gap.
    EXPECT_EQ(progress, QStringList({"Transforming file 1 of 3, using current document... a.xml",
                                     "Transforming file 2 of 3, using current document... bad.xml",
                                     "Transforming file 3 of 3, using current document... c.xml"}));
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(commands->transformingPanel(), nullptr);
    // Every window heard every item, the stylesheet's own window included.
    const auto* stylesheet = static_cast<FakeDocument*>(xsl.get());
    EXPECT_EQ(stylesheet->messages, QStringList({"Successfully transformed a.xml using style.xsl.",
                                                 "Transformation of bad.xml using style.xsl did not complete "
                                                 "successfully.",
                                                 "Successfully transformed c.xml using style.xsl."}));
    // Newest first, named by full path, each repeating its file.
    EXPECT_EQ(recentTitles(), QStringList({files[2].path() + ", using Current Document as Template",
                                           files[1].path() + ", using Current Document as Template",
                                           files[0].path() + ", using Current Document as Template"}));
    // The item carries the file's URL as its target, not just a title, which is what lets a recent
    // item run again without asking for the file.
    EXPECT_EQ(QVTransformTarget::of(commands->applicationTransformMenuController()->recentTransformationMenuItems()[0])
                  .url,
              files[2]);
}

TEST_P(XSLTCommands, CurrentDocumentWithStylesheetFilesSurvivesUnreadableAndBrokenOnes)
{
    const auto xml = open(file("in.xml", "<r n='7'/>"));
    // Two good stylesheets enclose two kinds of failure: gone.xsl is a path that is never written,
    // so it cannot be read, while broken.xsl reads and parses as XML but has an invalid select
    // expression, so it fails only when the engine compiles it.
    const QList<platform::URL> files{file("one.xsl", Stylesheet), platform::URL::fileURLWithPath(folder.filePath("gone.xsl")),
                                     file("broken.xsl", NotAStylesheet), file("two.xsl", Stylesheet)};
    const auto last = commands->transformXMLDocumentUsingXSLFiles(xml, files);

    ASSERT_TRUE(last);
    EXPECT_EQ(last->windowTitle(), "[in.xml transformed using two.xsl]");
    const QStringList made = results();
    ASSERT_EQ(made.size(), 2) << made.join('\n').toStdString();
    EXPECT_TRUE(made[0].startsWith("[in.xml transformed using one.xsl] = ") && made[0].contains(outOf("7")));
    // The two failures get different alerts, in batch order: the missing file is reported as an
    // opening problem, the broken one as a transformation problem.
    EXPECT_EQ(alertTitles(), QStringList({"Could Not Open File", "Could Not Transform File"}));
    EXPECT_TRUE(alert->shown[0].contains("gone.xsl could not be opened."));
    // Index 1 is the second item: the counter is announced even for a file that then turns out to
    // be unreadable.
    EXPECT_EQ(progress[1], "Transforming current document, using file 2 of 4... gone.xsl");
    // The unreadable file is remembered too.
    EXPECT_EQ(recentTitles().size(), 4);
    // Newest first, the four items read two, broken, gone, one, so index 2 is gone.xsl, which is
    // files[1].
    EXPECT_EQ(recentTitles()[2], "Current Document, using " + files[1].path() + " as Template");
}

TEST_P(XSLTCommands, OpenDocumentsBothWaysNameDocumentsByTheirWindows)
{
    const auto xsl = open(file("style.xsl", Stylesheet));
    const auto a = open(file("a.xml", "<r n='1'/>"));
    const auto b = open(file("b.xml", "<r n='2'/>"));
    // On disk b.xml still has n='2'. Only a transformation that takes the text from the open
    // document can produce "live", which is checked below.
    static_cast<FakeDocument*>(b.get())->setText("<r n='live'/>");  // the live text counts, not the file

    EXPECT_TRUE(commands->transformXMLDocumentsUsingXSLDocument({a, b}, xsl));
    // Opened only after the first batch, so that batch ran with a valid stylesheet alone. In the
    // second, bad comes before xsl and must not stop it.
    const auto bad = open(file("bad.xsl", NotAStylesheet));
    EXPECT_TRUE(commands->transformXMLDocumentUsingXSLDocuments(a, {bad, xsl}));

    const QStringList made = results();
    // Three transformations succeed, a and b with style.xsl and then a with style.xsl again, yet
    // there are two results, since the repeat has the same title as the first and lands in its
    // window.
    ASSERT_EQ(made.size(), 2) << made.join('\n').toStdString();
    EXPECT_TRUE(made[1].startsWith("[b.xml transformed using style.xsl] = ") && made[1].contains(outOf("live")));
    // The second batch reused a.xml's untouched results window of the first.
    EXPECT_TRUE(made[0].startsWith("[a.xml transformed using style.xsl]"));
    // The alert says Document, not File, because the failing stylesheet was passed as an open
    // document.
    EXPECT_EQ(alertTitles(), QStringList{"Could Not Transform Document"});
    // Open documents are named by window title instead of full path. The pairing of a.xml and
    // style.xsl appears twice because the two batches fixed opposite sides of it, and these count
    // as different commands.
    EXPECT_EQ(recentTitles(), QStringList({"Current Document, using style.xsl as Template",
                                           "Current Document, using bad.xsl as Template",
                                           "b.xml, using Current Document as Template",
                                           "a.xml, using Current Document as Template"}));

    // Closing a document takes its document-based items away.
    controller->documentList().closeDocumentAskingToSave(b);
    // Only the item whose target is b goes: four items become three. The ones aimed at a, bad and
    // xsl stay, since those documents are still open.
    EXPECT_FALSE(recentTitles().contains("b.xml, using Current Document as Template"));
    EXPECT_EQ(recentTitles().size(), 3);
}

TEST_P(XSLTCommands, AnInvalidFixedDocumentStopsTheBatchBeforeAnyItem)
{
    // The unclosed root can be opened as a document but not parsed, and here it is the fixed side,
    // which every item of the batch would need.
    const auto xml = open(file("in.xml", "<r>"));
    EXPECT_FALSE(commands->transformXMLDocumentUsingXSLFiles(xml, {file("one.xsl", Stylesheet)}));
    EXPECT_EQ(alertTitles(), QStringList{"Invalid Document"});
    EXPECT_TRUE(alert->shown[0].contains("The document provided is not a valid XML document."));
    // The fixed document is checked once, ahead of the loop. A failing item is announced and
    // remembered; a failing fixed document leaves neither progress nor a recent item, and raises
    // one alert for the whole batch.
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(recentTitles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, XSLTCommands, ::testing::Values(Engine::LibXSLT, Engine::Saxon, Engine::External),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs the names to be unique.
                             return info.param == Engine::Saxon ? "Saxon"
                                 : info.param == Engine::External ? "External"
                                                                   : "LibXSLT";
                         });

// ---- The commands -----------------------------------------------------------------------

class XSLTCommandActions : public ShellTest {
protected:
    // Uses the built-in engine alone, so nothing here has to be skipped; these tests are about the
    // commands around a transformation, not the engine.
    void SetUp() override
    {
        ShellTest::SetUp();
        QVParser::initialize();
        QVXSLTransformer::initialize();
        QVXSLTransformer::setDefaultTransformer(std::make_shared<QVXSLTransformerLibXSLT>());
        commands = std::make_unique<QVXSLTCommands>(controller.get());
        commands->installApplicationTransformMenu(&menu);
        // Replaces the file panel, which would otherwise wait for a user. It reads chosen at the
        // time of the call, so a test can change the answer between two triggers, and it records
        // the title of every request.
        controller->setOpenPanelRunner([this](const QString& title, bool) {
            panels << title;
            return chosen;
        });
    }
    void TearDown() override
    {
        commands.reset();
        ShellTest::TearDown();
    }
    // Writes the text to current.xml, opens it and activates its window, because the commands take
    // the active window's document as the current one.
    std::shared_ptr<FakeDocument> current(const QByteArray& text)
    {
        auto document = open(file("current.xml", text));
        QApplication::setActiveWindow(document->window());
        return document;
    }
    // Finds a top-level item by its action name, which the menu controller keeps as the object
    // name. It returns null when there is no such item, so assert on it before triggering.
    QAction* item(const QString& action)
    {
        for (QAction* a : menu.actions())
            if (a->objectName() == action)
                return a;
        return nullptr;
    }

    QMenu menu;
    std::unique_ptr<QVXSLTCommands> commands;
    QStringList panels;
    // Unset stands for a cancelled panel, an empty list for a panel confirmed without a file. The
    // commands must do nothing in both cases.
    std::optional<QList<platform::URL>> chosen;
};

TEST_F(XSLTCommandActions, AnUnparsableCurrentDocumentIsNamedByItsRole)
{
    const auto document = current("<r>");
    ASSERT_EQ(controller->documentList().currentDocument(), document);
    const auto other = open(file("other.xml", "<r/>"));
    // Opening the other document may bring its window to the front, so the broken one is made
    // current again before any command runs.
    QApplication::setActiveWindow(document->window());
    // The same unparsable text is called an invalid template when the command uses the current
    // document as the stylesheet, and an invalid document when it is to be transformed. The
    // command decides, not the content.
    const struct {
        QString action;
        QString alert;
    } cases[] = {
        {QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument,
         "Invalid Template | The current document is not a valid XSL template."},
        {QVTransformMenuController::TransformCurrentDocumentUsingAnXSLFile,
         "Invalid Document | The current document is not a valid XML document."},
        {QVTransformMenuController::TransformAnXMLDocumentUsingCurrentDocument,
         "Invalid Template | The current document is not a valid XSL template."},
        {QVTransformMenuController::TransformCurrentDocumentUsingAnXSLDocument,
         "Invalid Document | The current document is not a valid XML document."},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the size check below counts only this command's alerts.
        alert->shown.clear();
        QAction sender;
        // The two open-document commands find the other side in the sender's data. It is set for
        // all four so that one loop can serve them.
        sender.setData(QVTransformTarget::fromDocument(other));
        commands->performAction(c.action, &sender);
        ASSERT_EQ(alert->shown.size(), 1) << c.action.toStdString();
        EXPECT_TRUE(alert->shown[0].startsWith(c.alert)) << alert->shown[0].toStdString();
    }
    // Two of the commands would ask for files. An empty list shows that the current document is
    // checked first, so nobody picks files for a command that cannot run.
    EXPECT_TRUE(panels.isEmpty());
}

TEST_F(XSLTCommandActions, TheFileCommandsAskForFilesAndRecentItemsSkipThePanel)
{
    current(Stylesheet);
    // item() can return null, and the lines below trigger its result directly.
    ASSERT_TRUE(item(QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument));
    EXPECT_TRUE(commands->validateAction(QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument));

    // Cancel, then no file: nothing happens.
    item(QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument)->trigger();
    chosen = QList<platform::URL>();
    item(QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument)->trigger();
    EXPECT_EQ(panels, QStringList({"Select XML Files...", "Select XML Files..."}));
    EXPECT_TRUE(commands->applicationTransformMenuController()->recentTransformationMenuItems().isEmpty());

    chosen = QList<platform::URL>{file("a.xml", "<r n='1'/>")};
    item(QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument)->trigger();
    const auto recent = commands->applicationTransformMenuController()->recentTransformationMenuItems();
    ASSERT_EQ(recent.size(), 1);
    // The recent item supplies its own target, so it goes straight to the transformation.
    recent[0]->trigger();  // again, without the panel
    // Cancelled, confirmed without a file, and a.xml: three requests. A fourth would mean that the
    // recent item had asked again.
    EXPECT_EQ(panels.size(), 3);
    EXPECT_EQ(controller->documentList().documents().size(), 2u);  // current + one reused results window
    EXPECT_TRUE(alert->shown.isEmpty()) << alert->shown.join('\n').toStdString();

    // Without an active window there is no current document to act on, so the command must be
    // disabled.
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(commands->validateAction(QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument));
}

// ---- The Transform menu -----------------------------------------------------------------

class TransformMenu : public ShellTest {
protected:
    // The controller is given the menu as its parent and lives as long as it does, so tests never
    // delete the returned pointer. The argument named first is the number of leading actions left
    // in place; those after it are cleared.
    QVTransformMenuController* make(QMenu* menu, bool keys, int first = 0)
    {
        auto* made = new QVTransformMenuController(menu, keys, first, controller.get(), nullptr, menu);
        return made;
    }
    // Joins text and shortcut with a space. An item without a shortcut therefore ends in a
    // trailing space, as the expected strings of the pop-up test show.
    static QStringList describe(const QList<QAction*>& items)
    {
        QStringList out;
        for (QAction* item : items)
            out << item->text() + " " + item->shortcut().toString();
        return out;
    }
};

TEST_F(TransformMenu, FixedItemsFollowTheKeptOnes)
{
    QMenu popUp;
    popUp.addAction("Transform");
    popUp.addAction("stale");
    // With one item kept, "Transform" survives as the pop-up's title and "stale" is replaced by
    // the fixed items.
    make(&popUp, false, 1);
    QStringList texts;
    for (QAction* item : popUp.actions())
        texts << (item->isSeparator() ? QString("-") : item->text() + " " + item->shortcut().toString());
    // The last separator is there even with no recent items to divide off.
    EXPECT_EQ(texts, QStringList({"Transform ", "An XML File, Using Current Document as Template... ",
                                  "Current Document, Using An XSL File as Template... ", "-",
                                  "An Open XML Document, Using Current Document as Template ",
                                  "Current Document, Using An Open XSL Document as Template ", "-"}));
    QMenu main;
    make(&main, true);
    // The fixed items use the digit 0 with different modifiers, which leaves Ctrl+1 to Ctrl+9 free
    // for the recent ones.
    EXPECT_EQ(main.actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(main.actions()[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0));
}

TEST_F(TransformMenu, NineNewestWithKeysOneToNineAndARepeatMovesToTheTop)
{
    QMenu menu;
    auto* transform = make(&menu, true);
    // Ten additions to a list of nine: T0, the oldest, drops off the end.
    for (int i = 0; i < 10; ++i)
        transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject(
            QString("T%1").arg(i), QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument,
            QVTransformTarget::fromURL(platform::URL::URLWithString(QString("file:///f%1.xml").arg(i))));
    // The target is built anew from the same URL, so the repeat has to be recognised by equal
    // content and not by being the same object.
    transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject(
        "T5", QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument,
        QVTransformTarget::fromURL(platform::URL::URLWithString("file:///f5.xml")));
    // Keys follow position, not item: T5 stood fifth with Ctrl+5 and moves to Ctrl+1, T9 to T6
    // each shift down by one, and T4 keeps Ctrl+6.
    EXPECT_EQ(describe(transform->recentTransformationMenuItems()),
              QStringList({"T5 Ctrl+1", "T9 Ctrl+2", "T8 Ctrl+3", "T7 Ctrl+4", "T6 Ctrl+5", "T4 Ctrl+6", "T3 Ctrl+7",
                           "T2 Ctrl+8", "T1 Ctrl+9"}));
    // Not the application's menu: the stored list stays untouched.
    EXPECT_TRUE(QVPreferences::recentTransformations().isEmpty());
}

TEST_F(TransformMenu, StoredFormRoundTripsAndSkipsDocumentsNotOpen)
{
    const auto kept = open(file("kept.xml"));
    const auto closing = open(file("closing.xml"));
    // Has no file, so nothing in the stored form can lead back to it, even though it stays open
    // throughout.
    auto untitled = controller->newDocument();
    {
        QMenu menu;
        auto* transform = make(&menu, true);
        // Turned on before the first addition, so that all four items reach the stored list.
        transform->setPersistsRecentItems(true);
        const QString action = QVTransformMenuController::TransformAnXMLDocumentUsingCurrentDocument;
        transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject(
            "untitled", action, QVTransformTarget::fromDocument(untitled));
        transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject(
            "closing", action, QVTransformTarget::fromDocument(closing));
        transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject(
            "url", QVTransformMenuController::TransformCurrentDocumentUsingAnXSLFile,
            QVTransformTarget::fromURL(file("s.xsl")));
        transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject(
            "kept", action, QVTransformTarget::fromDocument(kept));

        const QVariantList stored = QVPreferences::recentTransformations();
        ASSERT_EQ(stored.size(), 4);
        // The whole map is compared, so a renamed or additional key fails here. Lists already
        // stored by users depend on these names.
        EXPECT_EQ(stored[1].toMap(), QVariantMap({{"Title", "url"},
                                                  {"Action", "qvTransformCurrentDocumentUsingAnXSLFile:"},
                                                  {"Details", file("s.xsl").absoluteString()},
                                                  {"Type", "URL"}}));
        // Index 0 is the newest, kept. A document is stored by its file's URL, since a pointer
        // would mean nothing in the next session.
        EXPECT_EQ(stored[0].toMap().value("Type"), "Document");
        EXPECT_EQ(stored[0].toMap().value("Details"), kept->fileURL().absoluteString());
        EXPECT_FALSE(stored[3].toMap().contains("Details"));  // untitled: no file to name
    }
    // The first menu and its controller are gone by now, so skipping this document is left to the
    // restore below: the stored URL is there, but no open document matches it.
    controller->documentList().closeDocumentAskingToSave(closing);

    QMenu restored;
    auto* transform = make(&restored, true);
    // Shows that a restore replaces the items already in the menu instead of adding to them. This
    // controller does not persist, so the addition leaves the stored list alone.
    transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject(
        "stale", QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument,
        QVTransformTarget::fromURL(file("x.xml")));
    transform->restoreRecentTransformationsMenuItems();
    // Of four stored items two return: closing is no longer open and untitled has no file to be
    // found by. The URL item needs no open document, and the keys are numbered afresh without
    // gaps.
    EXPECT_EQ(describe(transform->recentTransformationMenuItems()), QStringList({"kept Ctrl+1", "url Ctrl+2"}));
    // The stored URL has been resolved back to the very document object that is open.
    EXPECT_EQ(QVTransformTarget::of(transform->recentTransformationMenuItems()[0]).identity, kept.get());
}

TEST_F(TransformMenu, SubmenusListTheOpenDocumentsWhenTheyOpen)
{
    QMenu menu;
    auto* transform = make(&menu, false);
    const auto a = open(file("a.xml"));
    const auto b = open(file("b.xml"));
    // Sent by hand in place of showing the menu. The list is built on this signal, so it must be
    // sent again after any change to the open documents.
    emit transform->transformCurrentDocumentSubmenu()->aboutToShow();
    QStringList titles;
    for (QAction* item : transform->transformCurrentDocumentSubmenu()->actions()) {
        titles << item->text();
        // All entries share one action name and differ only in the document they carry as data.
        EXPECT_EQ(item->objectName(), QVTransformMenuController::TransformCurrentDocumentUsingAnXSLDocument);
    }
    EXPECT_EQ(titles, QStringList({"b.xml", "a.xml"}));  // the controller's order: front first
    controller->documentList().closeDocumentAskingToSave(a);
    emit transform->transformCurrentDocumentSubmenu()->aboutToShow();
    // One entry, not three: each opening rebuilds the list from nothing.
    ASSERT_EQ(transform->transformCurrentDocumentSubmenu()->actions().size(), 1);
    EXPECT_EQ(QVTransformTarget::of(transform->transformCurrentDocumentSubmenu()->actions()[0]).identity, b.get());
}

TEST_F(TransformMenu, RemovingADocumentRenumbersTheRest)
{
    const auto a = open(file("a.xml"));
    const auto twin = open(file("twin.xml"));
    QMenu menu;
    auto* transform = make(&menu, true);
    const QString action = QVTransformMenuController::TransformAnXMLDocumentUsingCurrentDocument;
    // The twin's items go in first and last around a's, so a removal that stopped at its first
    // match, or took only neighbours, would be noticed.
    transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject("x", action,
                                                                              QVTransformTarget::fromDocument(twin));
    transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject("y", action,
                                                                              QVTransformTarget::fromDocument(a));
    transform->addRecentTransformationMenuItemWithTitleActionRepresentedObject("z", action,
                                                                              QVTransformTarget::fromDocument(twin));
    // Matches by the document's address. The order was z, y, x, so y moves up from Ctrl+2 to
    // Ctrl+1.
    transform->removeRecentTransformationMenuItemsWithRepresentedObject(twin.get());
    EXPECT_EQ(describe(transform->recentTransformationMenuItems()), QStringList({"y Ctrl+1"}));
}

TEST_F(XSLTCommandActions, AStylesheetDocumentImportsBesideItsFile)
{
    // Only written to disk, never opened, so it can be found solely through the relative href in
    // main.xsl.
    file("common.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                       "<xsl:template match=\"r\"><imported><xsl:value-of select=\"@n\"/></imported></xsl:template>"
                       "</xsl:stylesheet>");
    const auto xsl = open(file("main.xsl", "<xsl:stylesheet version=\"1.0\" "
                                           "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                           "<xsl:import href=\"common.xsl\"/></xsl:stylesheet>"));
    // The stylesheet comes from an open document's text, which has no location of its own. The
    // import works only if the document's file is passed on as the base for relative references.
    const auto results = commands->transformXMLFilesUsingXSLDocument({file("a.xml", "<r n='5'/>")}, xsl);
    ASSERT_TRUE(results) << alert->shown.join('\n').toStdString();
    EXPECT_EQ(results->windowTitle(), "[a.xml transformed using main.xsl]");
    // main.xsl has no template of its own, so this element can come only from the imported file.
    EXPECT_TRUE(results->XMLText().contains("<imported>5</imported>")) << results->XMLText().toStdString();
    EXPECT_TRUE(alert->shown.isEmpty());
}

TEST_F(XSLTCommandActions, EachWindowsToolbarPopUpTakesTheTransformationsItsDocumentFixes)
{
    const auto xsl = open(file("style.xsl", Stylesheet));
    const auto other = open(file("other.xml"));
    commands->installWindowTransformPopUps();
    for (const auto& document : {xsl, other})
        QVTransformMenuToolbarItem::addToWindow(document->window());
    QVTransformMenuController* popUp = QVTransformMenuToolbarItem::controllerOfWindow(xsl->window());
    ASSERT_TRUE(popUp);
    // Added once per window; first in the window's toolbar; titled, then the items without keys.
    EXPECT_EQ(QVTransformMenuToolbarItem::addToWindow(xsl->window()), popUp);
    QToolButton* item = QVTransformMenuToolbarItem::itemOfWindow(xsl->window());
    auto* toolbar = xsl->window()->findChild<QToolBar*>();
    ASSERT_TRUE(item && toolbar);
    EXPECT_EQ(toolbar->widgetForAction(toolbar->actions().first()), item);
    const QList<QAction*> items = item->menu()->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Transform");
    // The first action serves as the button's title, not as a command.
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->objectName(), QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument);
    // The application's menu already holds these shortcuts, and Qt treats a shortcut claimed twice
    // in the same context as ambiguous and runs neither.
    EXPECT_TRUE(items[1]->shortcut().isEmpty());
    // Its items run the commands: this one asks for the XML files.
    QApplication::setActiveWindow(xsl->window());
    // chosen is still unset, so the panel counts as cancelled: the request is recorded but nothing
    // is transformed, which keeps the recent lists empty for the counts below.
    items[1]->trigger();
    EXPECT_EQ(panels, QStringList{"Select XML Files..."});

    // A transformation lands in the fixed document's pop-up (in memory) and the application's
    // menu; the other window's pop-up stays as it was.
    ASSERT_TRUE(commands->transformXMLFilesUsingXSLDocument({file("a.xml", "<r n='1'/>")}, xsl));
    // Only the application's menu writes the stored list; a window's pop-up would overwrite it
    // with the transformations of one document.
    EXPECT_FALSE(popUp->persistsRecentItems());
    ASSERT_EQ(popUp->recentTransformationMenuItems().size(), 1);
    EXPECT_EQ(commands->applicationTransformMenuController()->recentTransformationMenuItems().size(), 1);
    EXPECT_TRUE(
        QVTransformMenuToolbarItem::controllerOfWindow(other->window())->recentTransformationMenuItems().isEmpty());
}
