// The event parser: the order of structure calls, locations one past each construct's end
// (plus one), white space between markup, skipped nodes, and errors.
#include "platform/xmlevents/XMLEventParser.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

using platform::XMLEventNode;
using platform::XMLEventParser;

// Writes each call as one line: "+type 'string' @location", "add", "-@location";
// structures are the lines' numbers. Elements named "skip" make no structure.
struct Recorder {
    // A structure's number is the index of its "+" line. "add" and "-" lines take up indexes too,
    // so the numbers have gaps: the first child is 1 and, once it has been added and ended, the
    // next is 4.
    QStringList lines;
    QStringList errors;
    bool goOnAfterErrors = false;

    // Called before the node's content is parsed; for an element, the location is then the end of
    // its start tag. The returned number comes back as the child or parent in add() and as the
    // node in end().
    static XMLEventParser::Structure create(XMLEventParser& parser, const XMLEventNode& node, void* info)
    {
        auto& self = *static_cast<Recorder*>(info);
        QString line = QStringLiteral("+%1 '%2' @%3").arg(node.type).arg(node.string).arg(parser.location());
        for (const auto& [name, value] : node.attributes)
            line += QStringLiteral(" %1=%2").arg(name, value);
        if (!node.data.isEmpty())
            line += QStringLiteral(" data '%1'").arg(node.data);
        // Tests for null, not for empty, so an identifier given as an empty string is still
        // recorded. A missing one next to a present one prints as ''.
        if (!node.systemID.isNull() || !node.publicID.isNull())
            line += QStringLiteral(" ids '%1' '%2'").arg(node.publicID, node.systemID);
        // Returns before the line is stored, so a skipped node uses up no number.
        if (node.string == QLatin1String("skip"))
            return {};
        self.lines << line;
        // The type matters: add() and end() unpack the value with any_cast<qsizetype>, which
        // throws for any other integer type.
        return self.lines.size() - 1;
    }
    static void add(XMLEventParser&, const XMLEventParser::Structure& parent, const XMLEventParser::Structure& child,
                    void* info)
    {
        static_cast<Recorder*>(info)->lines
            << QStringLiteral("add %1 to %2").arg(std::any_cast<qsizetype>(child)).arg(std::any_cast<qsizetype>(parent));
    }
    static void end(XMLEventParser& parser, const XMLEventParser::Structure& node, void* info)
    {
        static_cast<Recorder*>(info)->lines
            << QStringLiteral("-%1 @%2").arg(std::any_cast<qsizetype>(node)).arg(parser.location());
    }
    static bool error(XMLEventParser& parser, int code, void* info)
    {
        auto& self = *static_cast<Recorder*>(info);
        self.errors << QStringLiteral("%1 line %2 @%3").arg(code).arg(parser.lineNumber()).arg(parser.location());
        // The answer tells the parser whether to go on. It is false unless a test sets
        // goOnAfterErrors.
        return self.goOnAfterErrors;
    }

    bool parse(const QByteArray& data, platform::StringEncoding encoding = platform::UTF8StringEncoding)
    {
        // The recorder itself is the info pointer, which the static callbacks cast back to reach
        // their lines.
        XMLEventParser parser(data, encoding, {&create, &add, &end, &error}, this);
        return parser.parse();
    }
};

TEST(XMLEventParser, StructuresInOrderWithTheirLocations)
{
    // The XML declaration is 21 characters long, so its end is offset 21 and its location 22. The
    // newline after it ends at 23. The element r is created at 51, after its start tag, but ends
    // at 86, after its end tag, while the empty b is created and ended at 61. The character
    // reference &#65; arrives as the text 'A', whereas &amp; and &e; arrive as nodes named after
    // the entity.
    Recorder recorder;
    ASSERT_TRUE(recorder.parse("<?xml version='1.0'?>\n<!--c-->\n<r a='1' xmlns='u'>t&amp;<b/>&#65;<![CDATA[x]]>&e;</r> "));
    EXPECT_EQ(recorder.lines, QStringList({
                                  "+1 '' @1",
                                  "+4 'xml' @22 data 'version='1.0''", "add 1 to 0", "-1 @22",
                                  "+12 '\n' @23", "add 4 to 0", "-4 @23",
                                  "+5 'c' @31", "add 7 to 0", "-7 @31",
                                  "+12 '\n' @32", "add 10 to 0", "-10 @32",
                                  "+2 'r' @51 a=1 xmlns=u", "add 13 to 0",
                                  "+6 't' @52", "add 15 to 13", "-15 @52",
                                  "+10 'amp' @57", "add 18 to 13", "-18 @57",
                                  "+2 'b' @61", "add 21 to 13", "-21 @61",
                                  "+6 'A' @66", "add 24 to 13", "-24 @66",
                                  "+7 'x' @79", "add 27 to 13", "-27 @79",
                                  "+10 'e' @82", "add 30 to 13", "-30 @82",
                                  "-13 @86",
                                  "+12 ' ' @87", "add 34 to 0", "-34 @87",
                                  "-0 @87",
                              }))
        << recorder.lines.join('\n').toStdString();
}

