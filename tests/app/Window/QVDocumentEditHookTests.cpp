// The edit hook and the edit engine on small documents, each change made through the view of
// a document window: which edit class takes it, whether it is handled without a full markup,
// and the tree and tags against a fresh parse of the same text; the marked-up ranges cache;
// the lazy copy of colours.
#include "EditTreeDump.h"
#include "FreshParseComparison.h"
#include "WindowTestSupport.h"

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Edit/QVEdit.h"
#include "app/Edit/QVMarkupMirror.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVDocumentEditHook.h"

#include <QTextCursor>
#include <QApplication>
#include <QInputMethodEvent>
#include <QClipboard>
#include <QTest>

using platform::NotFound;
using platform::Range;

namespace {

class EditHookTest : public WindowTest::WindowFixture {
protected:
    QVDocumentWindowController& open(const QString& text)
    {
        controllers.push_back(std::make_unique<QVDocumentWindowController>(nullptr, true));
        QVDocumentWindowController& controller = *controllers.back();
        controller.setFileContents(text);
        controller.window();
        controller.markupDocumentSynchronously();
        return controller;
    }
    static QStringList dump(const QVDocumentWindowController& controller)
    {
        return EditTest::TreeDump(*controller.XML()->document()).lines;
    }
    static QStringList freshDump(const QVDocumentWindowController& controller)
    {
        return EditTest::freshTreeAndTagLines(controller.textView()->string()).first;
    }
    // The node of each character as a line of the tree's dump (lazy colours copied first).
    static QStringList tags(QVDocumentWindowController& controller) { return EditTest::liveTagLines(controller); }
    static QStringList freshTags(const QVDocumentWindowController& controller)
    {
        return EditTest::freshTreeAndTagLines(controller.textView()->string()).second;
    }
    static void type(QVDocumentWindowController& controller, Range at, const QString& text)
    {
        controller.textView()->setSelectedRange(at);
        // Each character comes as an input method's commit: typed text, without the typing
        // aids (pairs, closing tags, the completion pop-up), which have tests of their own.
        for (const QChar c : text) {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(controller.textView(), &commit);
        }
    }
    static void paste(QVDocumentWindowController& controller, Range at, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        controller.textView()->setSelectedRange(at);
        QTest::keySequence(controller.textView(), QKeySequence::Paste);
    }
};

// `before` marks the replaced range with ‹ and › (a caret when empty); the replacement is
// typed one character at a time, or pasted.
struct Case {
    const char* name;
    const char16_t* before;
    const char16_t* replacement;
    bool pasted;
    const char* editClass;
    bool handled;        // merged completely: no full markup follows
    bool fullMarkup;     // the hook schedules a full markup
};

TEST_F(EditHookTest, EachKindOfEditIsHandledOrLeftToAFullMarkup)
{
    const Case cases[] = {
        {"a letter in text", u"<p>he‹›llo</p>", u"x", false, "QVEditText", true, false},
        {"a letter at the start of text", u"<p><b/>‹›hello</p>", u"x", false, "QVEditText", true, false},
        {"text replaced over a selection", u"<p>h‹ell›o</p>", u"ipp", true, "QVEditText", true, false},
        {"white space between tags", u"<a>‹›<b/></a>", u" ", false, "QVEditWhitespace", false, false},
        // Outside the root the document holds white space: its characters name the document.
        {"white space after the root", u"<a><b/></a>‹›", u" ", false, "QVEditWhitespace", false, false},
        {"a line end after the root", u"<a>x</a>\r\n‹›", u"\r\n", true, "QVEditWhitespace", false, false},
        {"white space after the XML declaration", u"<?xml version=\"1.0\"?>‹›<a/>", u"\n", true, "QVEditWhitespace",
         false, false},
        {"white space after a comment before the root", u"<!-- c -->‹›\n<a/>", u" ", false, "QVEditWhitespace", false,
         false},
        {"white space where spaces are kept", u"<a xml:space=\"preserve\"><c/>‹›<b/></a>", u" ", false,
         "QVEditWhitespace", false, true},
        {"an attribute value", u"<a b=\"1‹›\">x</a>", u"2", false, "QVEditGeneric", true, false},
        {"a new attribute", u"<a‹›>x</a>", u" c=\"3\"", true, "QVEditGeneric", true, false},
        {"a schema-related attribute", u"<a xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"‹›>x</a>",
         u" xsi:nil=\"true\"", true, "QVEditGeneric", false, true},
        {"a namespace declaration", u"<a‹›>x</a>", u" xmlns:p=\"u\"", true, "QVEditGeneric", false, true},
        {"xml:space changed", u"<a‹›><b/> </a>", u" xml:space=\"preserve\"", true, "QVEditGeneric", false, true},
        {"the XML declaration's target retyped", u"<?xm‹›l version=\"1.0\"?>\n<a/>", u"Z", false, "QVEditGeneric",
         false, true},
        {"inside a comment", u"<a><!-- no‹›te --></a>", u"x", false, "QVEditComment", true, false},
        {"a comment pasted", u"<a>x‹›</a>", u"<!-- c -->", true, "QVEditNewComment", false, true},
        {"inside CDATA", u"<a><![CDATA[x‹›y]]></a>", u"z", false, "QVEdit", false, true},
        {"a broken CDATA opening", u"<a><![CD‹›ATA[xy]]></a>", u"z", false, "QVEditDTD", false, true},
        {"a DTD declaration", u"<!DOCTYPE a [<!ELEMENT a (#PC‹›DATA)>]><a/>", u"X", false, "QVEditDTD", false, true},
        {"a \"<\" in text", u"<p>ab‹›cd</p>", u"<", false, "QVEditText", false, true},
        {"a \"&\" in text", u"<p>ab‹›cd</p>", u"&", false, "QVEditText", false, true},
        {"an undefined entity", u"<p>ab‹›</p>", u"&zz;", true, "QVEditText", false, true},
        {"an entity of the DTD", u"<!DOCTYPE p [<!ENTITY e \"E\">]><p>ab‹›</p>", u"&e;", true, "QVEditText", false,
         true},
        {"a tag split by \">\"", u"<p><b c=\"1\"‹› d=\"2\"/></p>", u">", false, "QVEditGeneric", false, true},
        {"a closing tag pasted", u"<p>a‹›b</p>", u"</i>", true, "QVEditClosingTag", false, true},
        {"an element pasted", u"<p>a‹›b</p>", u"<i></i>", true, "QVEditNewElementWithClosingTag", false, true},
        {"a self-closing element pasted", u"<p>a‹›b</p>", u"<i/>", true, "QVEditNewSelfClosingElement", false, true},
        {"inside an entity reference", u"<p>a&a‹›mp;b</p>", u"x", false, "QVEdit", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString before = QString::fromUtf16(c.before);
        const qsizetype start = before.indexOf(u'‹'), stop = before.indexOf(u'›');
        const Range replaced{quint64(start), quint64(stop - start - 1)};
        before.remove(u'‹').remove(u'›');
        QVDocumentWindowController& controller = open(before);
        QVDocumentEditHook& hook = *controller.editHook();
        if (c.pasted)
            paste(controller, replaced, QString::fromUtf16(c.replacement));
        else
            type(controller, replaced, QString::fromUtf16(c.replacement));
        EXPECT_STREQ(hook.lastEditClass(), c.editClass);
        EXPECT_EQ(hook.lastEditHandled(), c.handled);
        EXPECT_EQ(controller.markupExchange()->fullMarkupRequired(), c.fullMarkup);
        // Nothing of the user's text is ever rewritten.
        QString expected = before;
        expected.replace(qsizetype(replaced.location), qsizetype(replaced.length), QString::fromUtf16(c.replacement));
        EXPECT_EQ(controller.textView()->string(), expected);
        if (!c.fullMarkup) {
            EXPECT_EQ(dump(controller), freshDump(controller));
            EXPECT_EQ(tags(controller), freshTags(controller));
        }
        controller.markupDocumentSynchronously();
        EXPECT_EQ(dump(controller), freshDump(controller));
        EXPECT_EQ(tags(controller), freshTags(controller));
    }
}

TEST_F(EditHookTest, RenamingATagRenamesItsPartnerAsOneMoreStepOfTheSameUndo)
{
    QVDocumentWindowController& controller = open(QStringLiteral("<r><a k=\"1\">x</a></r>"));
    type(controller, Range{5, 0}, QStringLiteral("b"));
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r><ab k=\"1\">x</ab></r>"));
    EXPECT_TRUE(controller.editHook()->lastEditHandled());
    EXPECT_EQ(dump(controller), freshDump(controller));
    EXPECT_EQ(tags(controller), freshTags(controller));

