// Validation against a DTD: one record with a line per problem, the same problems on the
// same lines as xmllint validating after the parse, real grammars through the catalog, texts
// declared in other encodings, long messages.
#include "GrammarTestSupport.h"

#include "QVXML/Grammar/QVXMLSpecificationDTD.h"
#include "platform/libxml/ValidationStop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <libxml/xmlerror.h>

namespace {

using GrammarTest::fixture;
using GrammarTest::fixtureURL;
using GrammarTest::lineMessages;
using GrammarTest::parsedDocument;
using GrammarTest::problemsOf;

class DTDValidation : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }

    // Validates `text` as a document at `url`; the answer and the record.
    static bool validate(const QString& text, const platform::URL& url, platform::Error* error)
    {
        const QVXMLRef<QVXMLDocument> document = parsedDocument(text, url);
        if (!document)
            return false;
        QVXMLSpecificationDTD specification(*document);
        return specification.isValidDocumentError(*document, error);
    }
};

const QString SimpleDoctype = QStringLiteral("<!DOCTYPE list SYSTEM 'simple.dtd'>\n");

TEST_F(DTDValidation, AValidDocumentLeavesTheRecordUntouched)
{
    platform::Error error;
    EXPECT_TRUE(validate(SimpleDoctype + QStringLiteral("<list id='l'><title/><item>x <em>y</em></item></list>"),
                         fixtureURL(QStringLiteral("doc.xml")), &error));
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
}

TEST_F(DTDValidation, EveryProblemIsOneLineWithItsKindFileAndLine)
{
    platform::Error error;
    const QString text = SimpleDoctype
                         + QStringLiteral("<list kind='tea'>\n<item ref='nowhere'/>\n<bogus/>\n</list>\n");
    EXPECT_FALSE(validate(text, fixtureURL(QStringLiteral("doc.xml")), &error));
    const std::vector<GrammarTest::Problem> problems = problemsOf(error);
    ASSERT_FALSE(problems.empty());
    for (const GrammarTest::Problem& problem : problems) {
        SCOPED_TRACE(problem.message.toStdString());
        EXPECT_EQ(problem.kind, QStringLiteral("DTD Validation Error"));
        EXPECT_GE(problem.line, 2);
        EXPECT_EQ(problem.file, fixtureURL(QStringLiteral("doc.xml")).absoluteString());
    }
    // The record's description has one line per problem, naming the file.
    const QStringList lines = error.localizedDescription().split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), qsizetype(problems.size()));
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("DTD Validation Error Line 2 in doc.xml: ")))
        << lines.front().toStdString();
    EXPECT_TRUE(lineMessages(error).contains(QStringLiteral("2: Element list does not carry attribute id")))
        << lineMessages(error).join(u'\n').toStdString();
}

TEST_F(DTDValidation, ProblemsWhileReadingAreValidityProblems)
{
    // A duplicate ID is found while the document is read.
    platform::Error error;
    EXPECT_FALSE(validate(QStringLiteral("<!DOCTYPE r [<!ELEMENT r (a*)><!ELEMENT a EMPTY>"
                                         "<!ATTLIST a id ID #IMPLIED>]>\n<r>\n<a id='x'/>\n<a id='x'/>\n</r>"),
                          fixtureURL(QStringLiteral("doc.xml")), &error));
    QStringList kinds;
    for (const GrammarTest::Problem& problem : problemsOf(error))
        kinds.append(QString::number(problem.line) + u' ' + problem.kind);
    // libxml2 reports it again while validating; the record keeps it once.
    EXPECT_EQ(kinds, QStringList({QStringLiteral("4 DTD Validity Error")}));
}

TEST_F(DTDValidation, TextsDeclaredInOtherEncodingsValidate)
{
    // The text reaches libxml2 as UTF-8 whatever it declares: the element "thé" stays the one
    // the (UTF-8) DTD declares.
    for (const char* encoding : {"ISO-8859-1", "windows-1252", "UTF-16", "UTF-8"}) {
        SCOPED_TRACE(encoding);
        platform::Error error;
        const QString text = QStringLiteral("<?xml version='1.0' encoding='%1'?>\n").arg(QLatin1String(encoding))
                             + SimpleDoctype + QStringLiteral("<list id='l'><title>é</title><item><thé/></item></list>");
        EXPECT_TRUE(validate(text, fixtureURL(QStringLiteral("doc.xml")), &error));
        EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    }
}

