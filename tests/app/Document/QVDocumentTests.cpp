// The document's life around its text: names, the edited state, revert, web documents, the
// window seam and the web preview's state.
#include "DocumentTestSupport.h"

#include "app/Document/QVDocumentList.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSURLCache.h"
#include "QVServices/QVSURLCacheDelegate.h"
#include "common/TestHTTPServer.h"

using namespace DocumentTest;

namespace {

// Writes both notifications into one list, so a test can check their order as well as their
// number.
class RecordingDelegate : public QVSURLCacheDelegate {
public:
    QString contentsOfURLEncodingAddToCache(const platform::URL&, platform::StringEncoding*, bool*) override
    {
        return QString();
    }
    void willRevertDocumentWithURL(const platform::URL& url) override { calls << QStringLiteral("will ") + url.path(); }
    void didRevertDocumentWithURL(const platform::URL& url) override { calls << QStringLiteral("did ") + url.path(); }
    QStringList calls;
};

// Remembers what the document asks of its preview without opening a window. The test reads the
// members through a raw pointer while the document uses the interface.
class FakeWebPreview : public QVWebPreviewControllerInterface {
public:
    void setFrame(const platform::Rect& r) override { frame = r; }
    void showWindow() override { shown = true; }
    void loadHTMLBaseURL(const QString& h, const platform::URL& u) override
    {
        html = h;
        base = u;
    }
    void close() override { closed = true; }
    platform::Rect frame;
    bool shown = false, closed = false;
    QString html;
    platform::URL base;
};

}  // namespace

