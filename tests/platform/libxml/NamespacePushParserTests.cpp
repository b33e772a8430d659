/*
 * Feeds small documents to a push parser one byte at a time and compares the events it reports
 * with an expected transcript. The receiver turns each event into a string and joins neighbouring
 * character events, so the result does not depend on where libxml2 cuts text. The tests cover
 * entity expansion, an exception thrown by the receiver and malformed input. The receiver is
 * created before the parser, which holds on to it for the whole parse.
 */
#include "platform/libxml/NamespacePushParser.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <stdexcept>

using platform::libxml::NamespacePushParser;

namespace {

// Writes each event as one line: "<{URI}name a=value>", "</{URI}>", "text" (consecutive
// character events joined: libxml2 cuts text where it likes).
class Transcript : public NamespacePushParser::Receiver {
public:
    QStringList lines;
    int throwAtStart = -1;  // the start event (0-based) that throws

    // Attributes come in libxml2's SAX2 layout of five pointers each: local name, prefix, URI,
    // value start and value end. The value is not null-terminated, so its length is the difference
    // of the last two.
    void startElement(const unsigned char* localName, const unsigned char* URI, int, const unsigned char**,
                      int attributeCount, const unsigned char** attributes) override
    {
        m_inText = false;
        // Throws before the line is added, so a failing start leaves no trace in the transcript.
        // With the default -1 the count never matches.
        if (m_starts++ == throwAtStart)
            throw std::runtime_error("receiver failed");
        QString line = QStringLiteral("<{%1}%2").arg(text(URI), text(localName));
        for (int i = 0; i < attributeCount; ++i) {
            const unsigned char** attribute = attributes + 5 * i;
            line += QStringLiteral(" %1=%2").arg(
                text(attribute[0]),
                QString::fromUtf8(reinterpret_cast<const char*>(attribute[3]), int(attribute[4] - attribute[3])));
        }
        lines << line + u'>';
    }
    void endElement(const unsigned char* URI) override
    {
        m_inText = false;
        lines << QStringLiteral("</{%1}>").arg(text(URI));
    }
    void characters(const unsigned char* bytes, int length) override
    {
        const QString chunk = QString::fromUtf8(reinterpret_cast<const char*>(bytes), length);
        if (m_inText)
            lines.last() += chunk;
        else
            lines << chunk;
        m_inText = true;
    }

private:
    static QString text(const unsigned char* bytes) { return QString::fromUtf8(reinterpret_cast<const char*>(bytes)); }
    int m_starts = 0;
    bool m_inText = false;
};

// Once push answers false the parse is over and finish is not called.
void parse(NamespacePushParser& parser, const QByteArray& bytes)
{
    // One byte at a time: no event may depend on how the text is cut.
    for (const char& byte : bytes)
        if (!parser.push(&byte, 1))
            return;
    parser.finish();
}

}  // namespace

TEST(NamespacePushParserTests, InternalEntitiesExpandAndNothingOutsideIsRead)
{
    // The declaration says Latin-1 but the é is two UTF-8 bytes; one é in the result shows the
    // declared encoding is not applied. Entity e, declared after the unread external one, must
    // still expand.
    const QByteArray text = "<?xml version='1.0' encoding='ISO-8859-1'?>"
                            "<!DOCTYPE r [<!ENTITY % outside SYSTEM 'missing.ent'> %outside;"
                            "<!ENTITY e 'y\xc3\xa9'>]>"
                            "<r xmlns='u' a='&e;'>x&e;<![CDATA[<c>]]></r>";
    Transcript transcript;
    NamespacePushParser parser(transcript);
    parse(parser, text);
    EXPECT_FALSE(parser.exception());
    EXPECT_EQ(transcript.lines.join(u'|'), QString::fromUtf8("<{u}r a=y\xc3\xa9>|xy\xc3\xa9<c>|</{u}>"));
}

TEST(NamespacePushParserTests, ReceiverExceptionStopsTheParseAndIsKept)
{
    Transcript transcript;
    // Start 0 is r and start 1 is a, so only r is recorded.
    transcript.throwAtStart = 1;
    NamespacePushParser parser(transcript);
    parse(parser, "<r><a/><b/>text</r>");
    ASSERT_TRUE(parser.exception());
    EXPECT_TRUE(parser.stopped());
    EXPECT_FALSE(parser.push("<c/>", 4));
    EXPECT_EQ(transcript.lines.join(u'|'), QStringLiteral("<{}r>"));
    EXPECT_THROW(std::rethrow_exception(parser.exception()), std::runtime_error);
}

TEST(NamespacePushParserTests, MalformedTextGivesTheEventsBeforeItsFatalError)
{
    Transcript transcript;
    NamespacePushParser parser(transcript);
    parse(parser, "<r><a>t</b><c/></r>");
    EXPECT_FALSE(parser.exception());
    EXPECT_EQ(transcript.lines.join(u'|'), QStringLiteral("<{}r>|<{}a>|t"));
}
