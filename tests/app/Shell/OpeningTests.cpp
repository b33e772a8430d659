// Opening documents: types by extension or query, the large-file question, reuse of an open
// document, replacement of an untouched untitled window, the stored window state, the
// Open-URL window's recent list and the live texts the resource cache reads.
#include "ShellTestSupport.h"

#include "QVServices/QVSURLCache.h"
#include "app/Shell/QVOpenURLWindow.h"

#include <QComboBox>

using namespace QuorvelTest;

namespace {

// Adds nothing to ShellTest: the controller, the scripted alert, the recording factory and the
// temporary folder are inherited. GoogleTest builds a fresh fixture for each test, so a test sets
// up its own files, stored states and alert answers.
class Opening : public ShellTest {};

// A file of `size` bytes without writing them (sparse).
platform::URL sizedFile(const QTemporaryDir& folder, const QString& name, qint64 size)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("<r/>");
    // Growing the open file keeps the four bytes just written at its start, so the document still
    // begins with a root element while its length is `size`. A size below 4 would cut that text.
    file.resize(size);
    return platform::URL::fileURLWithPath(path);
}

}  // namespace

TEST_F(Opening, TypesComeFromTheExtensionThenTheQuery)
{
    // Each row isolates one step of the choice. For page.html the extension gives no type: with
    // ?x=xsd the query supplies XSD, without a query the result is empty, and only openAnyURL
    // turns that into XML. The .XSL row shows that case is ignored.
    const struct {
        const char* url;
        bool openAnyURL;
        const char* type;  // "" for none
    } cases[] = {
        {"http://example.org/service.asmx?wsdl", false, "WSDL"},
        {"http://example.org/service?wsdl", false, "XML"},  // no extension: XML before any query
        {"http://example.org/a.dtd", false, "DTD"},
        {"http://example.org/a.XSL", false, "XSL"},
        {"http://example.org/noextension", false, "XML"},
        {"http://example.org/page.html", false, ""},
        {"http://example.org/page.html?x=xsd", false, "XSD"},
        {"http://example.org/page.html", true, "XML"},
    };
    for (const auto& c : cases) {
        // All rows share the same expectation, so the trace is what names the failing URL.
        SCOPED_TRACE(c.url);
        const platform::URL url = platform::URL::URLWithString(QString::fromLatin1(c.url));
        EXPECT_EQ(controller->typeForContentsOfURLErrorOpenAnyURL(url, nullptr, c.openAnyURL),
                  QString::fromLatin1(c.type));
    }
    EXPECT_EQ(controller->typeForContentsOfURLError(file("s.xslt"), nullptr), "XSL");
    EXPECT_EQ(controller->typeForContentsOfURLError(file("s.xsd"), nullptr), "XSD");
    platform::Error error;
    // A refused type is an empty string together with a filled error; the calls above pass a null
    // error pointer.
    EXPECT_EQ(controller->typeForContentsOfURLErrorOpenAnyURL(file("notes.txt"), &error, false), "");
    EXPECT_EQ(error.domain, platform::CocoaErrorDomain);
}

TEST_F(Opening, ALargeFileIsOpenedOnlyAfterTheQuestion)
{
    // 30 * 1024 * 1024 is 31457280 bytes, which divided by 1048576 gives the "30.0 MB" expected in
    // the alert's text.
    const platform::URL large = sizedFile(folder, "large.xml", 30 * 1024 * 1024);
    alert->answers = {0};  // Cancel
    platform::Error error;
    // Starts as true so that the false expected below must have been written by the call. A
    // cancelled question returns no document, leaves the error null and clears this flag, which is
    // how a caller tells a refusal from a failure.
    bool reportError = true;
    EXPECT_FALSE(controller->openDocumentWithContentsOfURLDisplayErrorReportError(large, true, &error, &reportError));
    EXPECT_FALSE(reportError);
    EXPECT_TRUE(error.isNull());
    EXPECT_TRUE(controller->documentList().isEmpty());
    EXPECT_EQ(alert->shown,
              QStringList({"Large file | File \"" + large.path()
                           + "\" is 30.0 MB in size.\n\nAre you sure you wish to open this file?\n"
                             " | Open | Cancel | "}));

    alert->answers = {1};  // Open
    // reportError is still false from the cancelled attempt, so the true expected next shows that
    // the call sets the flag on both paths.
    EXPECT_TRUE(controller->openDocumentWithContentsOfURLDisplayErrorReportError(large, true, &error, &reportError));
    EXPECT_TRUE(reportError);
}

TEST_F(Opening, TheSizeLimitIsInclusiveAndZeroSwitchesTheQuestionOff)
{
    // 26214400 is 25 * 1024 * 1024. A file of exactly that size opens without a question, so only
    // a larger one asks.
    open(sizedFile(folder, "limit.xml", 26214400));
    EXPECT_TRUE(alert->shown.isEmpty());
    // Compared as an ordinary limit, 0 would put every non-empty file over it; here the 30 MB file
    // opens with no alert.
    preferences->setMaxFileSize(0);
    open(sizedFile(folder, "large.xml", 30 * 1024 * 1024));
    EXPECT_TRUE(alert->shown.isEmpty());
    EXPECT_EQ(order().size(), 2);
}

