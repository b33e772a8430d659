// Every position the libxml2 layer reports, pinned on small documents with the expected
// ranges marked inside them (see Annotated.h; "$n" and "%n" are the start and end of
// range n). Text lines merge consecutive character chunks whose source ranges touch, so
// they also prove that chunks tile the text.
#include "Annotated.h"
#include "EventRecorder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using LibxmlTest::Annotated;
using LibxmlTest::EventRecorder;
using platform::libxml::CallbackTable;

// One document with the full list of lines expected from it, in order. The input is UTF-16 because
// positions count QString units: an astral character such as 😀 takes two.
struct Case {
    const char* name;
    const char16_t* input;
    std::vector<const char*> expected;
};

// Parses the text without its marks and compares all lines as one joined string, so a missing,
// extra or reordered event fails as well, and the failure shows the whole sequence.
void check(const Case& c, int options = 0)
{
    SCOPED_TRACE(c.name);
    const Annotated a{QString::fromUtf16(c.input)};
    EventRecorder recorder;
    const QStringList lines = recorder.parse(a.text(), options);
    QStringList expected;
    for (const char* line : c.expected)
        expected << a.expand(QString::fromUtf8(line));
    // "'*'" in an expected line stands for any text.
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    // A copy, because lines whose text is not compared get changed below.
    QStringList actual = lines;
    // The lists may differ in length after a failure. Stopping at the shorter one keeps the
    // indexes valid, and the comparison below still reports the difference.
    for (qsizetype i = 0; i < qMin(actual.size(), expected.size()); ++i) {
        // Only the quoted text is masked. A line "text 'éé' {3,2} @3" becomes "text '*' {3,2} @3",
        // so its range and position are still checked.
        if (expected[i].contains(QStringLiteral("'*'")))
            actual[i].replace(quoted, QStringLiteral("'*'"));
    }
    EXPECT_EQ(actual.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// In the expected lines "#n" is the whole range n, "^n" the n-th caret mark, and the number after
// "@" the consumed position. For "<r>" at {0,3} the start event comes at "%0-1" = 2, before the
// ">", while an end tag is reported at its very end. Text is reported at its start, and CDATA just
// behind the opening "<![CDATA[". An empty-element tag gives a start and an end event with the
// same range.
const Case contentCases[] = {
    {"ASCII tags, attributes and text",
     u"⟦<?xml version=\"1.0\"?>⟧\n⟦<r ⟦a=\"1\"⟧ ⟦b='x>y'⟧‸>⟧⟦t⟧⟦</r>⟧",
     {"start-document #0 @%0", "<r #1 a#2 b#3 @^0", "text 't' #4 @$4", "</r #5 @%5", "end-document"}},
    {"no XML declaration",
     u"⟦⟧⟦<r‸/>⟧",
     {"start-document #0 @0", "<r #1 @^0", "</r #1 @%1", "end-document"}},
    {"accented and astral characters in names, values and text",
     u"⟦<é ⟦ä='ö😀'⟧‸>⟧⟦x😀y é⟧⟦</é>⟧",
     {"start-document {0,0} @0", "<é #0 ä#1 @^0", "text 'x😀y é' #2 @$2", "</é #3 @%3", "end-document"}},
    {"CR LF and lone CR line ends inside text, tags and between attributes",
     u"⟦<r\r\n ⟦a='1'⟧\r\n>⟧⟦a\r\nb\r\n\r\n⟧⟦<x\r\n‸/>⟧⟦é\r\nè\rz⟧⟦</r\r\n>⟧",
     {"start-document {0,0} @0", "<r #0 a#1 @%0-1", "text 'a\\nb\\n\\n' #2 @$2", "<x #3 @^0",
      "</x #3 @%3", "text 'é\\nè\\nz' #4 @$4", "</r #5 @%5", "end-document"}},
    {"character and predefined references stay in the text range as written",
     u"⟦<r>⟧⟦a&amp;b&#233;c&#x1F600;&lt;&gt;&quot;&apos;é&#59;⟧⟦</r>⟧",
     {"start-document {0,0} @0", "<r #0 @%0-1", "text 'a&béc😀<>\"'é;' #1 @$1", "</r #2 @%2", "end-document"}},
    {"CDATA sections, also empty and holding markup; their line ends read as XML reads them",
     u"⟦<r>⟧⟦<![CDATA[‸x<y]]>⟧⟦<![CDATA[‸]]>⟧⟦<![CDATA[‸a\r\nb\rc]]>⟧⟦</r>⟧",
     {"start-document {0,0} @0", "<r #0 @%0-1", "cdata 'x<y' #1 @^0", "cdata '' #2 @^1",
      "cdata 'a\\nb\\nc' #3 @^2", "</r #4 @%4", "end-document"}},
    {"comments, also empty and holding <!-",
     u"⟦<!--c-->⟧\n⟦<r>⟧⟦<!---->⟧⟦<!--a<!-->⟧⟦<!--\r\n-->⟧⟦</r>⟧",
     {"start-document {0,0} @0", "comment 'c' #0 @%0", "<r #1 @%1-1", "comment '' #2 @%2",
      "comment 'a<!' #3 @%3", "comment '\\n' #4 @%4", "</r #5 @%5", "end-document"}},
    {"processing instructions, with and without data",
     u"⟦<?t d?>⟧\n⟦<r>⟧⟦<?p a<?b ?>⟧⟦<?q?>⟧⟦<?s \r\n x\r\ny?>⟧⟦</r>⟧",
     {"start-document {0,0} @0", "pi t 'd' #0 @%0", "<r #1 @%1-1", "pi p 'a<?b ' #2 @%2", "pi q '(null)' #3 @%3",
      "pi s 'x\\ny' #4 @%4", "</r #5 @%5", "end-document"}},
    {"xmlns and prefixed names arrive as plain attributes",
     u"⟦<p:r ⟦xmlns:p=\"u\"⟧ ⟦xmlns='d'⟧ ⟦p:a=\"1\"⟧ ⟦xmlnsx=\"2\"⟧>⟧⟦</p:r>⟧",
     {"start-document {0,0} @0", "<p:r #0 xmlns:p#1 xmlns#2 p:a#3 xmlnsx#4 @%0-1", "</p:r #5 @%5", "end-document"}},
    {"attribute values hold the other quote, > and white space around =",
     u"⟦<r ⟦a = 'x\">'⟧\t⟦b=\"'>\"⟧ ⟦c\r\n=\r\n''⟧>⟧⟦</r>⟧",
     {"start-document {0,0} @0", "<r #0 a#1 b#2 c#3 @%0-1", "</r #4 @%4", "end-document"}},
    {"text chunks longer than libxml2's copy buffer",
     u"⟦<r>⟧⟦ééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééééé\r\nééééééééééééééééééééééééééééééééé😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀x⟧⟦</r>⟧",
     {"start-document {0,0} @0", "<r #0 @%0-1", "text '*' #1 @$1", "</r #2 @%2", "end-document"}},
};

TEST(EventPositions, Content)
{
    for (const Case& c : contentCases)
        check(c);
}

// Ranges are numbered by their opening marks, so with nested marks the outer one comes first: the
// whole DOCTYPE is #1 and its beginning #2, although "doctype-end" is reported after all the
// declarations. An ATTLIST with two attributes gives two events that share range #7 and differ
// only in the consumed position.
const Case prologCases[] = {
    {"DOCTYPE with internal subset: declarations, a comment and a PI",
     u"⟦<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>⟧\n"
     u"⟦⟦<!DOCTYPE r ⟧[\n"
     u" ⟦<!ENTITY e \"v>\"‸>⟧\n"
     u" ⟦<!ENTITY f '<!ELEMENT'‸ >⟧\n"
     u" ⟦<!ELEMENT r ANY>⟧\n"
     u" ⟦<!-- <!ELEMENT -->⟧\n"
     u" ⟦<!ATTLIST r a CDATA \"x>\" ‸b CDATA #IMPLIED‸>⟧\n"
     u" ⟦<!NOTATION n SYSTEM \"n>\">⟧\n"
     u" ⟦<?p ?>⟧\n"
     u"]>⟧⟦<r/>⟧",
     {"start-document #0 @%0", "doctype r #2 @%2", "entity e #3 @^0", "entity f #4 @^1", "element r #5 @%5",
      "comment ' <!ELEMENT ' #6 @%6", "attlist r a #7 @^2", "attlist r b #7 @^3", "notation n #8 @%8",
      "pi p '' #9 @%9", "doctype-end #1 @%1", "<r #10 @%10-2", "</r #10 @%10", "end-document"}},
    {"DOCTYPE without internal subset",
     u"⟦⟦<!DOCTYPE r SYSTEM \"r.dtd\"⟧>⟧\n⟦<r/>⟧",
     {"start-document {0,0} @0", "doctype r #1 @%1", "doctype-end #0 @%0", "<r #2 @%2-2", "</r #2 @%2",
      "end-document"}},
};

TEST(EventPositions, PrologAndDeclarations)
{
    for (const Case& c : prologCases)
        check(c);
}

}  // namespace

namespace {

// Every construct of a document larger than libxml2's 10 MB lookup limit and the parser's
// chunks, with a CDATA section and text runs longer than a chunk: each event's range starts
// where the previous one ended (the ranges tile the text) and nothing is reported twice.
struct Tiling {
    platform::libxml::ParserContext* context = nullptr;
    // Where the next event has to start: the end of the last range that fitted, in QString units.
    qint64 end = 0;
    qint64 gaps = 0;
    qint64 cdataSections = 0;
    qint64 cdataLength = 0;
    qint64 errors = 0;
    // A range that is missing, starts late or repeats earlier text counts as a gap and leaves
    // `end` where it was. With end = 3, a range {5,2} is a gap, and a following {7,1} is one too.
    // So the count tells whether the tiling broke, not how often.
    void next()
    {
        const platform::Range range = context->eventRange();
        if (range.isNotFound() || qint64(range.location) != end)
            ++gaps;
        else
            end = qint64(range.location + range.length);
    }
};

TEST(EventPositions, LargeDocumentFedInChunks)
{
    using platform::libxml::AttributeRange;
    // The text has no empty-element tags: their start and end events share one range, and the
    // second would count as a gap.
    QString text = QStringLiteral("<r>");
    const QString record = QStringLiteral("<a x='1>'>t\u00e9xt &amp; \U0001F600\r\n</a><!-- c --><?p d?>");
    while (text.size() < 5'000'000)
        text += record;
    text += QStringLiteral("<![CDATA[") + QStringLiteral("d\u00e9").repeated(3'000'000) + QStringLiteral("]]>");
    text += QStringLiteral("<t>") + QStringLiteral("w\u00e9rds ").repeated(1'000'000) + QStringLiteral("</t>");
    while (text.size() < 12'000'000)
        text += record;
    text += QStringLiteral("</r>");

    // Start and end of the document are left out of the table, so the first range checked is the
    // root's start tag at 0.
    CallbackTable table;
    // libxml2 hands structured errors to serror only for a SAX table that carries this mark.
    table.initialized = XML_SAX2_MAGIC;
    table.startElement = [](void* u, const xmlChar*, qint64, qint64, const xmlChar**, const AttributeRange*) {
        static_cast<Tiling*>(u)->next();
    };
    table.endElement = [](void* u, const xmlChar*, qint64, qint64) { static_cast<Tiling*>(u)->next(); };
    table.characters = [](void* u, const xmlChar*, int) { static_cast<Tiling*>(u)->next(); };
    table.comment = [](void* u, const xmlChar*, qint64, qint64) { static_cast<Tiling*>(u)->next(); };
    table.processingInstruction = [](void* u, const xmlChar*, const xmlChar*) { static_cast<Tiling*>(u)->next(); };
    // The length is in bytes of UTF-8, whereas ranges count QString units. The 3,000,000 pairs of
    // "d" and "é" are 6,000,000 units but 9,000,000 bytes.
    table.cdataBlock = [](void* u, const xmlChar*, int length) {
        auto* t = static_cast<Tiling*>(u);
        t->next();
        ++t->cdataSections;
        t->cdataLength += length;
    };
    table.serror = [](void* u, xmlErrorPtr) { ++static_cast<Tiling*>(u)->errors; };
    Tiling tiling;
    auto context = platform::libxml::ParserContext::createPushParser(table, &tiling);
    // Set only now because the context takes the address of `tiling` when it is created; the
    // callbacks need it from the first event of parse().
    tiling.context = context.get();
    EXPECT_EQ(context->parse(text), 0);
    EXPECT_EQ(tiling.errors, 0);
    EXPECT_EQ(tiling.gaps, 0);
    // Equality shows that the last range, the root's end tag, reaches the end of the text, so
    // nothing is left unreported behind it.
    EXPECT_EQ(tiling.end, text.size());
    // However many chunks the section spans, it has to arrive as a single event.
    EXPECT_EQ(tiling.cdataSections, 1);
    EXPECT_EQ(tiling.cdataLength, 9'000'000);  // é is two UTF-8 bytes
}

}  // namespace
