// The synthesised entity-expansion events around libxml2's nested parse of replacement
// text: order (begin, reference, content, end), positions (the reference as written for the
// outermost expansion, none inside), and that libxml2's limits still stop entity bombs.
#include "Annotated.h"
#include "EventRecorder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>

namespace {

using LibxmlTest::Annotated;
using LibxmlTest::EventRecorder;

struct Case {
    const char* name;
    const char16_t* input;
    std::vector<const char*> expected;  // after the root's start tag, before its end tag
};

const char16_t* const doctype = u"<!DOCTYPE r [<!ENTITY e \"x<b a='1'/>y\"><!ENTITY n \"a&e;b\">"
                                u"<!ENTITY z \"\"><!ENTITY t \"tv\"><!ENTITY c \"<!--k--><?p?><![CDATA[d]]>\">]>";

const Case cases[] = {
    {"internal entity with an element",
     u"<r>⟦&e;⟧</r>",
     {"begin #0 @$0", "ref e #0 @%0", "text 'x' {-} @%0", "<b {-} a{-} @%0", "</b {-} @%0", "text 'y' {-} @%0",
      "end #0 @%0"}},
    {"nested expansion: only the outermost has a range",
     u"<r>⟦&n;⟧</r>",
     {"begin #0 @$0", "ref n #0 @%0", "text 'a' {-} @%0", "begin {-} @%0", "ref e {-} @%0", "text 'x' {-} @%0",
      "<b {-} a{-} @%0", "</b {-} @%0", "text 'y' {-} @%0", "end {-} @%0", "text 'b' {-} @%0", "end #0 @%0"}},
    {"empty entity: begin, reference and end all the same",
     u"<r>⟦&z;⟧</r>",
     {"begin #0 @$0", "ref z #0 @%0", "end #0 @%0"}},
    {"comment, PI and CDATA inside replacement text have no range",
     u"<r>⟦&c;⟧</r>",
     {"begin #0 @$0", "ref c #0 @%0", "comment 'k' {-} @%0", "pi p '(null)' {-} @%0", "cdata 'd' {-} @%0",
      "end #0 @%0"}},
    {"text around references keeps its own ranges",
     u"<r>⟦a⟧⟦&z;⟧⟦b⟧⟦&#65;⟧⟦&e;⟧</r>",
     {"text 'a' #0 @$0", "begin #1 @$1", "ref z #1 @%1", "end #1 @%1", "text 'bA' {%1,6} @$2", "begin #4 @$4",
      "ref e #4 @%4", "text 'x' {-} @%4", "<b {-} a{-} @%4", "</b {-} @%4", "text 'y' {-} @%4", "end #4 @%4"}},
    {"references in attribute values expand silently",
     u"<r>⟦<q ⟦v='&t;&z;'⟧/>⟧</r>",
     {"<q #0 v#1 @%0-2", "</q #0 @%0"}},
};

TEST(EntityExpansion, EventsAndPositions)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefix = QString::fromUtf16(doctype);
        const Annotated a{prefix + QString::fromUtf16(c.input)};
        EventRecorder recorder;
        QStringList lines = recorder.parse(a.text());
        // Keep the events between the root's start and end tags.
        const qsizetype first = lines.indexOf(QRegularExpression(QStringLiteral("<r .*")));
        ASSERT_GE(first, 0) << lines.join(u'\n').toStdString();
        lines = lines.mid(first + 1, lines.size() - first - 3);
        QStringList expected;
        for (const char* line : c.expected)
            expected << a.expand(QString::fromUtf8(line));
        EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }
}

TEST(EntityExpansion, ReferenceThatIsNotExpandedHasNoExpansionEvents)
{
    // With an external subset an undeclared entity is only a warning, and libxml2 reports the
    // bare reference.
    const Annotated a{QStringLiteral("<!DOCTYPE r SYSTEM \"absent.dtd\"><r>⟦&u;⟧</r>")};
    EventRecorder recorder;
    const QStringList lines = recorder.parse(a.text());
    EXPECT_TRUE(lines.contains(a.expand(QStringLiteral("ref u #0 @%0")))) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.filter(QRegularExpression(QStringLiteral("^(begin|end) "))).size())
        << lines.join(u'\n').toStdString();
}

TEST(EntityExpansion, StopInsideExpansionEndsEverything)
{
    // A version check that stops the document parse from inside replacement text: libxml2
    // would go on parsing the nested context; the layer delivers nothing more.
    EventRecorder recorder;
    recorder.onEvent = [&](const QString& line) {
        if (line.startsWith(u"<b "))
            xmlStopParser(recorder.context->context());
    };
    const QStringList lines = recorder.parse(QString::fromUtf16(doctype) + QStringLiteral("<r>&e;<after/></r>"));
    EXPECT_TRUE(lines.last().startsWith(u"<b ")) << lines.join(u'\n').toStdString();
}

TEST(EntityExpansion, EntityBombAndLoopStopQuicklyWithAnError)
{
    QString bomb = QStringLiteral("<!DOCTYPE r [<!ENTITY l0 \"lol\">");
    for (int i = 1; i <= 9; ++i)
        bomb += QStringLiteral("<!ENTITY l%1 \"%2\">").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
    bomb += QStringLiteral("]><r>&l9;</r>");
    const QString loop = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>");

    for (const QString& text : {bomb, loop}) {
        EventRecorder recorder;
        const auto start = std::chrono::steady_clock::now();
        const QStringList lines = recorder.parse(text);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(lines.contains(QStringLiteral("error %1").arg(XML_ERR_ENTITY_LOOP))) << lines.mid(0, 40).join(u'\n').toStdString();
        EXPECT_LT(lines.size(), 100000);
    }
}

}  // namespace
