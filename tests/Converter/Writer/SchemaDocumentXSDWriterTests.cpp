/*
 * Checks the XSD text written for Relax NG style grammars, mostly ones inferred from small XML
 * documents. The helper infers a grammar, takes the "EditorDocument" entry, writes it out and
 * drops the line that changes from run to run, so whole schemas can be compared as strings. One
 * test compares full output, one looks for single references and a log message, and the last skips
 * the helper and writes an empty grammar directly, because the line the helper removes is the one
 * it examines.
 */
#include "../Inference/InferenceTestSupport.h"

#include "Converter/Inference/TRInferrer.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/Writer/TRSchemaDocumentXSDWriter.h"

#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

using namespace InferenceTest;

namespace {

// The written schema of the grammar inferred from `document`, its provenance line dropped.
QString writtenSchema(const QString& document)
{
    // The entry is dereferenced at once, so inference must store its result under
    // "EditorDocument"; a document for which it does not would crash the test rather than fail it.
    const auto collection = TRInferrer::inferSchemaForXML(document);
    // Skipping empty parts removes blank lines and the final line break, which is why the expected
    // strings end right after the closing tag.
    QStringList lines = TRSchemaDocumentXSDWriter::XMLString(*collection->schemaDocumentMap().value("EditorDocument"))
                            .split(u'\n', Qt::SkipEmptyParts);
    // The provenance comment is the second line, after the XML declaration, and carries the time
    // of writing, so an exact comparison could not succeed with it in place. The size check keeps
    // the index in range.
    if (lines.size() > 1 && lines[1].startsWith("<!-- Derived using"))
        lines.removeAt(1);
    return lines.join(u'\n');
}

}  // namespace

TEST(SchemaDocumentXSDWriter, InferredGrammarsAsSchemas)
{
    // In the first case "a" occurs twice, giving maxOccurs unbounded. Its child "c" is in one of
    // the two, giving minOccurs 0; "x" is on both and so required, while "y" is on one and so is
    // not. In the second case declarations use the local name "t", while references keep the
    // prefix, "p:t".
    struct Case {
        const char* label;
        const char* document;
        const char* schema;
    } cases[] = {
        {"attributes after the sequence, elements in place declared at the top, mixed content",
         "<r><a x='1' y='2'><c/></a><a x='3'/><b>t<c/></b></r>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" elementFormDefault=\"qualified\">\n"
         "    <xsd:element name=\"r\">\n"
         "        <xsd:complexType>\n"
         "            <xsd:sequence>\n"
         "                <xsd:element maxOccurs=\"unbounded\" ref=\"a\"/>\n"
         "                <xsd:element ref=\"b\"/>\n"
         "            </xsd:sequence>\n"
         "        </xsd:complexType>\n"
         "    </xsd:element>\n"
         "    <xsd:element name=\"a\">\n"
         "        <xsd:complexType>\n"
         "            <xsd:sequence>\n"
         "                <xsd:element minOccurs=\"0\" maxOccurs=\"1\" ref=\"c\"/>\n"
         "            </xsd:sequence>\n"
         "            <xsd:attribute name=\"x\" use=\"required\"/>\n"
         "            <xsd:attribute name=\"y\"/>\n"
         "        </xsd:complexType>\n"
         "    </xsd:element>\n"
         "    <xsd:element name=\"b\">\n"
         "        <xsd:complexType mixed=\"true\">\n"
         "            <xsd:choice maxOccurs=\"unbounded\">\n"
         "                <xsd:element maxOccurs=\"unbounded\" ref=\"c\"/>\n"
         "            </xsd:choice>\n"
         "        </xsd:complexType>\n"
         "    </xsd:element>\n"
         "    <xsd:element name=\"c\">\n"
         "        <xsd:complexType/>\n"
         "    </xsd:element>\n"
         "</xsd:schema>"},
        {"prefixed names set the target namespace; text alone is a string",
         "<p:r xmlns:p='urn:p'><p:t>x y</p:t><p:t/></p:r>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:p=\"urn:p\" elementFormDefault=\"qualified\" "
         "targetNamespace=\"urn:p\">\n"
         "    <xsd:element name=\"r\">\n"
         "        <xsd:complexType>\n"
         "            <xsd:sequence>\n"
         "                <xsd:element maxOccurs=\"unbounded\" ref=\"p:t\"/>\n"
         "            </xsd:sequence>\n"
         "        </xsd:complexType>\n"
         "    </xsd:element>\n"
         "    <xsd:element name=\"t\" type=\"xsd:string\"/>\n"
         "</xsd:schema>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(writtenSchema(c.document), c.schema);
    }
}

TEST(SchemaDocumentXSDWriter, ReferencesNameTheElementOfTheirDefine)
{
    // Defines "p.a" and "q.a": the refs name p:a and q:a; the start's choice of refs is logged.
    LogCapture capture;
    // p:a occurs at two levels: the outer one holds q:a and the inner one is empty, so the
    // reference to q:a must come out with minOccurs 0.
    const QString schema = writtenSchema(
        "<p:a xmlns:p='urn:p'><q:a xmlns:q='urn:q'><p:a/></q:a></p:a>");
    EXPECT_TRUE(schema.contains("<xsd:element minOccurs=\"0\" maxOccurs=\"1\" ref=\"q:a\"/>")) << schema.toStdString();
    EXPECT_FALSE(schema.contains("ref=\"p.a\"")) << schema.toStdString();
    const QStringList lines = capture.lines();
    // Searches the whole capture, so the test does not depend on how many other lines are logged
    // or in what order.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString& line) { return line.contains("unhandled component body: "); }))
        << lines.join('\n').toStdString();
}

TEST(SchemaDocumentXSDWriter, ProvenanceNamesNoUser)
{
    auto grammar = TRGrammarPattern::grammarPattern();
    const QString text = TRSchemaDocumentXSDWriter::XMLString(*TRSchemaDocument::schemaDocumentWithPattern(grammar));
    const QString comment = text.section(u'\n', 1, 1);
    // Both ends are anchored, so extra text in the comment fails the match. One token without
    // spaces, or none at all, may stand before "on", and the time must be written with a zero UTC
    // offset.
    EXPECT_TRUE(QRegularExpression("^<!-- Derived using VELK Quorvel \\S* ?on \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000 -->$")
                    .match(comment).hasMatch())
        << comment.toStdString();
    EXPECT_FALSE(comment.contains(" by ")) << comment.toStdString();
}
