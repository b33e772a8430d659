/*
 * Drives a TRXMLWriter with short call sequences and compares the text it produces. writeWith runs
 * a Calls function on a fresh writer, closes it, decodes the bytes with the same encoding and
 * splits off the XML declaration, so that a case can compare the body alone. element builds the
 * usual sequence of start tag, attributes, text and end tag, and can be called inside a larger
 * sequence. Two of the error tests create stream and writer themselves, because they look at the
 * stream after an exception or close it midway.
 */
#include "Converter/Output/TRMemoryOutputStream.h"
#include "Converter/Output/TRXMLWriter.h"
#include "QVServices/QVException.h"
#include "tests/Converter/ConverterLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace xml_writer_tests {

using Calls = std::function<void(TRXMLWriter&)>;

struct Written {
    QString declaration;
    QString body;
};

// Runs `calls` on a fresh writer (indent 4, LF) and answers what reached the stream.
Written writeWith(const Calls& calls, platform::StringEncoding encoding = platform::UTF8StringEncoding,
                  const QStringList& topLevelAttributes = {})
{
    auto stream = std::make_shared<TRMemoryOutputStream>();
    std::shared_ptr<TRCharacterRepertoire> repertoire = TRCharacterRepertoire::characterRepertoireWithEncoding(encoding);
    auto writer = TRXMLWriter::writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
        stream, encoding, repertoire, QStringLiteral("\n"), 4, topLevelAttributes);
    calls(*writer);
    writer->close();
    QString text;
    EXPECT_TRUE(platform::decodeStrictly(stream->data(), encoding, &text));
    // The declaration ends at the first LF. With no LF the index is -1, and both parts would then
    // hold the whole text.
    const qsizetype firstLineEnd = text.indexOf('\n');
    return {text.left(firstLineEnd), text.mid(firstLineEnd + 1)};
}

Calls element(const QString& name, const QStringList& attributes = {}, const QString& text = {})
{
    return [=](TRXMLWriter& w) {
        w.startElementWithName(name);
        // Attributes come as name, value, name, value; an odd one at the end is ignored.
        for (qsizetype i = 0; i + 1 < attributes.size(); i += 2)
            w.attributeWithNameValue(attributes[i], attributes[i + 1]);
        // Called even when there is no text, so results with an empty-element tag also depend on
        // empty text not closing the start tag.
        w.textWithString(text);
        w.endElement();
    };
}