    // One undo takes both back, and the closing tag is not renamed again on the way.
    controller.textView()->breakUndoCoalescing();
    controller.textView()->textViewUndoManager()->undo();
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r><a k=\"1\">x</a></r>"));
    controller.markupDocumentSynchronously();
    controller.textView()->textViewUndoManager()->redo();
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r><ab k=\"1\">x</ab></r>"));

    // A retyped closing tag renames the opening tag, attributes kept.
    controller.markupDocumentSynchronously();
    type(controller, Range{18, 0}, QStringLiteral("c"));
    EXPECT_STREQ(controller.editHook()->lastEditClass(), "QVEditClosingTag");
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<r><abc k=\"1\">x</abc></r>"));
    EXPECT_EQ(dump(controller), freshDump(controller));
    EXPECT_EQ(tags(controller), freshTags(controller));
}

TEST_F(EditHookTest, AnOpeningTagPastedIntoTextSplitsItAndTakesTheFollowingSiblings)
{
    QVDocumentWindowController& controller = open(QStringLiteral("<p>hello world<i>z</i></p>"));
    paste(controller, Range{10, 0}, QStringLiteral("<b>"));
    EXPECT_STREQ(controller.editHook()->lastEditClass(), "QVEditNewElementOpeningTag");
    EXPECT_TRUE(controller.markupExchange()->fullMarkupRequired());
    // Before the full markup: the text before stays the old node, the text after is a new
    // node right after the element, and the element (without a closing tag) takes it and
    // every later sibling.
    const auto p = controller.XML()->document()->rootElement();
    ASSERT_EQ(p->childCount(), 2u);
    EXPECT_EQ(p->childAtIndex(0)->stringValue(), QStringLiteral("hello w"));
    EXPECT_EQ(p->childAtIndex(0)->range(), (Range{3, 7}));
    const auto b = p->childAtIndex(1);
    EXPECT_EQ(b->name(), QStringLiteral("b"));
    ASSERT_EQ(b->childCount(), 2u);
    EXPECT_EQ(b->childAtIndex(0)->stringValue(), QStringLiteral("orld"));
    EXPECT_EQ(b->childAtIndex(0)->range(), (Range{13, 4}));
    EXPECT_EQ(b->childAtIndex(1)->name(), QStringLiteral("i"));

    // A self-closing element leaves the text after it as its sibling.
    QVDocumentWindowController& other = open(QStringLiteral("<p>hello world</p>"));
    paste(other, Range{10, 0}, QStringLiteral("<br/>"));
    const auto q = other.XML()->document()->rootElement();
    ASSERT_EQ(q->childCount(), 3u);
    EXPECT_EQ(q->childAtIndex(1)->name(), QStringLiteral("br"));
    EXPECT_EQ(q->childAtIndex(2)->stringValue(), QStringLiteral("orld"));
    EXPECT_EQ(q->childAtIndex(2)->range(), (Range{15, 4}));
}

