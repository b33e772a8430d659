/*
 * Checks how a change to marked-up text is classified: which QVEdit class is chosen and which part
 * of the new text becomes its fragment. Window joins a QVXML to a text view and builds an edit
 * each time the view's storage processes a change, so a test changes the text and then looks at
 * window.edit. Tables of Case rows go through check(), which turns marked strings into ranges;
 * other tests type keys, read an edit's fields, provoke failed checks or call the predicates
 * directly. The markup is parsed once per Window, so a second change is classified against node
 * ranges from before the first.
 */
#include "app/Edit/QVEdit.h"
#include "app/Edit/QVEditDelegate.h"
#include "app/Edit/QVEditSource.h"
#include "app/Editor/QVTextView.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParser.h"
#include "platform/text/TextStorageDelegate.h"

#include <QTest>

#include <gtest/gtest.h>

using platform::NotFound;
using platform::Range;

namespace {

// A marked-up text in a view, whose storage classifies each change as the window's edit
// hook does: while the storage processes it.
struct Window : QVEditSource, QVEditDelegate, platform::TextStorageDelegate {
    explicit Window(const QString& text) : view(nullptr, text)
    {
        // This runs for every Window, so initializing the parser must bear being repeated.
        QVParser::initialize();
        markup.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
        // The parsed text carries the attributes that link characters to nodes, which the
        // classification relies on. Without a parsed result the view keeps the plain text given to
        // its constructor.
        if (markup.attributedString())
            view.textStorage().replaceCharacters(Range{0, view.textStorage().length()},
                                                 markup.attributedString()->attributedString());
        // Set last, so that putting in the parsed text is not itself classified: edit stays null
        // until the test makes its own change.
        view.textStorage().setDelegate(this);
    }
    // The members are destroyed after this body runs. Clearing the delegate first keeps the
    // storage from calling back into a Window that is already being torn down.
    ~Window() override { view.textStorage().setDelegate(nullptr); }
    QVTextView* textView() override { return &view; }
    QVXML* XML() override { return &markup; }
    void textStorageWillProcessEditing(platform::TextStorage&) override
    {
        // Runs inside the change, so the edit exists by the time the changing call returns. Each
        // change replaces the previous edit, and window.edit describes the last one only.
        edit = QVEdit::editForEditSourceDelegate(this, this);
    }

    // Members are destroyed in reverse order, so the edit, which refers to this markup, goes first
    // and the markup last.
    QVXML markup;
    QVTextView view;
    std::unique_ptr<QVEdit> edit;
};

// `before` marks the replaced range with ‹ and ›; `after` marks the fragment with « and »
// (no marks: no fragment). The new text takes the attributes of the text it replaces (as a
// paste does), or those at `tagFrom` of the text before, as a command that tags its text
// with the node it rewrites does: the "<" of a start tag reports the enclosing element.
struct Case {
    const char* name;
    const char16_t* before;
    const char16_t* replacement;
    // The expected className(). In these tables plain "QVEdit" goes with no fragment, but a more
    // specific class may lack one too, so class and range are checked separately.
    const char* editClass;
    const char16_t* after;
    // An index into the text before the change, with the marks taken out; -1 passes no attributes.
    // In <r><a x='1'></a></r> index 4 is the "a" of the inner tag, while index 3, its "<", would
    // give the element r.
    qint64 tagFrom = -1;
};

// Both positions are found before the marks are removed, so the length leaves out the opening
// mark. In "<p>hel‹l›o</p>" the marks stand at 6 and 8, which gives {6, 8 - 6 - 1} = {6, 1}.
// Positions count UTF-16 units. A text needs both marks or neither.
QString unmarked(QString text, QChar open, QChar close, Range* range)
{
    const qsizetype start = text.indexOf(open);
    const qsizetype end = text.indexOf(close);
    *range = start < 0 ? Range{NotFound, 0} : Range{quint64(start), quint64(end - start - 1)};
    text.remove(open);
    text.remove(close);
    return text;
}

void check(const Case& c, bool completing = false)
{
    SCOPED_TRACE(c.name);
    Range replaced, fragment;
    const QString before = unmarked(QString::fromUtf16(c.before), u'‹', u'›', &replaced);
    // Without marks this gives {NotFound, 0}, the same range an edit without a fragment answers,
    // so one comparison serves both kinds of row.
    const QString after = unmarked(QString::fromUtf16(c.after), u'«', u'»', &fragment);
    Window window(before);
    // Must come before the change, because the edit is classified while the change is being made.
    window.view.setCompleting(completing);
    // Read before the change, while the index still fits the old text.
    const platform::TextAttributes tags =
        c.tagFrom >= 0 ? window.view.textStorage().attributesAtIndex(quint64(c.tagFrom)) : platform::TextAttributes();
    // A failed ASSERT returns from check() only, so the remaining rows of the table still run.
    ASSERT_TRUE(window.view.changePoint().changeTextInRangesReplacementStrings(
        {replaced}, {QString::fromUtf16(c.replacement)}, c.tagFrom >= 0 ? &tags : nullptr));
    // Checked before the ranges, which mean nothing if the text is not the expected one.
    ASSERT_EQ(window.view.string(), after);
    ASSERT_NE(window.edit, nullptr);
    EXPECT_STREQ(window.edit->className(), c.editClass);
    EXPECT_EQ(window.edit->range(), fragment);
    // The edited range lies in the new text: it starts where the replaced range did and is as long
    // as the replacement. A deletion at 6 gives {6, 0}.
    EXPECT_EQ(window.edit->editedRange(), (Range{replaced.location, quint64(QString::fromUtf16(c.replacement).size())}));
}

}  // namespace