TEST(XMLWriter, DeclarationNamesTheEncoding)
{
    EXPECT_EQ(writeWith(element("a")).declaration, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ(writeWith(element("a"), platform::ASCIIStringEncoding).declaration,
              R"(<?xml version="1.0" encoding="US-ASCII"?>)");
}

TEST(XMLWriter, EscapesAndLaysOut)
{
    // One character but two UTF-16 units, so in ASCII it must come out as a single reference to
    // 1F600, not one per surrogate.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* name;
        Calls calls;
        platform::StringEncoding encoding;
        QString expected;
    };
    // An XML parser turns a literal tab or line break in an attribute into a space, so those are
    // written as references there. In text they can stay, except CR, which a parser would read as
    // LF. Characters the encoding cannot hold also become references; with Latin-1, e-acute stays
    // and the euro sign does not.
    const Case cases[] = {
        {"empty element with an attribute", element("xs:include", {"schemaLocation", "a.xsd"}),
         platform::UTF8StringEncoding, "<xs:include schemaLocation=\"a.xsd\"/>\n"},
        {"text only on one line", element("xs:documentation", {}, "a<b"), platform::UTF8StringEncoding,
         "<xs:documentation>a&lt;b</xs:documentation>\n"},
        {"markup characters in an attribute", element("a", {"v", "&<>\"\r\n\t"}), platform::UTF8StringEncoding,
         "<a v=\"&amp;&lt;&gt;&#x22;&#xD;&#xA;&#x9;\"/>\n"},
        {"text keeps LF, quote and tab; CR is a reference", element("a", {}, "x\"\ty\r\nz"),
         platform::UTF8StringEncoding, "<a>x\"\ty&#xD;\nz</a>\n"},
        {"letter outside ASCII", element("a", {"v", "\u00E9"}, "\u00E9"), platform::ASCIIStringEncoding,
         "<a v=\"&#xE9;\">&#xE9;</a>\n"},
        {"astral character outside ASCII", element("a", {}, astral), platform::ASCIIStringEncoding,
         "<a>&#x1F600;</a>\n"},
        {"UTF-8 carries both", element("a", {"v", "\u00E9"}, astral), platform::UTF8StringEncoding,
         "<a v=\"\u00E9\">" + astral + "</a>\n"},
        {"Latin-1 carries e-acute but not the euro sign", element("a", {}, "\u00E9\u20AC"),
         platform::ISOLatin1StringEncoding, "<a>\u00E9&#x20AC;</a>\n"},
        {"empty text keeps the element empty", element("a", {}, ""), platform::UTF8StringEncoding, "<a/>\n"},
        {"nesting indents by four per level",
         [](TRXMLWriter& w) {
             w.startElementWithName("xs:schema");
             w.startElementWithName("xs:element");
             element("xs:sequence")(w);
             w.endElement();
             w.endElement();
         },
         platform::UTF8StringEncoding, "<xs:schema>\n    <xs:element>\n        <xs:sequence/>\n    </xs:element>\n</xs:schema>\n"},
        {"two-line comment at level 0", [](TRXMLWriter& w) { w.commentWithString("l1\nl2"); },
         platform::UTF8StringEncoding, "<!--\n    l1\n    l2\n-->\n"},
        {"comment inside an element",
         [](TRXMLWriter& w) {
             w.startElementWithName("a");
             // The comment marks take the level of a child and the text goes one level deeper: 4
             // and 8 spaces here.
             w.commentWithString("abc");
             w.endElement();
         },
         platform::UTF8StringEncoding, "<a>\n    <!--\n        abc\n    -->\n</a>\n"},
        {"child after text starts on the text's line",
         [](TRXMLWriter& w) {
             w.startElementWithName("a");
             // Once the element has text, a line break before b would become part of its content,
             // so b follows directly.
             w.textWithString("x");
             element("b")(w);
             w.endElement();
         },
         platform::UTF8StringEncoding, "<a>x<b/>\n</a>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writeWith(c.calls, c.encoding).body, c.expected);
    }
}

TEST(XMLWriter, TopLevelAttributesGoOnlyIntoTheOutermostStartTag)
{
    const Calls calls = [](TRXMLWriter& w) {
        w.startElementWithName("xs:schema");
        w.attributeWithNameValue("elementFormDefault", "qualified");
        element("xs:element", {"name", "a"})(w);
        w.endElement();
    };
    // The element's own attributes come first and the top-level ones after them, although the
    // latter were known before the first call. The child shows that they are not repeated.
    EXPECT_EQ(writeWith(calls, platform::UTF8StringEncoding, {"xmlns:xs", "http://www.w3.org/2001/XMLSchema"}).body,
              "<xs:schema elementFormDefault=\"qualified\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
              "    <xs:element name=\"a\"/>\n"
              "</xs:schema>\n");
    EXPECT_EQ(writeWith(element("a"), platform::UTF8StringEncoding, {"x", "1"}).body, "<a x=\"1\"/>\n");
}

TEST(XMLWriter, BrokenSurrogatesThrowAfterWritingWhatCameBefore)
{
    const QString loneHigh = QString("ab") + QChar(0xD800) + "c";
    const QString loneLow = QString("ab") + QChar(0xDC00);
    const QString highAtEnd = QString("ab") + QChar(0xD800);
    for (const QString& text : {loneHigh, loneLow, highAtEnd}) {
        auto stream = std::make_shared<TRMemoryOutputStream>();
        auto writer = TRXMLWriter::writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
            stream, platform::UTF8StringEncoding, nullptr, "\n", 4, {});
        writer->startElementWithName("a");
        try {
            writer->textWithString(text);
            ADD_FAILURE() << "no exception";
        } catch (const QVException& e) {
            EXPECT_EQ(e.name(), "Character set error");
            EXPECT_EQ(e.reason(), "Surrogate pair integrity failure");
        }
        // The good part must already be in the stream: the text is not checked as a whole before
        // writing.
        EXPECT_TRUE(stream->data().endsWith("<a>ab"));
    }
}

TEST(XMLWriter, ARefusedWriteIsAnError)
{
    auto stream = std::make_shared<TRMemoryOutputStream>();
    auto writer = TRXMLWriter::writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
        stream, platform::UTF8StringEncoding, nullptr, "\n", 4, {});
    // Closed only after the writer exists, so creating it succeeds and the start tag is what gets
    // refused.
    stream->close();
    try {
        writer->startElementWithName("a");
        ADD_FAILURE() << "no exception";
    } catch (const QVException& e) {
        EXPECT_EQ(e.name(), "Output stream error");
        EXPECT_FALSE(e.reason().isEmpty());
    }
}

TEST(XMLWriter, ANameTheEncodingCannotCarryIsAnError)
{
    // XML allows no character references in names, so unlike text there is nothing to escape to.
    EXPECT_THROW(writeWith(element("\u00E9"), platform::ASCIIStringEncoding), QVException);
}

TEST(XMLWriter, AnAttributeOutsideAStartTagIsReportedAndWritten)
{
    // Has to exist before the calls run, or the report would not be captured.
    ConverterLogCapture log;
    const Written written = writeWith([](TRXMLWriter& w) {
        w.startElementWithName("a");
        // The text ends the start tag, so the attribute that follows is too late. It is still
        // written, landing in the element's content, and logged.
        w.textWithString("t");
        w.attributeWithNameValue("n", "v");
        w.endElement();
    });
    EXPECT_EQ(written.body, "<a>t n=\"v\"</a>\n");
    EXPECT_TRUE(ConverterLogCapture::lines().join('\n').contains("Invoked outside of start tag with attribute n='v'"));
}

}  // namespace xml_writer_tests