TEST_F(EditHookTest, MarkedUpRangesFollowEditsThroughTheLog)
{
    QVDocumentWindowController& controller = open(QString(60, u'x').prepend(QStringLiteral("<a>")).append(QStringLiteral("</a>")));
    QVDocumentEditHook& hook = *controller.editHook();
    hook.invalidateMarkedupRangesCache();
    hook.didMarkupRange(Range{10, 10});
    hook.didMarkupRange(Range{30, 10});
    struct Ask {
        Range asked, answer;
    };
    const Ask asks[] = {{{12, 6}, {NotFound, 0}}, {{15, 10}, {20, 5}}, {{25, 10}, {25, 5}}, {{0, 5}, {0, 5}},
                        {{5, 40}, {5, 40}}};
    for (const Ask& ask : asks)
        EXPECT_EQ(hook.markupSubrangeForRange(ask.asked), ask.answer) << platform::stringFromRange(ask.asked).toStdString();

    // (Ranges are {location, length}.)
    hook.didMarkupRange(Range{20, 10});
    EXPECT_EQ(hook.markedUpRanges(), (std::vector<Range>{{10, 20}, {30, 10}}));
    hook.didMarkupRange(Range{0, 5});
    EXPECT_EQ(hook.markedUpRanges(), (std::vector<Range>{{0, 5}, {10, 20}, {30, 10}}));
    hook.invalidateMarkedupRangesCache();
    hook.didMarkupRange(Range{10, 10});
    hook.didMarkupRange(Range{0, 10});
    EXPECT_EQ(hook.markedUpRanges(), (std::vector<Range>{{0, 20}}));
}

