/*
 * Checks whole XML documents: parsing with its errors and limits, the properties of the XML
 * declaration, the root element and DTD slots, validation, and XSLT. Most tests parse a short
 * text, call one operation and compare the resulting tree, the written text or the Error. Failure
 * is expected as a null or false result together with a filled Error, whose code tells parsing,
 * validation, XSLT and unreadable files apart. Some tests write files into a temporary folder to
 * check that stylesheets load from there, or that files are neither read nor written through a
 * document.
 */
#include "XMLTestSupport.h"

#include <QTemporaryDir>

using namespace platform;
using namespace XMLTest;

TEST(XMLDocument, MalformedBytesGiveAnErrorWithItsPosition)
{
    struct Case {
        const char* text;
        int line;
    } cases[] = {{"<r><a></r>", 1}, {"<r>\n\n<a x='1' x='2'/></r>", 3}, {"", 1}, {"<r>&undefined;</r>", 1},
                 {"\xff\xfe<\x00r", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Error error;
        EXPECT_FALSE(XMLDocument::documentWithDataOptionsError(QByteArray(c.text), 0, &error));
        EXPECT_EQ(error.domain, XMLParserErrorDomain);
        EXPECT_NE(error.code, 0);
        EXPECT_FALSE(error.userInfo.value(XMLErrorMessagesKey).toStringList().isEmpty());
        // The line is compared only when the error carries one, while domain, code and messages
        // are required in each case.
        if (error.userInfo.contains(XMLErrorLineKey)) {
            EXPECT_EQ(error.userInfo.value(XMLErrorLineKey).toInt(), c.line);
        }
    }
    // Tidying keeps what can be recovered and still reports the errors.
    Error error;
    XMLRef<XMLDocument> doc = XMLDocument::documentWithDataOptionsError("<r><a>text</r>", XMLNodeOptions::TidyXML, &error);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->rootElement()->stringValue(), "text");
    EXPECT_FALSE(error.isNull());
}

