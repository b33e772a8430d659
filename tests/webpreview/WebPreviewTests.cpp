// The web preview on a real display: spinner until the first load, the title rule, the scroll
// position kept across a reload caused by typing, page scripts held in (no local files, no
// windows), clicked links handed to the desktop, and a large page loaded from the private
// folder, which goes with the preview; a "quorvel:" document has no base.
#include "WebPreviewTestSupport.h"

#include "app/Editor/QVTextView.h"

#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <QWebEngineView>

#include <sys/stat.h>

using namespace QuorvelTest;

namespace {

// A page of `bytes` or more: `head` in its head, lines of filler in its body.
QByteArray page(const QByteArray& head, const QByteArray& body, qsizetype bytes = 0)
{
    QByteArray html = "<!DOCTYPE html>\n<html><head>" + head + "</head><body>" + body;
    const QByteArray line = "<p>Filler text of a large preview, one paragraph of many.</p>\n";
    while (html.size() < bytes)
        html += line;
    return html + "</body></html>\n";
}

}  // namespace

TEST_F(WebPreviewTest, SpinnerUntilTheFirstLoadThenThePageTitledByTheRule)
{
    const struct {
        QByteArray head;
        QString title;
    } cases[] = {
        {"<title>Preview Title</title>", QStringLiteral("Preview Title")},
        // Without a title of its own the panel names the document window.
        {"<title></title>", QStringLiteral("Web Preview for page.html")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        QVWebPreviewWindowController* preview = open(page(c.head, "<p>Hello</p>"));
        ASSERT_TRUE(preview);
        EXPECT_FALSE(preview->isShowingWebView());
        EXPECT_EQ(preview->spinner()->maximum(), 0);  // busy
        EXPECT_EQ(preview->window()->windowTitle(), "Web Preview for page.html");
        EXPECT_NEAR(preview->window()->windowOpacity(), 0.95, 0.01);  // X keeps 8 bits

        ASSERT_TRUE(waitForLoad());
        EXPECT_TRUE(preview->isShowingWebView());
        EXPECT_EQ(preview->window()->windowTitle(), c.title);
        EXPECT_EQ(runJavaScript(preview->page(), "document.body.textContent").toString().trimmed(), "Hello");
        // A new name of the document window (saved under another name) reaches a title it gives.
        windowController()->window()->setWindowTitle("renamed.html[*]");
        EXPECT_EQ(preview->window()->windowTitle(),
                  c.title.startsWith("Web Preview") ? "Web Preview for renamed.html" : c.title);
        closeDocument();
    }
}

TEST_F(WebPreviewTest, TypingReloadsThePageAtTheSameScrollPosition)
{
    QVWebPreviewWindowController* preview =
        open(page("<title>Tall</title>", "<div style='height: 5000px'>TYPEHERE</div>"));
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(runJavaScript(preview->page(), "window.scrollTo(0, 1500); window.scrollY").toInt(), 1500);

    // Two bursts of typing: each reload keeps the point the user scrolled to.
    QVTextView* text = windowController()->textView();
    for (const char* typed : {"x", "yz"}) {
        const qsizetype at = document->XMLText().indexOf("TYPEHERE");
        text->setSelectedRange({quint64(at), 0});
        QTest::keyClicks(text, typed);
        ASSERT_TRUE(waitForLoad());
        const QString body = runJavaScript(preview->page(), "document.body.textContent").toString();
        EXPECT_TRUE(body.contains(QLatin1String(typed) + "TYPEHERE")) << body.toStdString();
        EXPECT_EQ(runJavaScript(preview->page(), "window.scrollY").toInt(), 1500);
    }
    EXPECT_EQ(preview->scrollPoint(), QPoint(0, 1500));
}

TEST_F(WebPreviewTest, PageScriptsReadNoLocalFileAndOpenNoWindowInlineOrFromThePrivateFolder)
{
    DesktopURLRecorder desktop;
    const QString secret = write("secret.txt", "the-secret-word");
    const QByteArray script = "<script>\n"
                              "function read(u) {\n"
                              "  try { var x = new XMLHttpRequest(); x.open('GET', u, false); x.send();\n"
                              "        return x.responseText; } catch (e) { return 'refused'; } }\n"
                              "var text = read('"
        + QUrl::fromLocalFile(secret).toEncoded()
        + "');\n"
          "var opened = window.open('https://example.org/popup');\n"
          "document.title = 'read=' + text + ';opened=' + (opened ? 'yes' : 'no');\n"
          "</script>";
    // 5 MB: over the engine's limit for inline pages, so written to the private folder.
    for (const qsizetype size : {qsizetype(0), qsizetype(5 * 1024 * 1024)}) {
        SCOPED_TRACE(size);
        QVWebPreviewWindowController* preview = open(page(script, "<p>Body</p>", size));
        ASSERT_TRUE(preview);
        ASSERT_TRUE(waitForLoad());
        const QString title = preview->window()->windowTitle();
        EXPECT_FALSE(title.contains("the-secret-word")) << title.toStdString();
        EXPECT_TRUE(title.endsWith(";opened=no")) << title.toStdString();
        // Relative references still resolve against the document.
        EXPECT_EQ(runJavaScript(preview->page(), "document.baseURI").toString(), url.absoluteString());
        EXPECT_TRUE(desktop.urls.isEmpty());

        const QString privateFolder = preview->privateFolder();
        EXPECT_EQ(privateFolder.isEmpty(), size == 0);
        if (!privateFolder.isEmpty()) {
            struct stat status {};
            ASSERT_EQ(::stat(QFile::encodeName(privateFolder).constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0700u);
            EXPECT_TRUE(runJavaScript(preview->page(), "document.body.textContent.length").toInt() > 4000000);
        }
        document->setWebPreviewIsVisible(false);
        if (!privateFolder.isEmpty()) {
            EXPECT_FALSE(QDir(privateFolder).exists());
        }
        closeDocument();
    }
}

TEST_F(WebPreviewTest, AClickedLinkGoesToTheDesktopAndThePageStays)
{
    DesktopURLRecorder desktop;
    const QByteArray links = "<a id='here' href='https://example.org/here' "
                             "style='display:block; height:100px; background:#ddd'>here</a>"
                             "<a id='away' href='https://example.org/away' target='_blank' "
                             "style='display:block; height:100px; background:#bbb'>away</a>";
    QVWebPreviewWindowController* preview = open(page("<title>Links</title>", links));
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitForLoad());
    QWidget* surface = preview->webView()->focusProxy();
    ASSERT_TRUE(surface);
    const QUrl shown = preview->page()->url();

    const struct {
        QPoint point;
        const char* url;
    } clicks[] = {{{50, 40}, "https://example.org/here"}, {{50, 140}, "https://example.org/away"}};
    for (const auto& click : clicks) {
        desktop.urls.clear();
        QTest::mouseMove(surface, click.point);
        QTest::mouseClick(surface, Qt::LeftButton, {}, click.point);
        EXPECT_TRUE(processEventsUntil([&] { return !desktop.urls.isEmpty(); }, std::chrono::seconds(20))) << click.url;
        EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl(click.url)});
    }
    EXPECT_EQ(preview->page()->url(), shown);
    EXPECT_EQ(runJavaScript(preview->page(), "document.title").toString(), "Links");
}