TEST_F(EditHookTest, MarkedUpRangesMoveWithTextTypedBeforeThem)
{
    QVDocumentWindowController& controller = open(QStringLiteral("<r><a>x</a><b>") + QString(40, u'y') + QStringLiteral("</b></r>"));
    QVDocumentEditHook& hook = *controller.editHook();
    hook.invalidateMarkedupRangesCache();
    hook.didMarkupRange(Range{20, 10});
    type(controller, Range{6, 0}, QStringLiteral("abc"));
    EXPECT_EQ(hook.markedUpRanges().back(), (Range{23, 10}));
}

TEST_F(EditHookTest, ColoursComeOnlyFromAResultOfTheTextShown)
{
    QVDocumentWindowController& controller = open(QStringLiteral("<a>one</a>"));
    // A result made for another text never colours this one: nothing is copied, the cache
    // is emptied and a full markup is due.
    auto stale = std::make_shared<QVXML>();
    stale->markupURLSupplementalDTDVersionVersionCheck(QStringLiteral("<b>two</b>"), platform::URL(), nullptr,
                                                       controller.markupExchange()->documentVersion(), nullptr);
    controller.installMarkupResult(stale);
    controller.markupExchange()->setFullMarkupRequired(false);
    controller.editHook()->invalidateMarkedupRangesCache();
    EXPECT_FALSE(controller.editHook()->markupRangeRestoreSelection(Range{0, 10}, false));
    EXPECT_TRUE(controller.editHook()->markedUpRanges().empty());
    EXPECT_TRUE(controller.markupExchange()->fullMarkupRequired());
    EXPECT_EQ(controller.textView()->string(), QStringLiteral("<a>one</a>"));
}

TEST_F(EditHookTest, AFragmentTooLargeForTheKeystrokeGoesToTheBackground)
{
    QString text = QStringLiteral("<a>");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("<p>line of text</p>");
    text += QStringLiteral("</a>");
    QVDocumentWindowController& controller = open(text);
    const auto before = controller.editHook()->statistics();
    // A "<" in text makes a fragment that runs to the end of a 380,000-unit text.
    type(controller, Range{10, 0}, QStringLiteral("<"));
    EXPECT_EQ(controller.editHook()->statistics().fragments, before.fragments);
    EXPECT_TRUE(controller.markupExchange()->fullMarkupRequired());
    // A letter in text still is handled at once.
    controller.textView()->setSelectedRange(Range{11, 0});
    QTest::keyClick(controller.textView(), Qt::Key_Backspace);
    controller.markupDocumentSynchronously();
    type(controller, Range{30, 0}, QStringLiteral("x"));
    EXPECT_TRUE(controller.editHook()->lastEditHandled());
}

