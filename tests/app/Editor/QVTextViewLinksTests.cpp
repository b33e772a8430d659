// Links, the pointer and the mouse: where links begin and end, where followed links go (the
// desktop's opener intercepted), Alt-hover node selection, Ctrl alone, the context menu.
#include "LiveMarkupTestSupport.h"

#include "QVXML/Model/QVXMLNode.h"
#include "app/Editor/QVLinkOpener.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/Window/QVBeep.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTextBrowser>

using platform::NotFound;
using platform::Range;
using QuorvelTest::setWithCaret;

namespace {

// Takes the URLs QDesktopServices would hand to the desktop: the handler is a signal of a
// stock widget (QDesktopServices invokes it by name), recorded by a spy.
class DesktopOpener {
public:
    DesktopOpener()
    {
        for (const char* scheme : {"http", "https", "ftp", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_receiver, "anchorClicked");
    }
    ~DesktopOpener()
    {
        for (const char* scheme : {"http", "https", "ftp", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened() const
    {
        QList<QUrl> urls;
        for (const QList<QVariant>& call : m_spy)
            urls.append(call.at(0).toUrl());
        return urls;
    }

private:
    QTextBrowser m_receiver;
    QSignalSpy m_spy{&m_receiver, &QTextBrowser::anchorClicked};
};

class Controller : public QVTextViewWindowController {
public:
    void setCursorLocationForIndexLineColumn(quint64, quint64, quint64) override {}
    void setSelectedNode(const QVXMLRef<QVXMLNode>&) override {}
    QVTextViewWindowController* gotoSpecificationForNode(const QVXMLRef<QVXMLNode>& node) override
    {
        specified.push_back(node);
        return nullptr;
    }
    std::vector<QVXMLRef<QVXMLNode>> specified;
};

class LinksTest : public QuorvelTest::EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        QVBeep::setRinger([] {});
        QVBeep::resetCount();
    }
    void TearDown() override
    {
        QVBeep::setRinger(nullptr);
        QVLinkOpener::setDocumentOpener(nullptr);
    }
    void show(const QString& text)
    {
        live.reset();
        view = std::make_unique<QVTextView>();
        view->resize(600, 300);
        view->setQVDocumentWindowController(&controller);
        setWithCaret(*view, text);
        live = std::make_unique<QuorvelTest::LiveMarkup>(*view);
        view->show();
        QCoreApplication::processEvents();
    }
    // The viewport point over the character at `location`.
    QPoint pointAt(quint64 location)
    {
        const Range selection = view->selectedRange();
        view->setSelectedRange(Range{location, 0});
        const QRect caret = view->cursorRect();
        view->setSelectedRange(selection);
        return QPoint(caret.left() + 3, caret.center().y());
    }
    void moveMouse(quint64 location, Qt::KeyboardModifiers modifiers)
    {
        const QPoint point = pointAt(location);
        QMouseEvent move(QEvent::MouseMove, point, view->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         modifiers);
        QApplication::sendEvent(view->viewport(), &move);
    }
    quint64 at(const QString& mark) const { return quint64(view->string().indexOf(mark)); }

    Controller controller;
    std::unique_ptr<QVTextView> view;
    std::unique_ptr<QuorvelTest::LiveMarkup> live;
};

}  // namespace

// The link at a location and the exact characters it covers ("[" "]" in `expected` mark
// them; an empty `link` means none).
TEST_F(LinksTest, LinkRangesEndAtTheRightCharacters)
{
    struct Case {
        const char* text;  // "|" the location
        const char* link;
        const char* expected;
    };
    const Case cases[] = {
        {"<r><!-- see http://a.org/x?y=1#f|rag more --></r>", "http://a.org/x?y=1#frag",
         "<r><!-- see [http://a.org/x?y=1#frag] more --></r>"},
        {"<r href=\"https://h.org/|p\">t</r>", "https://h.org/p", "<r href=\"[https://h.org/p]\">t</r>"},
        {"<r>ftp://f.org/|a<b/></r>", "ftp://f.org/a", "<r>[ftp://f.org/a]<b/></r>"},
        {"<r>go file:/tmp/a.xml|'s end</r>", "file:/tmp/a.xml", "<r>go [file:/tmp/a.xml]'s end</r>"},
        {"<r><![CDATA[http://c.org/|z]]></r>", "http://c.org/z", "<r><![CDATA[[http://c.org/z]]]></r>"},
        {"<r>at the end http://e.org| of it</r>", "http://e.org", "<r>at the end [http://e.org] of it</r>"},
        {"<r>http://x.org <b>y|</b></r>", "", ""},  // another node's text
        {"<r>plain| text</r>", "", ""},
        {"<r|oot a=\"1\"/>", "element://root", "<[root] a=\"1\"/>"},
        {"<root a|bc=\"1\"/>", "element://root/abc", "<root [abc]=\"1\"/>"},
        {"<root abc=\"1\" | d=\"2\"/>", "", ""},  // the element's own tag characters
        {"<r>\nhttp://a.org/b\n|http://c.org</r>", "http://c.org", "<r>\nhttp://a.org/b\n[http://c.org]</r>"},
    };
    for (const Case& c : cases) {
        show(QString::fromUtf8(c.text));
        const quint64 location = view->selectedRange().location;
        Range range;
        const std::optional<QString> link = view->linkAtRange(location, &range);
        SCOPED_TRACE(c.text);
        if (!*c.link) {
            EXPECT_FALSE(link) << link->toStdString();
            EXPECT_EQ(range.location, NotFound);
            continue;
        }
        ASSERT_TRUE(link);
        EXPECT_EQ(*link, QString::fromUtf8(c.link));
        QString marked = view->string();
        marked.insert(qsizetype(range.end()), u']');
        marked.insert(qsizetype(range.location), u'[');
        EXPECT_EQ(marked, QString::fromUtf8(c.expected));
    }
    // The scheme search on its own: the text's end and a location before the scheme.
    const QString text = QStringLiteral("see http://a.b c");
    EXPECT_FALSE(QVTextView::linkWithSchemeAtInStringSearchRangeRange(QStringLiteral("http://"), 16, text,
                                                                      Range{0, 16}, nullptr));
    EXPECT_FALSE(QVTextView::linkWithSchemeAtInStringSearchRangeRange(QStringLiteral("http://"), 2, text,
                                                                      Range{0, 16}, nullptr));
    EXPECT_EQ(QVTextView::linkWithSchemeAtInStringSearchRangeRange(QStringLiteral("http://"), NotFound, text,
                                                                   Range{4, 10}, nullptr),
              QStringLiteral("http://a.b"));
}

// Followed links go only where it is safe: web addresses to the browser, documents of the
// editor to the editor, other files only shown in their folder; documentation links to the
// window.
TEST_F(LinksTest, FollowedLinksOpenSafely)
{
    DesktopOpener desktop;
    QList<QUrl> documents;
    QVLinkOpener::setDocumentOpener([&documents](const QUrl& url) {
        if (!url.path().endsWith(QLatin1String(".xml")))
            return false;
        documents.append(url);
        return true;
    });
    show(QStringLiteral("<r><!-- http://a.org/x file:/tmp/d.xml file:/usr/bin/tool javascript://x --></r>"));

    // A Ctrl-click on an address in a comment opens it, and leaves no highlight behind.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(at(QStringLiteral("a.org"))));
    ASSERT_EQ(desktop.opened().size(), 1);
    EXPECT_EQ(desktop.opened().at(0), QUrl(QStringLiteral("http://a.org/x")));
    EXPECT_EQ(view->highlightedLinkRange().location, NotFound);

    view->clickedOnLinkAtIndex(QStringLiteral("file:/tmp/d.xml"), at(QStringLiteral("d.xml")));
    EXPECT_EQ(documents, QList<QUrl>{QUrl(QStringLiteral("file:/tmp/d.xml"))});
    // Never the program itself: its folder.
    view->clickedOnLinkAtIndex(QStringLiteral("file:/usr/bin/tool"), at(QStringLiteral("tool")));
    ASSERT_EQ(desktop.opened().size(), 2);
    EXPECT_EQ(desktop.opened().at(1), QUrl::fromLocalFile(QStringLiteral("/usr/bin")));
    EXPECT_EQ(QVLinkOpener::openLink(QUrl(QStringLiteral("javascript:alert(1)"))), QVLinkOpener::Outcome::Refused);
    EXPECT_EQ(QVLinkOpener::openLink(QUrl(QStringLiteral("https://b.org"))), QVLinkOpener::Outcome::Browser);
    EXPECT_EQ(desktop.opened().size(), 3);

    // An element's name goes to its documentation.
    show(QStringLiteral("<root><item/></root>"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(at(QStringLiteral("tem"))));
    ASSERT_EQ(controller.specified.size(), 1u);
    EXPECT_EQ(controller.specified.front()->name(), QStringLiteral("item"));
    EXPECT_EQ(desktop.opened().size(), 3);
}

// Ctrl alone shows the caret's link (its characters underlined) and releasing it removes it;
// Ctrl-hover follows the pointer; Alt-hover selects the node under the pointer and releasing
// Alt brings the selection back, while an Alt-click keeps the node selected.
TEST_F(LinksTest, ModifierKeysAndHover)
{
    show(QStringLiteral("<root a|bc=\"1\"><!-- http://x.org --><b>t</b></root>"));
    QTest::keyPress(view.get(), Qt::Key_Control);
    EXPECT_EQ(view->highlightedLinkRange(), (Range{6, 3}));
    EXPECT_EQ(view->textStorage().attributeAtIndex(platform::UnderlineStyleAttributeName, 7).toInt(), 1);
    QTest::keyRelease(view.get(), Qt::Key_Control);
    EXPECT_EQ(view->highlightedLinkRange().location, NotFound);
    EXPECT_FALSE(view->textStorage().attributeAtIndex(platform::UnderlineStyleAttributeName, 7).isValid());

    moveMouse(at(QStringLiteral("x.org")), Qt::ControlModifier);
    EXPECT_EQ(view->highlightedLinkRange(), (Range{at(QStringLiteral("http")), 12}));
    moveMouse(at(QStringLiteral("x.org")), Qt::NoModifier);  // a move alone changes nothing
    QTest::keyRelease(view.get(), Qt::Key_Control);
    EXPECT_EQ(view->highlightedLinkRange().location, NotFound);

    const Range before = view->selectedRange();
    moveMouse(at(QStringLiteral("t</b>")), Qt::AltModifier);
    EXPECT_EQ(view->selectedRange(), (Range{at(QStringLiteral("t</b>")), 1}));  // the text node
    moveMouse(at(QStringLiteral("<b>")) + 1, Qt::AltModifier);
    EXPECT_EQ(view->selectedRange(), (Range{at(QStringLiteral("<b>")), 8}));  // the element
    QTest::keyRelease(view.get(), Qt::Key_Alt);
    EXPECT_EQ(view->selectedRange(), before);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, pointAt(at(QStringLiteral("<b>")) + 1));
    QTest::keyRelease(view.get(), Qt::Key_Alt);
    EXPECT_EQ(view->selectedRange(), (Range{at(QStringLiteral("<b>")), 8}));
    EXPECT_EQ(QVBeep::count(), 0u);
}

// The context menu leads with the node's XPath and ends with "Copy XPath" (which copies that
// XPath); over a link it also offers the way to follow it.
TEST_F(LinksTest, ContextMenuOfferingsByNodeAndLink)
{
    DesktopOpener desktop;
    show(QStringLiteral("<r><a k=\"v\">x</a><!-- see http://c.org --></r>"));
    std::unique_ptr<QMenu> menu(view->menuForEventAt(pointAt(at(QStringLiteral("k=")) + 1), Qt::NoModifier));
    QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 4);
    EXPECT_EQ(actions.first()->text(), QStringLiteral("/r[1]/a[1]/@k"));
    EXPECT_FALSE(actions.first()->isEnabled());
    EXPECT_TRUE(actions.at(1)->isSeparator());
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Goto Attribute Specification"));
    actions.last()->trigger();
    EXPECT_TRUE(desktop.opened().isEmpty());
    const auto copy = std::find_if(actions.begin(), actions.end(),
                                   [](QAction* a) { return a->text() == QLatin1String("Copy XPath"); });
    ASSERT_NE(copy, actions.end());
    (*copy)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/r[1]/a[1]/@k"));

    menu.reset(view->menuForEventAt(pointAt(at(QStringLiteral("c.org"))), Qt::NoModifier));
    actions = menu->actions();
    EXPECT_EQ(actions.first()->text(), QStringLiteral("/r[1]/comment()[1]"));
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Goto URL"));
    EXPECT_EQ(actions.at(actions.size() - 3)->text(), QStringLiteral("Copy XPath"));
    actions.last()->trigger();
    EXPECT_EQ(desktop.opened(), QList<QUrl>{QUrl(QStringLiteral("http://c.org"))});

    // Dark backgrounds get the white I-beam.
    QPalette dark = view->palette();
    dark.setColor(QPalette::Base, Qt::black);
    view->setPalette(dark);
    EXPECT_EQ(view->textCursorShape().shape(), Qt::BitmapCursor);
    dark.setColor(QPalette::Base, Qt::white);
    view->setPalette(dark);
    EXPECT_EQ(view->textCursorShape().shape(), Qt::IBeamCursor);
}