TEST_F(Opening, AnOpenDocumentIsReusedWithoutReadingItsStateAgain)
{
    const platform::URL a = file("A.xml");
    QVPreferences::DocumentState state;
    state.frame = {10, 20, 500, 400};
    state.indentSize = 2;
    QVPreferences::setStateForDocumentURL(a, state);
    const auto first = open(a);
    open(file("B.xml"));
    // Drops the events of the first two openings, so anything recorded afterwards could come only
    // from asking for A.xml again.
    factory->events.clear();
    EXPECT_EQ(open(a), first);
    EXPECT_TRUE(factory->events.isEmpty());
    // The list runs from front to back: B.xml was opened last, and asking for A.xml again brings
    // it forward.
    EXPECT_EQ(order(), QStringList({"A.xml", "B.xml"}));
}

TEST_F(Opening, TheStoredStateIsAppliedOnOpening)
{
    const platform::URL a = file("A.xml");
    QVPreferences::DocumentState state;
    state.frame = {10, 20, 500, 400};
    state.indentSize = 2;
    QVPreferences::setStateForDocumentURL(a, state);
    const auto document = open(a);
    // The sequence matters as well as the content: the text is read first, then the indent
    // settings are applied, then the window state.
    EXPECT_EQ(factory->events, QStringList({"read A.xml", "settings indent 2 A.xml", "window state A.xml"}));
    EXPECT_EQ(document->windowFrame(), (platform::Rect{10, 20, 500, 400}));
}

TEST_F(Opening, AnUntouchedUntitledWindowIsReplacedAndLendsItsFrame)
{
    const auto untitled = std::static_pointer_cast<FakeDocument>(controller->newDocument());
    const platform::Rect frame = {30, 40, 640, 480};
    // The frame is set on the untitled window before the file opens, because it has to be taken
    // over from that window as it is replaced.
    untitled->setWindowFrame(frame, false);
    const auto a = open(file("A.xml"));
    EXPECT_EQ(order(), QStringList({"A.xml"}));
    EXPECT_TRUE(factory->events.contains("close Untitled"));
    EXPECT_EQ(a->windowFrame(), frame);

    // A stored frame wins over the replaced window's.
    const auto second = std::static_pointer_cast<FakeDocument>(controller->newDocument());
    second->setWindowFrame(frame, false);
    const platform::URL b = file("B.xml");
    QVPreferences::DocumentState state;
    state.frame = {5, 6, 300, 200};
    QVPreferences::setStateForDocumentURL(b, state);
    EXPECT_EQ(open(b)->windowFrame(), state.frame);
}

TEST_F(Opening, EditedOrGeneratedUntitledWindowsAreKept)
{
    // One window is only edited and the other only generated, so each flag alone must be enough to
    // keep its window. Were either ignored, opening A.xml would replace that window and the final
    // list would be shorter.
    const auto edited = std::static_pointer_cast<FakeDocument>(controller->newDocument());
    edited->edited = true;
    const auto generated = std::static_pointer_cast<FakeDocument>(controller->newDocument());
    generated->generated = true;
    EXPECT_EQ(generated->windowTitle(), "Untitled 2");
    open(file("A.xml"));
    EXPECT_EQ(order(), QStringList({"A.xml", "Untitled 2", "Untitled"}));
}

TEST_F(Opening, AnUntouchedResultWindowIsReusedForTheSameTitle)
{
    platform::Error error;
    const auto result = controller->documentForGeneratedContentWithTitleError("[a transformed using b]", &error);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->hasGeneratedContent());
    EXPECT_EQ(controller->documentForGeneratedContentWithTitleError("[a transformed using b]", &error), result);
    static_cast<FakeDocument*>(result.get())->edited = true;
    // The title still matches, so the edit alone forces a new document. `result` keeps the first
    // one alive, which means the two pointers cannot be equal by a reused address.
    EXPECT_NE(controller->documentForGeneratedContentWithTitleError("[a transformed using b]", &error), result);
}

TEST_F(Opening, TheOpenURLWindowKeepsTheAddressesThatOpenedNewestFirst)
{
    const platform::URL a = file("A.xml"), b = file("B.xml");
    // Seeded with b first, so opening a has to move an existing entry: [b, a] becomes [a, b], not
    // a list of three.
    QVPreferences::setRecentURLs({b.absoluteString(), a.absoluteString()});
    EXPECT_TRUE(controller->openURLString(a.absoluteString()));
    EXPECT_EQ(QVPreferences::recentURLs(), QVariantList({a.absoluteString(), b.absoluteString()}));
    EXPECT_EQ(controller->openURLWindow()->recentURLs(), QStringList({a.absoluteString(), b.absoluteString()}));

    // The folder's path begins with a slash, so the prefix gives a file URL with three slashes.
    // The failed opening shows one alert and leaves the two stored addresses alone.
    EXPECT_FALSE(controller->openURLString(folder.filePath("missing.xml").prepend("file://")));
    EXPECT_EQ(QVPreferences::recentURLs().size(), 2);
    EXPECT_EQ(alert->shown.size(), 1);
}

