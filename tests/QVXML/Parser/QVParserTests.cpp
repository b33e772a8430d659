// The parser interface: the class cluster, the pseudo-attribute scanner, the accumulated
// error record and the URL given to the document.
#include "ParserTestSupport.h"

#include "QVXML/Parser/QVParserLibXML.h"

#include <gtest/gtest.h>

namespace {

using platform::URL;

class BareParser : public QVParser {
public:
    BareParser() : QVParser(nullptr, platform::URL(), 0, nullptr) {}
};

TEST(QVParser, CreatingTheParserClassGivesTheLibXMLParser)
{
    const std::unique_ptr<QVParser> parser = QVParser::create(nullptr, URL(), 0, nullptr);
    EXPECT_NE(dynamic_cast<QVParserLibXML*>(parser.get()), nullptr);

    // A subclass that makes itself keeps its own behaviour: the base parses nothing.
    BareParser bare;
    EXPECT_FALSE(bare.parseAsDocumentKindOptions(QStringLiteral("<r/>"), nullptr, 0));
    EXPECT_EQ(bare.document(), nullptr);
}

TEST(QVParser, PseudoAttributes)
{
    using Map = QMap<QString, QString>;
    const struct {
        const char* data;
        Map expected;
    } cases[] = {
        {"version=\"1.0\" encoding='UTF-8'", {{"version", "1.0"}, {"encoding", "UTF-8"}}},
        {"a =\"1\"", {{"a ", "1"}}},                         // a blank before "=" stays in the name
        {"a=\"1\" trailing", {{"a", "1"}}},                   // a word without value is dropped
        {"a=\"\" b=\"2\"", {{"a", ""}, {"b", "2"}}},         // an empty value ends at its own quote
        {"a='x\"y' b=\"  z\"", {{"a", "x\"y"}, {"b", "z"}}},  // the other quote inside; leading blanks go
        {"a=\"1\" a=\"2\"", {{"a", "2"}}},                    // a later pair replaces an earlier one
        {"a=1 b=\"2\"", {}},                                   // scanning stops at an unquoted value
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(QVParser::parseAttributes(QString::fromUtf8(c.data)), std::optional<Map>(c.expected));
    }
    EXPECT_EQ(QVParser::parseAttributes(std::nullopt), std::nullopt);
}

TEST(QVParser, ProblemsAccumulateInOneRecordInTheOrderAdded)
{
    const std::unique_ptr<QVParser> parser = QVParser::create(nullptr, URL(), 0, nullptr);
    EXPECT_TRUE(parser->parseError().isNull());
    parser->addParseErrorWithKindFileLineColumnMessage(QStringLiteral("Parse Error"), QString(), 3, 4,
                                                       QStringLiteral("first"));
    parser->addParseErrorWithKindFileLineColumnMessage(QStringLiteral("DTD Error"), QStringLiteral("file:///a/b.xml"),
                                                       -1, -1, QStringLiteral("second"));
    EXPECT_EQ(ParserTest::problems(parser->parseError()),
              (QStringList{"Parse Error 3:4 first", "DTD Error -1:-1 second"}));
    EXPECT_EQ(parser->parseError().localizedDescription().trimmed().split(u'\n').size(), 2);
}

TEST(QVParser, TheDocumentTakesTheURLOnlyWhenItChanges)
{
    const URL first = URL::URLWithString(QStringLiteral("file:///a/first.xml"));
    const URL other = URL::URLWithString(QStringLiteral("file:///a/other.xml"));
    const QVXMLRef<QVXMLDocument> document = QVXMLDocument::document();
    const std::unique_ptr<QVParser> parser = QVParser::create(document, first, 0, nullptr);
    EXPECT_EQ(document->originalURL(), first);

    document->setOriginalURL(other);
    parser->setURL(first);
    EXPECT_EQ(document->originalURL(), other);
    parser->setURL(other);
    parser->setURL(first);
    EXPECT_EQ(document->originalURL(), first);
}

}  // namespace