TEST(QVEditFactory, TypingDeletingAndPastingInText)
{
    // A text fragment runs from the markup or reference before the change to the one after it:
    // "helxlo" is {3, 6}. A typed "<" or "&" opens something unclosed, so the fragment reaches the
    // end of the text: in <a>te<xt</a> it is {3, 9}. QVEditWhitespace needs blanks inserted where
    // only blanks or nothing stood; replacing a letter by a space or deleting a blank is
    // QVEditText.
    const Case cases[] = {
        {"a letter in a word", u"<p>hel‹›lo</p>", u"x", "QVEditText", u"<p>«helxlo»</p>"},
        {"a deletion in a word", u"<p>hel‹l›o</p>", u"", "QVEditText", u"<p>«helo»</p>"},
        {"a space between tags", u"<r><a>‹›</a></r>", u" ", "QVEditWhitespace", u"<r><a>« »</a></r>"},
        {"a character replaced by a space", u"<a>‹x›</a>", u" ", "QVEditText", u"<a>« »</a>"},
        {"a new line into white space", u"<r>\r\n‹›</r>", u"\r\n", "QVEditWhitespace", u"<r>«\r\n\r\n»</r>"},
        {"CR LF counts two", u"<p>a\r\nb‹›c</p>", u"x", "QVEditText", u"<p>«a\r\nbxc»</p>"},
        {"astral counts two", u"<p>\U0001F600‹›</p>", u"x", "QVEditText", u"<p>«\U0001F600x»</p>"},
        {"a '<' runs to the end", u"<a>te‹›xt</a>", u"<", "QVEditText", u"<a>«te<xt</a>»"},
        {"an '&' runs to the end", u"<a>te‹›xt</a>", u"&", "QVEditText", u"<a>«te&xt</a>»"},
        {"after a reference", u"<a>&amp;‹›x</a>", u"y", "QVEditText", u"<a>&amp;«yx»</a>"},
        {"before a reference", u"<a>x‹›&amp;</a>", u"y", "QVEditText", u"<a>«xy»&amp;</a>"},
        {"after a reference with no bracket before", u"&amp;‹›x", u"y", "QVEditText", u"&amp;«yx»"},
        {"a whole element deleted", u"<r>x‹<b/>›y</r>", u"", "QVEditText", u"<r>«xy»</r>"},
        {"a comment's text", u"<a><!-- co‹›mment --></a>", u"x", "QVEditComment", u"<a>«<!-- coxmment -->»</a>"},
        {"a deletion in a comment", u"<a><!-- co‹m›ment --></a>", u"", "QVEditComment", u"<a>«<!-- coment -->»</a>"},
        {"a paste into a comment", u"<a><!-- x ‹›--></a>", u"y\r\n", "QVEditComment", u"<a>«<!-- x y\r\n-->»</a>"},
        {"a deletion in white space", u"<r>\r\n‹ ›</r>", u"", "QVEditText", u"<r>«\r\n»</r>"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(QVEditFactory, TypingInTagsDeclarationsAndSections)
{
    // Here the fragment is the whole tag, declaration or section with its brackets, even over
    // several lines, and ends with the text if nothing closes it. The CDATA row depends on index
    // 2, the ">" of <a>: the same change without those attributes gets no fragment in
    // ChangesWithoutAFragment.
    const Case cases[] = {
        {"an attribute name", u"<a ti‹›tle=\"1\">x</a>", u"x", "QVEditGeneric", u"«<a tixtle=\"1\">»x</a>"},
        {"a deletion in a tag", u"<a t‹i›tle='1'/>", u"", "QVEditGeneric", u"«<a ttle='1'/>»"},
        {"a tag over lines", u"<r><a\r\n  ti‹›tle='1'/></r>", u"x", "QVEditGeneric", u"<r>«<a\r\n  tixtle='1'/>»</r>"},
        {"after a reference in a value", u"<a t=\"&amp;‹›\"/>", u"x", "QVEditGeneric", u"«<a t=\"&amp;x\"/>»"},
        {"a closing tag", u"<a>x</a‹›>", u"b", "QVEditClosingTag", u"<a>x«</ab>»"},
        {"a '>' typed ends the tag", u"<r><a‹›</r>", u">", "QVEditGeneric", u"<r>«<a>»</r>"},
        {"an unclosed tag at the end", u"<r>x</r><a ‹›", u"b", "QVEditGeneric", u"<r>x</r>«<a b»"},
        {"an instruction", u"<?pi da‹›ta?><r/>", u"x", "QVEditGeneric", u"«<?pi daxta?>»<r/>"},
        {"an element declaration", u"<!DOCTYPE r [<!ELEMENT r (#PC‹›DATA)>]><r/>", u"x", "QVEditDTD",
         u"<!DOCTYPE r [«<!ELEMENT r (#PCxDATA)>»]><r/>"},
        {"a CDATA opening, the new text tagged with the element", u"<a><![CDATA[‹›x]]></a>", u"y", "QVEditCDATA",
         u"<a>«<![CDATA[yx]]>»</a>", 2},
        {"a paste into a declaration", u"<!DOCTYPE r [<!ELEMENT r (#PCDATA)‹›>]><r/>", u"*\n", "QVEditDTD",
         u"<!DOCTYPE r [«<!ELEMENT r (#PCDATA)*\n>»]><r/>"},
        {"a document type without a subset", u"<!DOCTYPE r‹›><r/>", u"x", "QVEditDTD", u"«<!DOCTYPE rx>»<r/>"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(QVEditFactory, PastingMarkup)
{
    // The fragment is exactly the pasted text, blanks included: "<b/>" after "<a>te" is {5, 4}.
    // The last two rows rewrite an existing element and need index 4, since the new text must
    // carry the node of the element it replaces to count as QVEditExistingElement.
    const Case cases[] = {
        {"a self-closing element", u"<a>te‹›xt</a>", u"<b/>", "QVEditNewSelfClosingElement", u"<a>te«<b/>»xt</a>"},
        {"an empty element", u"<a>te‹›xt</a>", u"<b></b>", "QVEditNewElementWithClosingTag", u"<a>te«<b></b>»xt</a>"},
        {"an element in blanks", u"<a>‹›</a>", u" <b></b>\r\n", "QVEditNewElementWithClosingTag",
         u"<a>« <b></b>\r\n»</a>"},
        {"a closing tag", u"<a>te‹›xt</a>", u"</b>", "QVEditClosingTag", u"<a>te«</b>»xt</a>"},
        {"a comment", u"<a>te‹›xt</a>", u"<!-- x -->", "QVEditNewComment", u"<a>te«<!-- x -->»xt</a>"},
        {"an opening tag", u"<a>te‹›xt</a>", u"<b>", "QVEditNewElementOpeningTag", u"<a>te«<b>»xt</a>"},
        {"an element made self-closing", u"<r>‹<a x='1'></a>›</r>", u"<a x='1'/>", "QVEditExistingElement",
         u"<r>«<a x='1'/>»</r>", 4},
        {"a self-closing element given a closing tag", u"<r>‹<p:a xmlns:p='u'/>›</r>", u"<p:a xmlns:p='u'></p:a>",
         "QVEditExistingElement", u"<r>«<p:a xmlns:p='u'></p:a>»</r>", 4},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(QVEditFactory, ChangesWithoutAFragment)
{
    // Several rows are near twins of rows above and mark where a class stops applying: a rewrite
    // without the element's attributes, one whose attribute value changed, or one that would lose
    // a child. The last row keeps the class QVEditGeneric although no bracket bounds a fragment.
    const Case cases[] = {
        {"two opening tags", u"<a>te‹›xt</a>", u"<a><b>", "QVEdit", u"<a>te<a><b>xt</a>"},
        {"an element with content", u"<a>te‹›xt</a>", u"<b>x</b>", "QVEdit", u"<a>te<b>x</b>xt</a>"},
        {"an element rewritten, tagged as pasted", u"<r>‹<a x='1'></a>›</r>", u"<a x='1'/>", "QVEdit",
         u"<r><a x='1'/></r>"},
        {"an unbalanced element", u"<a>‹›</a>", u"<b>x", "QVEdit", u"<a><b>x</a>"},
        {"text and a closing tag", u"<a>‹›</a>", u"x</b>", "QVEdit", u"<a>x</b></a>"},
        {"a comment and more", u"<a>‹›</a>", u"<!-- x --> -->", "QVEdit", u"<a><!-- x --> --></a>"},
        {"an element that does not match", u"<r>‹<a x='1'></a>›</r>", u"<a x='2'/>", "QVEdit", u"<r><a x='2'/></r>", 4},
        {"an element with children made self-closing", u"<r>‹<a><b/></a>›</r>", u"<a/>", "QVEdit", u"<r><a/></r>", 4},
        {"inside a reference", u"<a>&am‹›p;</a>", u"x", "QVEdit", u"<a>&amxp;</a>"},
        {"an unclosed tag before another", u"<r><a ‹›<b/></r>", u"x", "QVEdit", u"<r><a x<b/></r>"},
        {"a document type before its subset", u"<!DOCTYPE r‹› [<!ELEMENT r EMPTY>]><r/>", u"x", "QVEdit",
         u"<!DOCTYPE rx [<!ELEMENT r EMPTY>]><r/>"},
        {"CDATA content", u"<a><![CDATA[x‹›y]]></a>", u"<", "QVEdit", u"<a><![CDATA[x<y]]></a>"},
        {"CDATA opening", u"<a><![CDATA[‹›x]]></a>", u"y", "QVEdit", u"<a><![CDATA[yx]]></a>"},
        {"before any bracket", u"‹›abc", u"x", "QVEditGeneric", u"xabc"},
    };
    for (const Case& c : cases)
        check(c);
}

// Keys typed into the view reach the factory with the typing attributes of the caret.
TEST(QVEditFactory, TypedKeys)
{
    Window window(QStringLiteral("<a>\r\n<!-- note -->\r\n</a>"));
    // Each line break counts two: "<a>" and CR LF take 0 to 4, the comment starts at 5, and "n"
    // and "o" are at 10 and 11.
    window.view.setSelectedRange(Range{12, 0});  // after "no"
    window.view.update(nullptr);
    QTest::keyClicks(&window.view, QStringLiteral("w"));
    ASSERT_NE(window.edit, nullptr);
    EXPECT_STREQ(window.edit->className(), "QVEditComment");
    // Taking the text at the range checks both ends at once: the comment with the new letter is
    // {5, 14}.
    EXPECT_EQ(window.view.textStorage().string().substring(window.edit->range()), QStringLiteral("<!-- nowte -->"));
}

TEST(QVEditFactory, CompletionAndTheFieldsOfAnEdit)
{
    check({"while completing", u"<a>te‹›xt</a>", u"x", "QVEditCompletion", u"<a>texxt</a>"}, true);
    Window window(QStringLiteral("<r><a x='1'>t</a></r>"));
    window.view.setCompleting(true);
    // Position 7 is just after the attribute name x, so the two changes give x2='1' and then
    // x32='1'. Both stay inside the start tag of a.
    window.view.changeTextInRangeReplacementString(Range{7, 0}, QStringLiteral("2"));
    EXPECT_FALSE(window.edit->shouldMarkupDocument());
    window.view.setCompleting(false);
    window.view.changeTextInRangeReplacementString(Range{7, 0}, QStringLiteral("3"));
    EXPECT_TRUE(window.edit->shouldMarkupDocument());
    // An attribute's element is the node the edit concerns.
    ASSERT_NE(window.edit->existingNode(), nullptr);
    EXPECT_EQ(window.edit->existingNode()->name(), QStringLiteral("a"));
    // Counts the last change alone, not the two together.
    EXPECT_EQ(window.edit->changeInLength(), 1);
    EXPECT_EQ(window.edit->XML(), &window.markup);
    EXPECT_EQ(window.edit->dummyOpeningTag(), QStringLiteral("<dummy>"));
    EXPECT_EQ(window.edit->fragmentOpeningTagRange(), (Range{NotFound, 0}));
}

// Failed consistency checks are reported through the internal-error route; the edit is made
// all the same, and a fragment never reaches past the end of the text.
TEST(QVEditFactory, InternalChecksAreReported)
{
    // Being static, the list can be used by a lambda that captures nothing. It also outlives the
    // test, so it is cleared in case the test runs again in the same process.
    static QStringList presented;
    presented.clear();
    QVErrorRecoveryAttempter::setPresentationHandler([](const platform::Error& e) { presented << e.description(); });
    // Drops the log output of the failures provoked below. Sink and handler are shared by the
    // whole process, so both are put back before the checks.
    quorvel_log_client->setSink([](int, const QByteArray&) {}, false);
    Window window(QStringLiteral("<r/><!-- abc -->"));
    // Location and length are both close to the top of the range, so each trips its own check. The
    // checks only report: the edit is still built and keeps the range it was given.
    QVEdit overflowed(Range{NotFound - 5, NotFound - 5}, &window, nullptr);
    EXPECT_EQ(overflowed.range(), (Range{NotFound - 5, NotFound - 5}));
    // The comment's stored range no longer fits the text (nothing brought the tree up to date
    // after the first change): the second change has no fragment.
    window.view.changeTextInRangeReplacementString(Range{0, 4}, QString());
    // The text has 16 characters, 12 after the deletion and 13 with the "x". The tree still has
    // the comment at {4, 12}, ending at 16, and the added character makes that 17, past the 13
    // there are.
    window.view.changeTextInRangeReplacementString(Range{6, 0}, QStringLiteral("x"));
    quorvel_log_client->setSink(nullptr, true);
    QVErrorRecoveryAttempter::setPresentationHandler(nullptr);
    EXPECT_STREQ(window.edit->className(), "QVEdit");
    EXPECT_EQ(window.edit->range(), (Range{NotFound, 0}));
    // Two reports come from the edit built by hand and one from the insertion, so the deletion
    // must add none. The ASSERT also guards the indexing below.
    ASSERT_EQ(presented.size(), 3);
    EXPECT_TRUE(presented[0].contains(QStringLiteral("fragmentRange.location appears to have overflowed!!")));
    EXPECT_TRUE(presented[1].contains(QStringLiteral("fragmentRange.length appears to have overflowed!!")));
    EXPECT_TRUE(presented[2].contains(QStringLiteral("invalid state: [string length] (13) < comment end (17)!")));
}

// The predicates on their own, at their length limits.
TEST(QVEditFactory, PredicateBounds)
{
    // The pieces start at 0, 4, 11, 15 and 22, and the text is 25 long. Each accepted call passes
    // the exact range of one piece and a change of the same length, meaning that nothing was
    // replaced.
    const platform::TextBuffer text(QStringLiteral("<b/><c></c></d><!----><e>"));
    EXPECT_TRUE(QVEdit::editWithChangeInLengthAddsNewSelfClosingElementToString(Range{0, 4}, 4, text));
    EXPECT_FALSE(QVEdit::editWithChangeInLengthAddsNewSelfClosingElementToString(Range{0, 4}, 3, text));  // not pure
    EXPECT_FALSE(QVEdit::editWithChangeInLengthAddsNewSelfClosingElementToString(Range{0, 3}, 3, text));
    EXPECT_TRUE(QVEdit::editWithChangeInLengthAddsNewElementToString(Range{4, 7}, 7, text));
    EXPECT_FALSE(QVEdit::editWithChangeInLengthAddsNewElementToString(Range{4, 11}, 11, text));  // "<c></c></d>"
    EXPECT_TRUE(QVEdit::editWithChangeInLengthAddsNewElementClosingTagToString(Range{11, 4}, 4, text));
    // Seven characters, "<!---->", are the shortest possible comment, so the lower limit must let
    // this one in.
    EXPECT_TRUE(QVEdit::editWithChangeInLengthAddsNewCommentToString(Range{15, 7}, 7, text));
    EXPECT_TRUE(QVEdit::editWithChangeInLengthAddsNewElementOpeningTagToString(Range{22, 3}, 3, text));
    // 22 + 4 = 26 is one more than the length of 25, so the range has to be refused before any
    // character is read.
    EXPECT_FALSE(QVEdit::editWithChangeInLengthAddsNewElementOpeningTagToString(Range{22, 4}, 4, text));  // past the end
    EXPECT_FALSE(QVEdit::editWithChangeInLengthAddsNewElementOpeningTagToString(Range{NotFound, 3}, 3, text));
}
