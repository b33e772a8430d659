// The shared steps that turn libxml2's structured errors into problems of a record: which
// parser an error belongs to, and what the problem says.
#include "ParserTestSupport.h"

#include "QVXML/Parser/QVParseErrors.h"

#include <gtest/gtest.h>

namespace {

// An error that does not lead to a parser is dropped (and logged), never dereferenced; the
// user data our layer passes is enough without a parser context.
TEST(QVParseErrors, ErrorsFindTheirParser)
{
    int parser = 0;
    xmlError withoutContext{};
    EXPECT_EQ(QVParseErrors::receiverOfLibXMLError(&parser, nullptr), nullptr);
    EXPECT_EQ(QVParseErrors::receiverOfLibXMLError(nullptr, nullptr), nullptr);
    EXPECT_EQ(QVParseErrors::receiverOfLibXMLError(&parser, &withoutContext), &parser);
    EXPECT_EQ(QVParseErrors::receiverOfLibXMLError(nullptr, &withoutContext), nullptr);
}

TEST(QVParseErrors, ALibXMLErrorKeepsItsPlaceAndMessage)
{
    char message[] = "Opening and ending tag mismatch";
    xmlError error{};
    error.level = XML_ERR_WARNING;
    error.line = 3;
    error.int2 = 7;
    error.message = message;
    platform::Error record;
    QVParseErrors::addLibXMLError(record, QVParseErrors::kindForLevel(error.level), error);
    QVParseErrors::addLibXMLError(record, QVParseErrors::kindForLevel(XML_ERR_NONE), error);
    EXPECT_EQ(ParserTest::problems(record), (QStringList{"Parse Warning 3:7 Opening and ending tag mismatch",
                                                         "Error 3:7 Opening and ending tag mismatch"}));
}

}  // namespace