TEST_F(WebPreviewTest, ClosedByTheUserTheDocumentLetsItGoAMomentLater)
{
    QVWebPreviewWindowController* preview = open(page("<title>t</title>", "<p>x</p>"));
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitForLoad());
    preview->window()->close();
    EXPECT_TRUE(document->webPreviewIsVisible());
    EXPECT_TRUE(processEventsUntil([&] { return !document->webPreviewIsVisible(); }, std::chrono::seconds(5)));
    EXPECT_EQ(windowController()->webPreviewIsVisible(), false);
}

TEST_F(WebPreviewTest, AQuorvelDocumentLoadsWithoutABase)
{
    QVWebPreviewWindowController* preview = open(page("<title>t</title>", "<p>x</p>"));
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(runJavaScript(preview->page(), "document.baseURI").toString(), url.absoluteString());
    // The application's own scheme names no place a page could resolve against.
    preview->loadHTMLBaseURL("<p>own</p>", platform::URL::URLWithString("quorvel://element/r"));
    ASSERT_TRUE(waitForLoad());
    const QString base = runJavaScript(preview->page(), "document.baseURI").toString();
    EXPECT_FALSE(base.startsWith("quorvel")) << base.toStdString();
    EXPECT_EQ(runJavaScript(preview->page(), "document.body.textContent").toString().trimmed(), "own");
}