TEST(XMLDocument, UnsafeInputIsRefusedOrLeftUnresolved)
{
    // Entities that multiply out: libxml2's limits refuse the document.
    QByteArray bomb = "<!DOCTYPE b [<!ENTITY e0 'lol'>";
    // Each entity consists of ten references to the one before, so e9 stands for 10^9 copies of
    // lol, three billion characters.
    for (int i = 1; i <= 9; ++i)
        bomb += QStringLiteral("<!ENTITY e%1 '%2'>").arg(i).arg(QStringLiteral("&e%1;").arg(i - 1).repeated(10)).toUtf8();
    bomb += "]><b>&e9;</b>";
    Error bombError;
    EXPECT_FALSE(XMLDocument::documentWithDataOptionsError(bomb, 0, &bombError));
    EXPECT_FALSE(bombError.isNull());
    // What a tidy parse keeps of it does not multiply out either.
    if (XMLRef<XMLDocument> kept = XMLDocument::documentWithDataOptionsError(bomb, XMLNodeOptions::TidyXML, &bombError)) {
        // A tidy parse may also give no document, and then there is nothing to measure. If it
        // gives one, text and markup must each stay below 1,048,576 characters.
        EXPECT_LT(kept->stringValue().size(), 1 << 20);
        EXPECT_LT(kept->XMLString().size(), 1 << 20);
    }

    // External entities are never read.
    QTemporaryDir folder;
    QFile secret(folder.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET");
    // Closing writes the content out before the parse, so a parser that did open the entity would
    // find SECRET there.
    secret.close();
    const QByteArray text = "<!DOCTYPE r [<!ENTITY s SYSTEM '" + QUrl::fromLocalFile(secret.fileName()).toEncoded()
                          + "'>]><r>&s;</r>";
    Error error;
    XMLRef<XMLDocument> doc = XMLDocument::documentWithDataOptionsError(text, 0, &error);
    // The document itself must still parse: an entity that isn't loaded is no error.
    ASSERT_TRUE(doc) << error.localizedDescription().toStdString();
    EXPECT_FALSE(doc->XMLString().contains("SECRET"));
    EXPECT_FALSE(doc->rootElement()->stringValue().contains("SECRET"));
}

TEST(XMLDocument, DeclarationProperties)
{
    // The byte e9 is é in ISO-8859-1 but no complete character in UTF-8, so the text comes out
    // right only if the declared encoding is followed.
    XMLRef<XMLDocument> doc = parse("<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?><r>\xe9</r>");
    EXPECT_EQ(doc->version(), "1.0");
    EXPECT_EQ(doc->characterEncoding(), "ISO-8859-1");
    EXPECT_TRUE(doc->isStandalone());
    EXPECT_EQ(doc->rootElement()->stringValue(), QString::fromUtf8("\u00e9"));
    doc->setStandalone(false);
    doc->setDocumentContentKind(XMLDocumentContentKind::XHTML);
    doc->setMIMEType("application/xhtml+xml");
    EXPECT_FALSE(doc->isStandalone());
    EXPECT_EQ(doc->documentContentKind(), XMLDocumentContentKind::XHTML);
    EXPECT_EQ(doc->MIMEType(), "application/xhtml+xml");

    // A null root is allowed and gives a document with no children, no DTD and no encoding.
    XMLRef<XMLDocument> empty = XMLDocument::documentWithRootElement(nullptr);
    EXPECT_EQ(empty->childCount(), 0u);
    EXPECT_FALSE(empty->rootElement());
    EXPECT_FALSE(empty->DTD());
    EXPECT_TRUE(empty->characterEncoding().isNull());
}

TEST(XMLDocument, RootElementAndDTD)
{
    XMLRef<XMLDocument> doc = parse("<!--a--><?b?><r/><!--c-->");
    XMLRef<XMLElement> oldRoot = doc->rootElement();
    XMLRef<XMLElement> root = XMLElement::elementWithName("new");
    doc->setRootElement(root.get());
    // The document had four children: a comment, a processing instruction, r and another comment.
    // Setting the root replaces them all, not just the old element.
    EXPECT_EQ(doc->childCount(), 1u);
    EXPECT_EQ(doc->rootElement(), root);
    EXPECT_FALSE(oldRoot->parent());
    EXPECT_THROW(doc->setRootElement(root.get()), std::invalid_argument); // already in a tree

    // An element inserted before the root comes first; the first element is the root.
    doc->insertChildAtIndex(XMLElement::elementWithName("first").get(), 0);
    EXPECT_EQ(doc->rootElement()->name(), "first");
    doc->removeChildAtIndex(0);

    XMLRef<XMLDTD> dtd = XMLDTD::DTD();
    dtd->setName("new");
    dtd->insertChildAtIndex(XMLDTDNode::DTDNodeWithXMLString("<!ELEMENT new EMPTY>").get(), 0);
    doc->setDTD(dtd.get());
    EXPECT_EQ(doc->DTD(), dtd);
    EXPECT_EQ(dtd->parent(), XMLRef<XMLNode>(doc));
    EXPECT_EQ(doc->childCount(), 1u); // the DTD is not a child
    EXPECT_EQ(doc->XMLString(), "<?xml version=\"1.0\"?>\n<!DOCTYPE new [\n<!ELEMENT new EMPTY>\n]>\n<new/>\n");
    doc->setDTD(nullptr);
    // Clearing the DTD detaches it but leaves it usable, since the test still holds its own
    // reference.
    EXPECT_FALSE(dtd->parent());
    EXPECT_EQ(doc->XMLString(), "<?xml version=\"1.0\"?>\n<new/>\n");
}

TEST(XMLDocument, DTDValidationListsEveryProblem)
{
    // The content is valid because r has at least one a, each a is empty with its own id, and
    // ref='x' points to an id that exists.
    const char* valid = "<!DOCTYPE r [<!ELEMENT r (a+)><!ELEMENT a EMPTY><!ATTLIST a id ID #REQUIRED ref IDREF #IMPLIED>]>"
                        "<r><a id='x'/><a id='y' ref='x'/></r>";
    Error error;
    EXPECT_TRUE(parse(valid)->validateAndReturnError(&error)) << error.localizedDescription().toStdString();

    XMLRef<XMLDocument> invalid = parse("<!DOCTYPE r [<!ELEMENT r (a+)><!ELEMENT a EMPTY>"
                                        "<!ATTLIST a id ID #REQUIRED ref IDREF #IMPLIED>]>"
                                        "<r><a ref='nowhere'/><b/></r>");
    EXPECT_FALSE(invalid->validateAndReturnError(&error));
    EXPECT_EQ(error.code, XMLErrorCode::Validation);
    const QStringList problems = error.userInfo.value(XMLErrorMessagesKey).toStringList();
    EXPECT_GE(problems.size(), 3) << problems.join('\n').toStdString(); // missing id, undeclared b, bad IDREF

    // A DTD built node by node validates the same way; without one there is nothing to validate against.
    XMLRef<XMLDocument> built = XMLDocument::documentWithRootElement(XMLElement::elementWithName("r").get());
    Error noDTD;
    // The document has no DTD yet, and validation without one counts as a failure.
    EXPECT_FALSE(built->validateAndReturnError(&noDTD));
    XMLRef<XMLDTD> dtd = XMLDTD::DTD();
    dtd->setName("r");
    dtd->insertChildAtIndex(XMLDTDNode::DTDNodeWithXMLString("<!ELEMENT r EMPTY>").get(), 0);
    built->setDTD(dtd.get());
    EXPECT_TRUE(built->validateAndReturnError(&error));
    // The DTD declares r as EMPTY, so text inside it must turn the same document from valid to
    // invalid.
    built->rootElement()->setStringValue("text");
    EXPECT_FALSE(built->validateAndReturnError(&error));

    Error parseError;
    // The text is well-formed, so it is the Validate option that makes the parse return null, with
    // the validation code in place of a parser error.
    EXPECT_FALSE(XMLDocument::documentWithDataOptionsError("<!DOCTYPE r [<!ELEMENT r EMPTY>]><r>x</r>",
                                                           XMLNodeOptions::Validate, &parseError));
    EXPECT_EQ(parseError.code, XMLErrorCode::Validation);
}

namespace {

// The default for greeting is hello, which shows whether an argument was passed. Without
// exclude-result-prefixes the out element would carry xmlns:c, and the exact text expected below
// would not match.
const char* const Stylesheet =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:c='urn:c' "
    "exclude-result-prefixes='c'>"
    "<xsl:param name='greeting' select=\"'hello'\"/>"
    "<xsl:strip-space elements='*'/>"
    "<xsl:template match='/'><out g='{$greeting}'><xsl:apply-templates select='//c:item'/></out></xsl:template>"
    "<xsl:template match='c:item'><i><xsl:value-of select='.'/></i></xsl:template>"
    "</xsl:stylesheet>";

}  // namespace

TEST(XMLDocument, XSLTGivesADocumentAndItsOutput)
{
    // The line ends and indentation between the items give strip-space something to remove, so a
    // change to the source tree would show in its text.
    XMLRef<XMLDocument> doc = parse("<c:list xmlns:c='urn:c'>\n  <c:item>a</c:item>\n  <c:item>b</c:item>\n</c:list>");
    const QString before = doc->XMLString();
    Error error;
    // The argument contains both kinds of quote, so it can't be written as one XPath string
    // literal and has to arrive as a plain value. In the result only the double quotes are
    // escaped, as &quot;.
    auto result = doc->objectByApplyingXSLTStringArgumentsError(Stylesheet, {{"greeting", "it's \"hi\""}}, &error);
    ASSERT_TRUE(result) << error.localizedDescription().toStdString();
    EXPECT_EQ(result->document->rootElement()->XMLString(), "<out g=\"it's &quot;hi&quot;\"><i>a</i><i>b</i></out>");
    EXPECT_TRUE(result->output.contains("<i>a</i><i>b</i>"));
    EXPECT_EQ(doc->XMLString(), before); // strip-space worked on a copy

    // The same stylesheet as bytes and from a file.
    result = doc->objectByApplyingXSLTArgumentsError(QByteArray(Stylesheet), {}, &error);
    ASSERT_TRUE(result);
    // With no arguments the parameter falls back to its default.
    EXPECT_EQ(result->document->rootElement()->attributeForName("g")->stringValue(), "hello");
    QTemporaryDir folder;
    QFile file(folder.filePath("s.xsl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Stylesheet);
    file.close();
    result = doc->objectByApplyingXSLTAtURLArgumentsError(QUrl::fromLocalFile(file.fileName()).toString(), {}, &error);
    ASSERT_TRUE(result);

    // A text result.
    result = doc->objectByApplyingXSLTStringArgumentsError(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='text'/><xsl:template match='/'>n=<xsl:value-of select='count(//*)'/></xsl:template>"
        "</xsl:stylesheet>",
        {}, &error);
    ASSERT_TRUE(result);
    // The source has three elements, the list and its two items, and the output is the bare text
    // without an XML declaration.
    EXPECT_EQ(result->output, "n=3");
}

TEST(XMLDocument, XSLTFailuresAreErrors)
{
    XMLRef<XMLDocument> doc = parse("<r/>");
    QTemporaryDir folder;
    // The last stylesheet tries to write to this path. It lies in a folder that exists, so a
    // missing file afterwards shows that the write was refused.
    const QString written = folder.filePath("written.xml");
    struct Case {
        QString stylesheet;
        const char* why;
    } cases[] = {
        {"<xsl:stylesheet", "not well-formed"},
        {"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:bogus/></xsl:stylesheet>",
         "does not compile"},
        {"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'>"
         "<xsl:message terminate='yes'>stop</xsl:message></xsl:template></xsl:stylesheet>",
         "terminates"},
        {"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
         "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'><xsl:template match='/'>"
         "<exsl:document href='" + written + "'><x/></exsl:document><r/></xsl:template></xsl:stylesheet>",
         "may not write files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Error error;
        EXPECT_FALSE(doc->objectByApplyingXSLTStringArgumentsError(c.stylesheet, {}, &error));
        EXPECT_EQ(error.code, XMLErrorCode::XSLT);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(written));
    Error missing;
    EXPECT_FALSE(doc->objectByApplyingXSLTAtURLArgumentsError(folder.filePath("none.xsl"), {}, &missing));
    // A stylesheet file that can't be loaded fails before any XSLT work starts, so it has a code
    // of its own.
    EXPECT_EQ(missing.code, XMLErrorCode::Unreadable);
}