TEST_F(Opening, TheResourceCacheReadsTheLiveTextExceptWhileReverting)
{
    const platform::URL a = file("A.xml", "<on-disk/>");
    const auto document = open(a);
    document->setText("<edited/>");
    controller->documentTextDidChange(document.get());
    controller->documentTextDidChange(document.get());  // coalesced
    // The snapshot is refreshed from the event loop, not inside documentTextDidChange, so the test
    // must run events before it reads the new text.
    ASSERT_TRUE(processEventsUntil([&] {
        return controller->textSnapshots()->contentsOfURLEncodingAddToCache(a, nullptr, nullptr) == "<edited/>";
    }));
    // Starts as true to prove that the lookup itself clears it: live text is handed over with the
    // instruction not to cache it.
    bool addToCache = true;
    EXPECT_EQ(controller->textSnapshots()->contentsOfURLEncodingAddToCache(a, nullptr, &addToCache), "<edited/>");
    EXPECT_FALSE(addToCache);

    controller->willRevertDocumentWithURL(a);
    // A null result, as opposed to an empty text, means there is no live text to offer while the
    // revert lasts.
    EXPECT_TRUE(controller->textSnapshots()->contentsOfURLEncodingAddToCache(a, nullptr, nullptr).isNull());
    controller->didRevertDocumentWithURL(a);
    EXPECT_EQ(controller->textSnapshots()->contentsOfURLEncodingAddToCache(a, nullptr, nullptr), "<edited/>");

    // `document` still holds the object after this, so the null result below comes from closing it
    // and not from its destruction.
    controller->documentList().closeDocumentAskingToSave(controller->documentList().documents().front());
    EXPECT_TRUE(controller->textSnapshots()->contentsOfURLEncodingAddToCache(a, nullptr, nullptr).isNull());
}

TEST_F(Opening, HandedOverArgumentsAreResolvedAgainstTheSendersFolder)
{
    file("A.xml");
    // Set beforehand so that the false expected below shows that handing over documents switches
    // the restoring off.
    controller->setApplicationShouldRestoreSavedWorkspace(true);
    // The result counts the documents opened: A.xml is found in the given folder, missing.xml
    // fails with an alert, and the option is neither opened nor reported, hence 1 and a single
    // alert.
    EXPECT_EQ(controller->openHandedOverDocuments({"A.xml", "missing.xml", "--no-redirect"}, folder.path()), 1);
    EXPECT_FALSE(controller->applicationShouldRestoreSavedWorkspace());
    EXPECT_EQ(order(), QStringList({"A.xml"}));
    ASSERT_EQ(alert->shown.size(), 1);
    EXPECT_TRUE(alert->shown.first().startsWith("The document \"missing.xml\" could not be opened."));
}

TEST_F(Opening, FileOpenOpensEachChosenFileAndReportsTheOnesThatFail)
{
    const platform::URL a = file("A.xml"), b = file("B.xml");
    const platform::URL missing = platform::URL::fileURLWithPath(folder.filePath("missing.xml"));
    const platform::URL large = sizedFile(folder, "large.xml", 30 * 1024 * 1024);
    QStringList titles;
    controller->setOpenPanelRunner([&](const QString& title, bool multiple) {
        titles << title + (multiple ? " (several)" : " (one)");
        return std::optional<QList<platform::URL>>({a, missing, large, b});
    });
    // Answers are used up in the order of the chosen files, so missing.xml takes the 1 and
    // large.xml the 0. Neither stops the loop: b, chosen last, still opens and ends up in front.
    alert->answers = {1, 0};  // OK to the failure of missing.xml, Cancel at the large-file question
    controller->openDocument();
    EXPECT_EQ(titles, QStringList({"Open (several)"}));
    EXPECT_EQ(order(), QStringList({"B.xml", "A.xml"}));
    // Two alerts for four files: cancelling the large file is not reported as a failure on top of
    // its question.
    ASSERT_EQ(alert->shown.size(), 2);
    EXPECT_TRUE(alert->shown[0].startsWith("The document \"missing.xml\" could not be opened. "));
    EXPECT_TRUE(alert->shown[1].startsWith("Large file | "));

    // An empty optional stands for a cancelled panel, which selectFile passes on as a null URL.
    // This also replaces the runner that refers to the test's local variables.
    controller->setOpenPanelRunner([](const QString&, bool) { return std::nullopt; });
    EXPECT_TRUE(controller->selectFile("Choose").isNull());
}
