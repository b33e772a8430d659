// One line rule for the view and every reported problem: for each of the six line ends, a
// problem of the markup parse, of DTD and XML Schema validation and of an XSLT run names the
// line the text view shows for the place of the fault, and the view's gutter, go-to and
// blocks agree with that line.
//
// NEL, LS and PS are content in XML 1.0, not white space: the fixtures put every line end in
// character data, where any of the six may stand.
#include "app/Editor/QVTextView.h"

#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Grammar/QVXMLSpecificationDTD.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"

#include <QRegularExpression>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

struct LineEnd {
    const char* name;
    QString text;
};

const LineEnd LineEnds[] = {
    {"LF", QStringLiteral("\n")},  {"CR", QStringLiteral("\r")},   {"CR LF", QStringLiteral("\r\n")},
    {"NEL", QString(QChar(0x85))}, {"LS", QString(QChar(0x2028))}, {"PS", QString(QChar(0x2029))},
};

// `lines` joined by `end`; "^" in a line marks the place of the fault (removed), at *location.
QString joined(const QStringList& lines, const QString& end, qsizetype* location)
{
    QString text = lines.join(end);
    *location = text.indexOf(u'^');
    text.remove(*location, 1);
    return text;
}

// The lines of the record's problems whose message holds `about`.
std::vector<qint64> linesOfProblems(const platform::Error& record, const QString& about)
{
    std::vector<qint64> lines;
    for (const QVariant& item : record.userInfo.value(QVValidationErrorKeyErrors).toList()) {
        const auto single = item.value<platform::Error>();
        if (single.localizedDescription().contains(about))
            lines.push_back(single.userInfo.value(QVValidationErrorKeyLine, -1).toLongLong());
    }
    return lines;
}

platform::Error parseProblems(const QString& text)
{
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, platform::URL(), 0, nullptr);
    const QVXMLDocumentKind kind = QVXMLDocumentKindXML;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    return parser->parseError();
}

platform::Error DTDProblems(const QString& text)
{
    platform::Error error;
    QVXMLSpecificationDTD().isValidXMLStringDocumentURLError(text, QString(), &error);
    return error;
}

platform::Error schemaProblems(const QString& text)
{
    const QString schema = QStringLiteral(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r'><xs:complexType mixed='true'>"
        "<xs:sequence><xs:element name='a' maxOccurs='unbounded'><xs:complexType/></xs:element></xs:sequence>"
        "</xs:complexType></xs:element></xs:schema>");
    QVXMLSpecificationW3XMLSchema specification({{QStringLiteral("s.xsd"), schema}}, QStringLiteral("s.xsd"), nullptr);
    platform::Error error;
    specification.isValidXMLStringDocumentURLError(text, QString(), &error);
    return error;
}

platform::Error formatProblems(const QString& text)
{
    platform::Error error;
    QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(text, true, &error);
    return error;
}

platform::Error schemaCompileProblems(const QString& schema)
{
    QVXMLSpecificationW3XMLSchema specification({{QStringLiteral("s.xsd"), schema}}, QStringLiteral("s.xsd"), nullptr);
    const auto lock = specification.lock();
    platform::Error error;
    specification.xmlSchemaWithError(&error);
    specification.resetSchemaErrorHandlers();
    return error;
}

platform::Error XSLTProblems(const QString& stylesheet)
{
    platform::Error error;
    QString results;
    QVXSLTransformerLibXSLT().transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(
        QStringLiteral("<in/>"), QStringLiteral("in.xml"), stylesheet, QStringLiteral("style.xsl"), &results, &error);
    return error;
}

const QString XSLTStart = QStringLiteral(
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'><out>");
const QString XSLTEnd = QStringLiteral("</out></xsl:template></xsl:stylesheet>");

struct Case {
    const char* name;
    QStringList lines;
    platform::Error (*problems)(const QString&);
    QString about;  // a word of the problem's message
};

const Case Cases[] = {
    {"parse: tag mismatch", {"<r>", "<a>", "x", "^</b>", "</r>"}, parseProblems, "mismatch"},
    {"parse: undeclared prefix", {"<r>", "x", "<^p:a/>", "</r>"}, parseProblems, "p"},
    {"parse: after an attribute value spanning lines",
     {"<r>", "<a n='1", "2'/>", "^</b>", "</r>"},
     parseProblems,
     "mismatch"},
    {"DTD validation",
     {"<!DOCTYPE r [<!ELEMENT r (#PCDATA|a)*><!ELEMENT a EMPTY>]><r>", "<a/>", "x", "<a>^y</a>", "</r>"},
     DTDProblems,
     "EMPTY"},
    {"XML Schema validation", {"<r>", "<a/>", "x", "<a>^y</a>", "</r>"}, schemaProblems, "not allowed"},
    {"XML Schema compile error",
     {"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:annotation><xs:documentation>a", "b",
      "</xs:documentation></xs:annotation><xs:element name='r' ^type='xs:nothing'/></xs:schema>"},
     schemaCompileProblems,
     "nothing"},
    {"formatting", {"<r>", "<a>", "x", "^</b>", "</r>"}, formatProblems, "mismatch"},
    {"XSLT message", {XSLTStart, "x", "<xsl:message>^note</xsl:message>", "y" + XSLTEnd}, XSLTProblems, "note"},
    {"XSLT compile error", {XSLTStart, "x", "<xsl:nonsense^/>", "y" + XSLTEnd}, XSLTProblems, "nonsense"},
};

}  // namespace

TEST(QVTextViewLineRule, ProblemsNameTheViewsLineForEveryLineEnd)
{
    QVParser::initialize();
    for (const LineEnd& end : LineEnds) {
        for (const Case& c : Cases) {
            SCOPED_TRACE(std::string(c.name) + " with " + end.name);
            qsizetype location = 0;
            const QString text = joined(c.lines, end.text, &location);
            const qint64 faultLine = c.lines.indexOf(QRegularExpression(QStringLiteral(".*\\^.*"))) + 1;
            QVTextView view(nullptr, text);
            ASSERT_EQ(view.lineNumberForLocationColumn(quint64(location), nullptr), quint64(faultLine));
            const platform::Error record = c.problems(text);
            const std::vector<qint64> lines = linesOfProblems(record, c.about);
            EXPECT_FALSE(lines.empty()) << record.localizedDescription().toStdString();
            for (const qint64 line : lines)
                EXPECT_EQ(line, faultLine) << record.localizedDescription().toStdString();
        }
    }
}

// Each line of the text is one block of the view: the gutter numbers every block, and going to
// a line puts the caret on the block of that number.
TEST(QVTextViewLineRule, GutterGoToAndBlocksAgree)
{
    for (const LineEnd& end : LineEnds) {
        SCOPED_TRACE(end.name);
        const QString text = QStringList{"one", "two", "", "four"}.join(end.text) + end.text;
        QVTextView view(nullptr, text);
        view.resize(300, 300);
        view.show();
        EXPECT_EQ(view.document()->blockCount(), 5);
        EXPECT_EQ(view.lineNumberDocument(), QStringLiteral("1\n2\n3\n4\n5"));
        for (quint64 line = 1; line <= 5; ++line) {
            view.gotoLine(line);
            EXPECT_EQ(view.textCursor().blockNumber(), int(line) - 1) << line;
            EXPECT_EQ(view.lineNumberForLocationColumn(view.selectedRange().location, nullptr), line);
        }
    }
}