TEST(XMLEventParser, AttributeValuesHoldTheirAmpersands)
{
    Recorder recorder;
    // In content a reference such as &amp; makes a node of its own; inside an attribute value it
    // is replaced by its character. The tag is 26 characters long, hence location 27.
    ASSERT_TRUE(recorder.parse("<r a='1&amp;2&#38;3&lt;'/>"));
    EXPECT_TRUE(recorder.lines.contains(QStringLiteral("+2 'r' @27 a=1&2&3<"))) << recorder.lines.join('\n').toStdString();
}

TEST(XMLEventParser, DocumentTypeAndDeclarations)
{
    Recorder recorder;
    // The two attributes of the ATTLIST give one structure, named after the element. The parameter
    // entity p gives none, so the list goes from the entity e at 107 straight to the notation at
    // 148.
    ASSERT_TRUE(recorder.parse("<!DOCTYPE r SYSTEM 'r.dtd' [<!ELEMENT r ANY>\n<!ATTLIST r a CDATA #IMPLIED b CDATA #IMPLIED>"
                               "<!ENTITY e 'v'><!ENTITY % p 'x'><!NOTATION n SYSTEM 'n'> ]><r/>"));
    // Only the creation lines are compared. The document type is created at 28, before its opening
    // bracket is counted, because its declarations follow as content.
    EXPECT_EQ(recorder.lines.filter(QRegularExpression("^\\+")),
              QStringList({"+1 '' @1", "+11 'r' @28 ids '' 'r.dtd'", "+14 'r' @45", "+12 '\n' @46", "+15 'r' @92",
                           "+9 'e' @107", "+13 'n' @148 ids '' 'n'", "+12 ' ' @149", "+2 'r' @155"}))
        << recorder.lines.join('\n').toStdString();
    // Structure 1 is the document type. It ends after the closing "]>", at offset 150.
    EXPECT_TRUE(recorder.lines.contains(QStringLiteral("-1 @151"))) << recorder.lines.join('\n').toStdString();
}

TEST(XMLEventParser, SkippedNodesAndTheirContentMakeNoCalls)
{
    Recorder recorder;
    // Everything inside the outer skip is passed over, including a, which would make a structure
    // elsewhere. Locations still count the skipped text: b ends at offset 35, so it reports 36,
    // yet its number is 3, right after the lines of r.
    ASSERT_TRUE(recorder.parse("<r><skip><a>x</a><skip/></skip><b/></r>"));
    EXPECT_EQ(recorder.lines, QStringList({"+1 '' @1", "+2 'r' @4", "add 1 to 0", "+2 'b' @36", "add 3 to 1", "-3 @36",
                                           "-1 @40", "-0 @40"}))
        << recorder.lines.join('\n').toStdString();
}

TEST(XMLEventParser, Errors)
{
    struct Case {
        const char* name;
        QByteArray data;
        platform::StringEncoding encoding;
        const char* error;
    };
    // The wrong end tag is reported after it has been read: it ends at offset 11 on the second
    // line, so the location is 12. The undecodable byte is at offset 3, but that error is reported
    // at the very start, before any markup is read.
    const Case cases[] = {
        {"mismatched end tag", "<r>\n<a></b></r>", platform::UTF8StringEncoding, "76 line 2 @12"},
        {"bytes that are not UTF-8", "<r>\xff</r>", platform::UTF8StringEncoding, "81 line 1 @1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        EXPECT_FALSE(recorder.parse(c.data, c.encoding));
        // A fresh recorder per case and an exact list mean that one error must stop the parse
        // without a second report.
        EXPECT_EQ(recorder.errors, QStringList({c.error}));
    }
}

}  // namespace
