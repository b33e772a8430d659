/*
 * Feeds documents to TRInferHandler as text, bytes, files and URLs, and checks the declarations,
 * prefixes and root elements it gathers. Expected values are the compact strings of
 * describeDeclarations, with elements in the order they were first seen. One group of tests covers
 * what content and attributes are inferred, another how input is decoded, cut into chunks or
 * skipped when it cannot be read. One reader may take several documents, and inferSchema is called
 * after the last of them.
 */
#include "InferenceTestSupport.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Inference/TRInferHandler.h"
#include "Converter/Inference/TRParticlePrinter.h"
#include "Converter/Reader/TRUTF8FileScanner.h"
#include "common/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace InferenceTest;

namespace {

// "uri=prefix" per entry, in the map's order.
QString describedPrefixMap(const TRSchema& schema)
{
    QStringList entries;
    for (const auto& [uri, prefix] : schema.prefixMap())
        entries << uri + "=" + prefix;
    return entries.join(u' ');
}

QString describedStart(const TRSchema& schema)
{
    // A schema without any root has a null start, which is spelled out here instead of being
    // dereferenced.
    return schema.start() ? TRParticlePrinter::print(*schema.start()) : QStringLiteral("(null)");
}

QString writtenFile(const QTemporaryDir& folder, const QByteArray& data)
{
    // The counter runs on across calls, so files written to one folder do not overwrite each
    // other.
    static int count = 0;
    const QString path = folder.filePath(QString("document%1.xml").arg(++count));
    QFile file(path);
    // If the file cannot be opened the path is returned all the same, and the comparison in the
    // calling test then fails. The data is flushed when the QFile goes out of scope, before the
    // caller reads the path.
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

}  // namespace

// A declaration merges what each occurrence of a name contained. For <r><a/><a><b/></a></r> the
// two occurrences of a give nothing and b, hence (<b> | #empty); once text meets a child element,
// in the same occurrence or another, the result is a repeated choice that starts with #text.
TEST(ElementDeclarationInference, DeclarationsFromOccurrences)
{
    // White space counts differently by place: between child elements it is ignored, but an
    // element holding nothing else becomes #text, since empty content would forbid it. A no-break
    // space is not XML white space and makes the content mixed. An attribute missing from one
    // occurrence gets a question mark, as y and z do while x is on both e elements. In the last
    // row the external entity is not read, so the undeclared x is no error and b is left blank,
    // which is printed as text.
    struct Case {
        const char* label;
        QStringList documents;
        const char* declarations;  // one "name: description" line per element, in first-seen order
    } cases[] = {
        {"always empty", {"<r><e/><e></e></r>"}, "r: <e>+\ne: #empty"},
        {"blank is text: empty content allows no white space", {"<r><e/><e>  \n </e></r>"}, "r: <e>+\ne: #text"},
        {"simple values share a datatype", {"<r><n>1</n><n> 22 </n></r>"}, "r: <n>+\nn: =integer"},
        {"values without a datatype are text", {"<r><n>1</n><n>a b</n></r>"}, "r: <n>+\nn: #text"},
        {"empty then child", {"<r><a/><a><b/></a></r>"}, "r: <a>+\na: (<b> | #empty)\nb: #empty"},
        {"child then empty", {"<r><a><b/></a><a/></r>"}, "r: <a>+\na: (<b> | #empty)\nb: #empty"},
        {"text then child elsewhere", {"<r><a>x</a><a><b/></a></r>"}, "r: <a>+\na: (#text | <b>)+\nb: #empty"},
        {"child then text elsewhere", {"<r><a><b/></a><a>x</a></r>"}, "r: <a>+\na: (#text | <b>)+\nb: #empty"},
        {"text before a child", {"<a>x<b/></a>"}, "a: (#text | <b>)+\nb: #empty"},
        {"text after a child", {"<a><b/>x</a>"}, "a: (#text | <b>)+\nb: #empty"},
        {"blanks between children", {"<a>\n  <b/>\n  <c/>\n</a>"}, "a: (<b>, <c>)\nb: #empty\nc: #empty"},
        {"no-break space is text", {"<a><b/>\u00a0</a>"}, "a: (#text | <b>)+\nb: #empty"},
        {"CDATA is text", {"<a><b/><![CDATA[x]]></a>"}, "a: (#text | <b>)+\nb: #empty"},
        {"CDATA value", {"<a><![CDATA[12]]></a>"}, "a: =integer"},
        {"same name nested: each occurrence its own sequence", {"<a><b/><a><c/></a><d/></a>"},
         "a: ((<b>, <a>, <d>) | <c>)\nb: #empty\nc: #empty\nd: #empty"},
        {"value, then a child in the next document", {"<a>x</a>", "<a><b/></a>"}, "a: (#text | <b>)+\nb: #empty"},
        {"required and optional attributes", {"<r><e x='1' y='a'/><e x='2' z='http://h/'/></r>"},
         "r: <e>+\ne: @x:integer @y?:NCName @z?:anyURI #empty"},
        {"attribute without a datatype", {"<e a='x y' b=''/>"}, "e: @a:text @b:text #empty"},
        {"xsi attributes are neither declared nor counted",
         {"<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><e xsi:nil='true' a='1'/><e a='2'/></r>"},
         "r: <e>+\ne: @a:integer #empty"},
        {"an xsi element is invisible",
         {"<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><xsi:w><b/></xsi:w></r>"},
         "r: <b>\nb: #empty"},
        {"internal entity in a value", {"<!DOCTYPE a [<!ENTITY n '12'>]><a>&n;</a>"}, "a: =integer"},
        {"entity declared through a parameter entity",
         {"<!DOCTYPE a [<!ENTITY % d '<!ENTITY n \"12\">'> %d;]><a>&n;</a>"}, "a: =integer"},
        {"external parameter entity read as empty", {"<!DOCTYPE a [<!ENTITY % e SYSTEM 'x.ent'> %e;]><a b='&x;'><c/></a>"},
         "a: @b:text <c>\nc: #empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(describeDeclarations(*inferredSchema(c.documents)), c.declarations);
    }
}

TEST(InstanceReader, PrefixMapStartAndRoots)
{
    // The map goes from namespace to prefix and gives a prefix to one namespace at most. When p is
    // bound to urn:a and later to urn:b, urn:b stays out of the map. Roots are gathered without
    // repeats, so the documents a, b, a give (<a> | <b>).
    struct Case {
        const char* label;
        QStringList documents;
        const char* prefixMap;
        const char* start;
    } cases[] = {
        {"empty text", {""}, "", "(null)"},
        {"no element", {"<?xml version='1.0'?><!-- c -->"}, "", "(null)"},
        {"first prefix wins", {"<p:r xmlns:p='urn:a'><q:e xmlns:q='urn:a'/></p:r>"}, "urn:a=p", "<r>"},
        {"prefix never given twice",
         {"<r xmlns:p='urn:a'><p:e/><e xmlns:p='urn:b'><p:f/></e></r>"}, "urn:a=p", "<r>"},
        {"unused namespace pruned", {"<r xmlns:p='urn:a' xmlns:q='urn:b'><q:e/></r>"}, "urn:b=q", "<r>"},
        {"default namespace gets no prefix", {"<r xmlns='urn:a'/>"}, "", "<r>"},
        {"xml:lang keeps xml", {"<r><e xml:lang='en'/></r>"}, "http://www.w3.org/XML/1998/namespace=xml", "<r>"},
        {"two roots", {"<a/>", "<b/>", "<a/>"}, "", "(<a> | <b>)"},
        {"children of a top-level xsi element are roots",
         {"<xsi:w xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><a/><b/></xsi:w>"}, "", "(<a> | <b>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto schema = inferredSchema(c.documents);
        EXPECT_EQ(describedPrefixMap(*schema), c.prefixMap);
        EXPECT_EQ(describedStart(*schema), c.start);
    }
}

TEST(InstanceReader, DeclaredEncodingIsIgnoredForDecodedText)
{
    // A QString already holds decoded characters, so decoding by the declared name would damage
    // the accented ones. The same expected text for three unlike encodings shows that the
    // declaration has no effect.
    for (const char* declaration : {"ISO-8859-1", "UTF-16", "Shift_JIS"}) {
        SCOPED_TRACE(declaration);
        const auto schema = inferredSchema(
            {QString("<?xml version='1.0' encoding='%1'?><caf\u00e9 \u00e9t\u00e9='x'>\u00e9</caf\u00e9>").arg(declaration)});
        EXPECT_EQ(describeDeclarations(*schema), QString("caf\u00e9: @\u00e9t\u00e9:NCName =NCName"));
    }
}

TEST(InstanceReader, EachDocumentStartsClean)
{
    // A truncated and a malformed document: their open elements are closed as end tags
    // would close them, so the next document's root is a root again.
    const auto schema = inferredSchema({"<a><b>12", "<c><d></c>", "<e/>"});
    // Had b or d stayed open, the root of the following document would be recorded as a child and
    // be absent from this choice.
    EXPECT_EQ(describedStart(*schema), "(<a> | <c> | <e>)");
    EXPECT_EQ(describeDeclarations(*schema), "a: <b>\nb: =integer\nc: <d>\nd: #empty\ne: #empty");
}

TEST(InstanceReader, TextLimitsAndOddCharacters)
{
    // Read up to a NUL; an unpaired surrogate is read as U+FFFD.
    QString withNul = QStringLiteral("<a>1</a>");
    withNul.append(QChar(0)).append(QStringLiteral("<b/>"));
    // A b line would appear here if anything behind the NUL had been read.
    EXPECT_EQ(describeDeclarations(*inferredSchema({withNul})), "a: =integer");

    QString lone = QStringLiteral("<a>x</a>");
    // Index 4 is just behind the x. The value x alone would be an NCName, so #text shows that the
    // replacement character became part of the value instead of being dropped.
    lone.insert(4, QChar(0xD800));
    const auto schema = inferredSchema({lone});
    EXPECT_EQ(describeDeclarations(*schema), "a: #text");

    // A value and an attribute value that straddle the reader's 64 Ki-unit chunks arrive whole.
    for (const QString& tail : {QStringLiteral("<v>1234567890</v>"), QStringLiteral("<v n='1234567890'/>")}) {
        // The filler puts the first digit at unit 65531. The comment opener with <r> takes 7
        // units, its end 3, and indexOf counts the units of the tail before the digit: 3 for the
        // element and 6 for the attribute. The digits 12345 then end the first chunk and 67890
        // begin the second.
        const QString head = "<r><!--" + QString(65536 - 5 - 7 - 3 - tail.indexOf(u'1'), u'x') + "-->";
        const QString document = head + tail + "</r>";
        // Checks the filler arithmetic itself; if the digits moved off the boundary, the test
        // would pass without testing it.
        ASSERT_EQ(document.mid(65536 - 5, 10), "1234567890");
        EXPECT_EQ(describeDeclarations(*inferredSchema({document})),
                  tail.contains(u'=') ? "r: <v>\nv: @n:integer #empty" : "r: <v>\nv: =integer");
    }
}

TEST(InstanceReader, NamedFilesAreNeverRead)
{
    // The external parameter entity would declare n as "12"; it is not read, so n is dropped.
    const QString entities = platform::URL::fileURLWithPath(QuorvelTest::dataPath("converter/number.ent")).absoluteString();
    // Both the external subset and the parameter entity name the file, so reading either would
    // make the value 12 and the declaration =integer. arg fills the two %1 markers and leaves % e
    // and %e; alone, as no digit follows their percent sign.
    const auto schema = inferredSchema({QString("<!DOCTYPE a SYSTEM '%1' [<!ENTITY % e SYSTEM '%1'> %e;]><a>&n;</a>").arg(entities)});
    EXPECT_EQ(describeDeclarations(*schema), "a: #empty");
}

TEST(InstanceReader, UnreadableURLIsLoggedAndSkipped)
{
    LogCapture capture;
    TRInferHandler reader;
    reader.processContentsOfURL(platform::URL::fileURLWithPath("/nonexistent/quorvel/missing.xml"));
    // The same reader goes on after the failure, which must leave nothing behind that changes the
    // next document.
    reader.processXMLString("<a/>");
    const auto schema = reader.inferSchema();
    EXPECT_EQ(describeDeclarations(*schema), "a: #empty");
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines()[0].contains("unable to load contents of URL")) << capture.lines()[0].toStdString();
}

TEST(InstanceReader, NamesAndStringsAreInterned)
{
    TRInferHandler reader;
    const TRName first = reader.nameWithNamespaceURILocalName("urn:a", "e");
    // Joining the strings at run time gives this name buffers of its own, so sharing with the
    // first name can come only from the reader's interning.
    const TRName second = reader.nameWithNamespaceURILocalName(QString("urn:") + "a", QString("e"));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first.localName().isSharedWith(second.localName()));
    // A null string stays null and is not turned into an empty one.
    EXPECT_TRUE(reader.internedStringForString(QString()).isNull());
}

TEST(InstanceReader, BytesReadAsTheirDecodedText)
{
    // Bytes taken as they are (UTF-8) and bytes decoded first (other encodings, invalid
    // UTF-8) give the declarations of the text they stand for.
    const QString text = QString("<caf\u00e9 \u00e9t\u00e9='x' n='12'>\u00e9<v>1.5</v></caf\u00e9>");
    // The expected text comes from the string route and is then pinned to a literal, so the byte
    // routes cannot agree with a wrong result.
    const QString expected = describeDeclarations(*inferredSchema({text}));
    ASSERT_EQ(expected, QString("caf\u00e9: @n:integer @\u00e9t\u00e9:NCName (#text | <v>)+\nv: =decimal"));
    QByteArray utf16 = "\xFF\xFE";
    const QString declared16 = "<?xml version='1.0' encoding='UTF-16'?>" + text;
    // Copies the string's units as they lie in memory, two bytes each. They match the
    // little-endian mark FF FE on a little-endian host.
    utf16.append(reinterpret_cast<const char*>(declared16.utf16()), declared16.size() * 2);
    // The NUL row passes an explicit length of 5, because a literal that begins with a NUL would
    // otherwise be taken as empty. In the last row the accented letters are single Latin-1 bytes,
    // which are not valid UTF-8.
    const struct {
        const char* label;
        QByteArray data;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8 up to a NUL", text.toUtf8() + QByteArray("\0<b/>", 5)},
        {"ISO-8859-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?>" + text.toLatin1()},
        {"UTF-16 with a byte-order mark", utf16},
        {"invalid UTF-8, no declaration", text.toLatin1()},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each form is read twice by separate readers, once from memory and once from a file, so
        // neither result can lean on the other's declarations.
        TRInferHandler reader;
        reader.processXMLData(c.data);
        EXPECT_EQ(describeDeclarations(*reader.inferSchema()), expected);
        TRInferHandler fileReader;
        fileReader.processXMLFile(writtenFile(folder, c.data));
        EXPECT_EQ(describeDeclarations(*fileReader.inferSchema()), expected);
    }

    LogCapture capture;
    TRInferHandler reader;
    // Here UTF-8 is declared, so the stray byte makes the document undecodable and it is skipped
    // whole: a gets no declaration. The undeclared Latin-1 row above is decoded instead.
    reader.processXMLData("<?xml version='1.0' encoding='UTF-8'?><a>\xC3</a>");
    reader.processXMLData("<b/>");
    reader.processXMLFile(folder.filePath("missing.xml"));
    EXPECT_EQ(describeDeclarations(*reader.inferSchema()), "b: #empty");
    // One line for the undecodable data and one for the missing file, in the order of the calls;
    // the good document between them logs nothing.
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_TRUE(capture.lines()[0].contains("unable to decode XML data")) << capture.lines()[0].toStdString();
    EXPECT_TRUE(capture.lines()[1].contains("unable to read file")) << capture.lines()[1].toStdString();
}

TEST(InstanceReader, FileReadInChunks)
{
    // Characters and values across the file reader's chunks; a NUL or an invalid byte after
    // the first chunk (the latter makes the whole file decoded, here as windows-1252).
    const qsizetype chunk = TRUTF8FileScanner::ChunkLength;
    // 7 bytes before the filler and 3 after it make head exactly chunk - 4 bytes long. With <v>
    // behind it, the next byte is the last one of the first chunk.
    const QByteArray head = "<r><!--" + QByteArray(chunk - 7 - 3 - 4, 'x') + "-->";
    // In the first row C3 ends one chunk and A9 starts the next, and together they are one letter.
    // In the NUL row the w element must not show up, and r, still open at that point, is closed as
    // in a truncated document. In the last row the first chunk is valid UTF-8, so the bad byte is
    // found after reading has begun.
    const struct {
        const char* label;
        QByteArray data;
        QString declarations;
    } cases[] = {
        {"a character across chunks", head + "<v>\xC3\xA9</v></r>", QString("r: <v>\nv: =NCName")},
        {"a NUL in a later chunk", head + "<v>12</v>" + QByteArray(chunk, ' ') + QByteArray("\0<w/>", 5) + "</r>",
         "r: <v>\nv: =integer"},
        {"an invalid byte in a later chunk", head + QByteArray(chunk, ' ') + "<v>\xE9</v></r>",
         QString("r: <v>\nv: =NCName")},
    };
    // Confirms that the chunk ends in the middle of the character; a change to the head would
    // otherwise go unnoticed.
    ASSERT_EQ(QByteArray(cases[0].data).mid(chunk - 4, 4), "<v>\xC3");
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TRInferHandler reader;
        reader.processXMLFile(writtenFile(folder, c.data));
        EXPECT_EQ(describeDeclarations(*reader.inferSchema()), c.declarations);
    }
}