TEST(Document, UntitledNamesTakeTheLowestFreeNumberAndDisplayNamesOverride)
{
    QVDocumentList list;
    auto a = list.makeUntitledDocumentOfType(QVDocument::XMLType);
    auto b = list.makeUntitledDocumentOfType(QVDocument::XMLType);
    auto c = list.makeUntitledDocumentOfType(QVDocument::XMLType);
    EXPECT_EQ(a->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(b->displayName(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(c->displayName(), QStringLiteral("Untitled 3"));
    // b is still held by this test, so its number becomes free by leaving the list and not by the
    // document being destroyed. With 1 and 3 taken, the next document gets 2.
    list.removeDocument(b.get());
    EXPECT_EQ(list.makeUntitledDocumentOfType(QVDocument::XMLType)->displayName(), QStringLiteral("Untitled 2"));
    // QString treats a null and an empty string as equal, so this requires only that there is no
    // text.
    EXPECT_EQ(a->XMLText(), QString(""));
    EXPECT_FALSE(a->isDocumentEdited());

    a->setDisplayName(QStringLiteral("[a.xml transformed using b.xsl]"));
    EXPECT_EQ(a->displayName(), QStringLiteral("[a.xml transformed using b.xsl]"));
    QTemporaryDir dir;
    a->setFileName(dir.filePath(QStringLiteral("saved file.xml")));
    // The file's name replaces the display name set just before. No such file exists on disk;
    // naming the document does not need one.
    EXPECT_EQ(a->displayName(), QStringLiteral("saved file.xml"));
    EXPECT_EQ(list.documentForURL(platform::URL::fileURLWithPath(dir.filePath(QStringLiteral("saved file.xml")))), a);
    // A named document no longer holds an untitled number.
    EXPECT_EQ(list.makeUntitledDocumentOfType(QVDocument::XMLType)->displayName(), QStringLiteral("Untitled"));
}

TEST(Document, ChangeCountIsZeroExactlyAtTheSavedState)
{
    QTemporaryDir dir;
    QVDocument document;
    std::vector<bool> heard;
    // Collects only announced changes. Calls that leave the edited state as it was must add
    // nothing, which the comparison with four entries below verifies.
    QObject::connect(&document, &QVDocument::documentEditedChanged, [&](bool edited) { heard.push_back(edited); });
    // The count runs 1, 2, 1 over these three calls. Only the first leaves zero, so true is heard
    // once.
    document.updateChangeCount(QVDocument::ChangeDone);
    document.updateChangeCount(QVDocument::ChangeDone);
    document.updateChangeCount(QVDocument::ChangeUndone);
    EXPECT_TRUE(document.isDocumentEdited());
    ASSERT_TRUE(document.saveToURLOfTypeForSaveOperationError(
        platform::URL::fileURLWithPath(dir.filePath(QStringLiteral("a.xml"))), QVDocument::XMLType,
        QVDocument::SaveAsOperation, nullptr));
    EXPECT_FALSE(document.isDocumentEdited());
    // The count goes from 0 to -1. The test for edited must be "not zero" and not "above zero",
    // since undoing past a save also makes the text differ from the file.
    document.updateChangeCount(QVDocument::ChangeUndone);  // undone past the save
    EXPECT_TRUE(document.isDocumentEdited());
    document.updateChangeCount(QVDocument::ChangeRedone);  // back at the saved text
    EXPECT_FALSE(document.isDocumentEdited());
    // Traced through: true at the first change, false at the save, true at the undo past it, false
    // at the redo.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
    // Saving a copy elsewhere changes neither the file nor the edited state.
    document.updateChangeCount(QVDocument::ChangeDone);
    const platform::URL url = document.fileURL();
    ASSERT_TRUE(document.saveToURLOfTypeForSaveOperationError(
        platform::URL::fileURLWithPath(dir.filePath(QStringLiteral("copy.xml"))), QVDocument::XMLType,
        QVDocument::SaveToOperation, nullptr));
    // The count stays at 1 and the URL at a.xml, because the copy is not the file this document
    // stands for.
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(document.fileURL() == url);
}

TEST(Document, TheEditedStateFollowsTheUndoHistorysCleanPoint)
{
    QTemporaryDir dir;
    // Declared before the document and so destroyed after it; the document is given only a pointer
    // to it.
    platform::UndoManager history;
    // Each step's action registers itself again, as a change's undo registers its redo.
    std::function<void()> action = [&] { history.registerUndo(action); };
    // One group per step, so that each undo() below takes back exactly one step.
    auto step = [&] {
        history.beginUndoGrouping();
        history.registerUndo(action);
        history.endUndoGrouping();
    };
    QVDocument document;
    document.setUndoManager(&history);
    EXPECT_FALSE(document.isDocumentEdited());
    // updateChangeCount is not called anywhere in this test, so the edited state can come only
    // from the undo history.
    step();
    step();
    EXPECT_TRUE(document.isDocumentEdited());
    ASSERT_TRUE(document.saveToURLOfTypeForSaveOperationError(
        platform::URL::fileURLWithPath(dir.filePath(QStringLiteral("a.xml"))), QVDocument::XMLType,
        QVDocument::SaveAsOperation, nullptr));
    EXPECT_FALSE(document.isDocumentEdited());
    // The save put the clean point after step two. One undo moves away from it and one redo
    // returns to it; two undos then leave the document two steps before it.
    history.undo();
    EXPECT_TRUE(document.isDocumentEdited());
    history.redo();
    EXPECT_FALSE(document.isDocumentEdited());
    history.undo();
    history.undo();
    EXPECT_TRUE(document.isDocumentEdited());  // before the saved text
    // A revert starts a new history at the text it read.
    ASSERT_TRUE(document.revertDocumentToSaved(nullptr));
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(history.canUndo());
    // Once detached, the document ignores the history: the next step changes the history but not
    // the edited state.
    document.setUndoManager(nullptr);
    step();
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST(Document, RevertReadsTheFileAgainAndTellsTheControllerAroundIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xml"));
    writeFile(path, "<a>saved</a>");
    auto delegate = std::make_shared<RecordingDelegate>();
    // The cache is shared by the whole process, so its delegate is kept here and put back at the
    // end; otherwise later tests would report to this recorder.
    auto previous = QVSURLCache::sharedURLCache()->delegate();
    QVSURLCache::sharedURLCache()->setDelegate(delegate);
    QVDocument document;
    const platform::URL url = platform::URL::fileURLWithPath(path);
    ASSERT_TRUE(document.initWithContentsOfURLOfTypeError(url, QVDocument::XMLType, nullptr));
    document.setFileURL(url);
    document.setXMLText(QStringLiteral("<a>edited</a>"));
    document.updateChangeCount(QVDocument::ChangeDone);
    EXPECT_TRUE(document.revertDocumentToSaved(nullptr));
    EXPECT_EQ(document.XMLText(), QStringLiteral("<a>saved</a>"));
    EXPECT_FALSE(document.isDocumentEdited());
    // The order matters: "will" comes before the file is read again and "did" after it, both with
    // the document's path.
    EXPECT_EQ(delegate->calls, (QStringList{QStringLiteral("will ") + path, QStringLiteral("did ") + path}));

    // A revert that cannot read keeps the text and still tells the controller.
    document.setXMLText(QStringLiteral("<a>edited again</a>"));
    document.updateChangeCount(QVDocument::ChangeDone);
    // With the file gone the read has to fail, after the document has been given text and a change
    // that it could lose.
    QFile::remove(path);
    platform::Error error;
    EXPECT_FALSE(document.revertDocumentToSaved(&error));
    EXPECT_EQ(error.code, 260);
    EXPECT_EQ(document.XMLText(), QStringLiteral("<a>edited again</a>"));
    EXPECT_TRUE(document.isDocumentEdited());
    // Two calls from the first revert and two from this one: "did" follows "will" even when the
    // read fails, so a listener that prepares on the first can always finish on the second.
    EXPECT_EQ(delegate->calls.size(), 4);
    QVSURLCache::sharedURLCache()->setDelegate(previous);
}

TEST(Document, AWebDocumentIsReadThroughTheCacheAndSavedThroughSaveAs)
{
    QuorvelTest::TestHTTPServer server;
    // The content type passed here names no character set, and the lone byte 0xEB is not valid
    // UTF-8 before "<". The declaration has to supply the encoding for ë to come out right.
    server.setAnswer("/latin.xml",
                     QuorvelTest::HTTPAnswer::text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Zo\xEB</a>",
                                                   "application/xml"));
    // The decoder the application gives the cache at launch.
    QVSURLCache* cache = QVSURLCache::sharedURLCache();
    // The decoder belongs to the shared cache as well, so the earlier one is restored on the last
    // line.
    const auto previousDecoder = cache->encodingUtils();
    cache->setEncodingUtils(QVSEncodingUtils::encodingUtils());
    QVDocument document;
    platform::Error error;
    const platform::URL url = platform::URL::URLWithString(server.url(QStringLiteral("/latin.xml")));
    ASSERT_TRUE(document.initWithContentsOfURLOfTypeError(url, QVDocument::XMLType, &error))
        << error.description().toStdString();
    EXPECT_EQ(document.XMLText(), QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Zoë</a>"));
    document.setFileURL(url);

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local.xml"));
    int asked = 0;
    // Stands in for the user choosing a file. The runner is static and refers to local variables,
    // so it is cleared right after the save, before they go out of scope.
    QVDocument::setSavePanelRunner([&](QVDocument&) {
        ++asked;
        return local;
    });
    // Filled before it is added: once a document has a window it takes its text from there, and an
    // empty window would be saved as an empty file.
    auto window = std::make_shared<FakeWindowController>();
    window->setFileContents(document.XMLText());
    document.addWindowController(window);
    EXPECT_TRUE(document.saveDocument(&error));
    QVDocument::setSavePanelRunner(nullptr);
    EXPECT_EQ(asked, 1);
    // The saved bytes are again ISO-8859-1, with ë as the single byte EB. The declaration decides
    // the encoding for web documents just as it does for files.
    EXPECT_EQ(readFile(local), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Zo\xEB</a>"));
    // After the save the document stands for the local file, so a later save no longer concerns
    // the web address.
    EXPECT_EQ(document.fileURL().path(), local);
    // The mark goes on once and off once. A mark left on would show a save that never ends.
    EXPECT_EQ(window->saveMarks, (std::vector<bool>{true, false}));

    // An unreachable resource is an error and loads nothing.
    QVDocument missing;
    EXPECT_FALSE(missing.initWithContentsOfURLOfTypeError(
        platform::URL::URLWithString(server.url(QStringLiteral("/none.xml"))), QVDocument::XMLType, &error));
    EXPECT_FALSE(error.isNull());
    cache->setEncodingUtils(previousDecoder);
}

TEST(Document, TheWindowTakesTheTextAndAnswersForIt)
{
    auto window = std::make_shared<FakeWindowController>();
    // The factory is static, so it is reset as soon as the window is made; later documents would
    // otherwise share this window.
    QVDocument::setWindowControllerFactory([&](QVDocument&, bool asynchronous) {
        EXPECT_TRUE(asynchronous);
        return window;
    });
    QVDocument document;
    ASSERT_TRUE(document.readFromDataOfTypeError("<a/>", QVDocument::XMLType, nullptr));
    document.makeWindowControllers();
    QVDocument::setWindowControllerFactory(nullptr);
    // The text has been handed over and the document keeps no copy. Null is required, not merely
    // empty, since from here on the window alone holds the text.
    EXPECT_TRUE(document.fileContents().isNull());
    EXPECT_EQ(document.primaryWindowController(), window);
    EXPECT_EQ(document.XMLText(), QStringLiteral("<a/>"));
    window->setXMLText(QStringLiteral("<b/>"));
    // The window's text was changed without telling the document, so these bytes show that saving
    // asks the window each time.
    EXPECT_EQ(document.stringData(nullptr), QByteArray("<b/>"));
    document.setDisplayName(QStringLiteral("x"));
    // Exactly one update: setting the name causes it, and making the window caused none.
    EXPECT_EQ(window->headerUpdates, 1);
}

TEST(Document, WebPreviewStateAndSettings)
{
    QVDocument document;
    // Set each time the factory runs, so an unchanged pointer shows that no second preview was
    // made.
    FakeWebPreview* made = nullptr;
    QVDocument::setWebPreviewControllerFactory([&](QVDocument&) {
        auto preview = std::make_shared<FakeWebPreview>();
        made = preview.get();
        return preview;
    });
    int announcements = 0;
    document.addObserverForKey(QStringLiteral("webPreviewIsVisible"), [&](const QString&, bool) { ++announcements; });
    document.setXMLText(QStringLiteral("<p>hi</p>"));
    // Set while no preview exists, so the frame has to be remembered and applied when one is
    // created.
    document.setPreferredWebPreviewFrame({10, 20, 300, 400});
    document.qvShowHideWebPreview(nullptr);
    ASSERT_TRUE(made);
    EXPECT_TRUE(document.webPreviewIsVisible());
    EXPECT_TRUE(made->shown);
    EXPECT_EQ(made->html, QStringLiteral("<p>hi</p>"));
    EXPECT_EQ(made->frame, (platform::Rect{10, 20, 300, 400}));
    FakeWebPreview* first = made;
    document.setWebPreviewIsVisible(true);  // already shown: nothing
    // Asking for a state that already holds must neither build another preview nor tell the
    // observers, so the count stays at 1.
    EXPECT_EQ(made, first);
    EXPECT_EQ(announcements, 1);
    // The same action now hides. The raw pointer is not used after this, because the document is
    // free to release its preview.
    document.qvShowHideWebPreview(nullptr);
    EXPECT_FALSE(document.webPreviewIsVisible());
    EXPECT_EQ(announcements, 2);
    QVDocument::setWebPreviewControllerFactory(nullptr);

    // Only a positive size counts as a setting: -1 and 0 both mean there is none, and 4 means
    // there is one.
    for (const auto& [size, has] : {std::pair{-1, false}, std::pair{0, false}, std::pair{4, true}}) {
        document.setIndentSize(size);
        EXPECT_EQ(document.hasIndentSettings(), has) << size;
    }
}