TEST_F(DTDValidation, ALongMessageIsCutBetweenCharactersAndKept)
{
    const QString longName = QString(600, QChar(0xe9));  // 1,200 bytes in UTF-8
    platform::Error error;
    EXPECT_FALSE(validate(SimpleDoctype + QStringLiteral("<list id='l'><title/><item/><%1/></list>").arg(longName),
                          fixtureURL(QStringLiteral("doc.xml")), &error));
    bool sawCut = false;
    for (const GrammarTest::Problem& problem : problemsOf(error)) {
        EXPECT_FALSE(problem.message.contains(QChar::ReplacementCharacter)) << "a character was split";
        const QByteArray bytes = problem.message.toUtf8();
        EXPECT_LE(bytes.size(), 1023);
        sawCut = sawCut || bytes.size() > 1000;
    }
    EXPECT_TRUE(sawCut) << error.localizedDescription().toStdString();
}

TEST_F(DTDValidation, ATextWithoutURLIsReadAsNoname)
{
    platform::Error error;
    const QString text = QStringLiteral("<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r/>");
    EXPECT_FALSE(validate(text, platform::URL(), &error));
    ASSERT_FALSE(problemsOf(error).empty());
    EXPECT_TRUE(problemsOf(error).front().file.endsWith(QStringLiteral("noname.xml")));
}

TEST_F(DTDValidation, AThreadWideErrorHandlerDoesNotTakeTheProblems)
{
    int taken = 0;
    xmlSetStructuredErrorFunc(&taken, [](void* counter, xmlErrorPtr) { ++*static_cast<int*>(counter); });
    platform::Error error;
    const bool valid = validate(QStringLiteral("<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r/>"),
                                fixtureURL(QStringLiteral("doc.xml")), &error);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    EXPECT_FALSE(valid);
    EXPECT_EQ(problemsOf(error).size(), 1u);
    EXPECT_EQ(taken, 0);
}

TEST_F(DTDValidation, TheStringFormResolvesAgainstItsURL)
{
    QVXMLSpecificationDTD specification;
    platform::Error error;
    EXPECT_TRUE(specification.isValidXMLStringDocumentURLError(
        SimpleDoctype + QStringLiteral("<list id='l'><title/><item/></list>"), fixtureURL(QStringLiteral("doc.xml")).absoluteString(),
        &error));
    EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    EXPECT_FALSE(specification.isValidXMLStringDocumentURLError(QStringLiteral("<list"), QString(), &error));
    EXPECT_FALSE(error.isNull()) << "the parser's record";
}

// Debian's DocBook 4.5 and XHTML 1.0 DTDs through the catalog: the same problems on the same
// lines as xmllint validating after its parse (--postvalid: what this validation does, which
// names a duplicate ID twice where the record keeps it once), and as many as xmllint --valid
// (which reports a problem found at an element's end on the end tag's line).
TEST_F(DTDValidation, RealGrammarsGiveXmllintsProblems)
{
    for (const char* name : {"docbook45-valid.xml", "docbook45-invalid.xml", "xhtml1-strict-valid.xml",
                             "xhtml1-strict-invalid.xml"}) {
        SCOPED_TRACE(name);
        const QString path = fixture(QString::fromLatin1(name));
        const QVXMLRef<QVXMLDocument> document = GrammarTest::parsedFile(path);
        ASSERT_NE(document, nullptr);
        const auto specification = QVXMLSpecification::XMLSpecificationForDocument(*document);
        ASSERT_NE(dynamic_cast<QVXMLSpecificationDTD*>(specification.get()), nullptr);
        platform::Error error;
        const bool valid = specification->isValidDocumentError(*document, &error);
        QStringList expected = GrammarTest::xmllintLineMessages({QStringLiteral("--postvalid")}, path);
        expected.removeDuplicates();
        EXPECT_EQ(valid, expected.isEmpty());
        EXPECT_EQ(GrammarTest::differencesFromXmllint(lineMessages(error), expected), QString());
        EXPECT_EQ(GrammarTest::xmllintLineMessages({QStringLiteral("--valid")}, path).size(), expected.size());
    }
}

}  // namespace

// A newer edit makes the markup thread's validation stale: the read of the text with its DTD
// ends at the next element, and no problem of the stale text is reported.
TEST_F(DTDValidation, AStaleValidationEndsDuringTheRead)
{
    QString body;
    for (int i = 0; i < 5000; ++i)
        body += QStringLiteral("<item>x</item>");
    const QString text =
        SimpleDoctype + QStringLiteral("<list id='l'><title/>") + body + QStringLiteral("<bogus/></list>");
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    {
        platform::Error error;
        EXPECT_FALSE(validate(text, url, &error));
        EXPECT_FALSE(problemsOf(error).empty()) << "without a stop the whole text is validated";
    }
    int questions = 0;
    const platform::libxml::ValidationStop stop([&] { return ++questions > 2; });
    platform::Error error;
    EXPECT_FALSE(validate(text, url, &error));
    EXPECT_TRUE(problemsOf(error).empty()) << "a stale validation reports nothing";
    EXPECT_LE(questions, 10) << "the read ended soon after the stop";
}