// A splice into a large parsed tree would build the tree's whole platform tree on the
// keystroke: it is left to the full markup that follows any splice. (A text with a parse
// error comes back from the markup thread with no platform tree: nothing validated it.)
TEST_F(EditHookTest, ASpliceIntoALargeParsedTreeIsLeftToTheFullMarkup)
{
    QString text = QStringLiteral("<a>");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("<p>line of text</p>");
    text += QStringLiteral("</a>");
    QVDocumentWindowController& controller = open(text);
    type(controller, Range{10, 0}, QStringLiteral("<"));
    QVMarkupExchange& markup = *controller.markupExchange();
    for (int i = 0; i < 2000 && markup.fullMarkupRequired(); ++i)
        QTest::qWait(5);
    ASSERT_FALSE(markup.fullMarkupRequired());
    ASSERT_TRUE(controller.XML()->document()->rootElement()->isLean());
    paste(controller, Range{40, 0}, QStringLiteral("<i/>"));
    EXPECT_STREQ(controller.editHook()->lastEditClass(), "QVEditNewSelfClosingElement");
    EXPECT_TRUE(markup.fullMarkupRequired());
    EXPECT_TRUE(controller.XML()->document()->rootElement()->isLean());
    controller.textView()->setSelectedRange(Range{11, 0});
    QTest::keyClick(controller.textView(), Qt::Key_Backspace);
    controller.markupDocumentSynchronously();
    EXPECT_EQ(dump(controller), freshDump(controller));
}

TEST_F(EditHookTest, ANewResultColoursLazilyAndTheReplacedTreesTagsAreNeverFollowed)
{
    QString text = QStringLiteral("<a>");
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("<p>line of text</p>\n");
    text += QStringLiteral("</a>");
    QVDocumentWindowController& controller = open(text);
    controller.editHook()->markupRestoreSelection(false, false);
    // A second result replaces the tree; only what is in view and around the caret takes its
    // tags at once.
    controller.markupDocumentSynchronously();
    const quint64 far = quint64(text.size()) - 19;  // in the last "line", out of view
    auto tagAt = [&controller](quint64 i) {
        return controller.textView()->textStorage().attributeAtIndex(QVXMLNodeAttributeName, i)
            .value<std::shared_ptr<QVXMLStringAttribute>>();
    };
    ASSERT_TRUE(tagAt(far));
    EXPECT_EQ(tagAt(far)->node(), nullptr);
    ASSERT_TRUE(tagAt(5) && tagAt(5)->node());
    // An edit where the old tags are left (made without moving the caret there, which would
    // tag the caret's neighbourhood first) is no handled edit: the whole text is marked up.
    QTextCursor elsewhere(controller.textView()->document());
    elsewhere.setPosition(int(far));
    elsewhere.insertText(QStringLiteral("x"));
    EXPECT_FALSE(controller.editHook()->lastEditHandled());
    EXPECT_TRUE(controller.markupExchange()->fullMarkupRequired());
    controller.markupDocumentSynchronously();
    EXPECT_EQ(dump(controller), freshDump(controller));
    // Where the caret goes, the new tags follow (queued after the move): a letter is merged.
    controller.textView()->setSelectedRange(Range{6, 0});
    QCoreApplication::processEvents();
    type(controller, Range{6, 0}, QStringLiteral("x"));
    EXPECT_TRUE(controller.editHook()->lastEditHandled());
    EXPECT_EQ(dump(controller), freshDump(controller));
}

TEST(MarkupMirror, PiecesAreThePartsOfARangeThatNoChangeTouched)
{
    auto text = std::make_shared<QVMarkedUpText>(QStringLiteral("0123456789"), std::nullopt, platform::Colour());
    QVMarkupMirror mirror;
    mirror.reset(text);
    mirror.replaceCharacters(Range{2, 2}, 3);  // "01abc456789"
    mirror.replaceCharacters(Range{8, 1}, 0);  // "01abc45689"
    const auto pieces = mirror.piecesForRange(Range{0, 10});
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].current, (Range{0, 2}));
    EXPECT_EQ(pieces[0].resultLocation, 0u);
    EXPECT_EQ(pieces[1].current, (Range{5, 3}));
    EXPECT_EQ(pieces[1].resultLocation, 4u);
    EXPECT_EQ(pieces[2].current, (Range{8, 2}));
    EXPECT_EQ(pieces[2].resultLocation, 8u);
}

}  // namespace
