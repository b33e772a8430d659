// The declaration that governs an element or attribute of a document with a W3C XML Schema:
// global and local element declarations, attribute declarations within their element's, and
// the error texts (not allowed there, not well-formed, unsupported node, no schema).
#include "SchemaCompletionTestSupport.h"

#include "../Grammar/GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLCompletionsW3XMLSchema.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using SchemaCompletionTest::markedDocument;

// The cases below make their variants by replacing exact pieces of this text, such as id='a' or
// </note>. Changing a piece here without changing the matching replacement would leave the variant
// equal to the original, and the case would then test the wrong document.
const QString Library = QStringLiteral(
    "<?xml version='1.0'?>\n<library xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
    "xsi:noNamespaceSchemaLocation='books.xsd' owner='me'><title>t</title><book id='a' format='paper'>x"
    "<author>A</author></book><note>1</note></library>");

class NodeDeclaration : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }

    // "<declaration element's name>@<its name attribute>[/<its type attribute>]", or the error text.
    static QString declarationOf(const QString& text, const QString& XPath)
    {
        // These texts carry no caret mark, so they are parsed whole and only the resulting
        // document matters here.
        const auto marked = markedDocument(text);
        if (!marked.document)
            return QStringLiteral("(no document)");
        platform::Error error;
        // Only the first match counts. A path that selects nothing gives a null node, which is
        // still passed on, so the answer is then the error text of the declaration look-up.
        const auto nodes = marked.document->nodesForXPathError(XPath, &error);
        const QVXMLNodePtr node = nodes && !nodes->empty() ? nodes->front() : nullptr;
        const auto declaration = QVXMLCompletionsW3XMLSchema::specificationForNodeError(node, &error);
        if (!declaration)
            return error.localizedDescription();
        QString answer = declaration->name() + u'@' + declaration->attributeForName(QStringLiteral("name"))->stringValue();
        // The type part is optional: a declaration that holds its type inline gives
        // "xs:element@book", one that names it gives "xs:element@note/xs:string".
        if (const QVXMLNodePtr type = declaration->attributeForName(QStringLiteral("type")))
            answer += u'/' + type->stringValue();
        return answer;
    }
};

TEST_F(NodeDeclaration, ElementsAndAttributes)
{
    struct Case {
        const char* name;
        QString text;
        const char* XPath;
        const char* expected;
    };
    // The replacement works in place, hence the copy of the constant. Without the title, the book
    // becomes the first child, where the schema doesn't allow it, although a global declaration of
    // that name exists.
    const QString misplaced = QString(Library).replace(QStringLiteral("<title>t</title>"), QString());
    // In the case that is not well-formed, the broken end tag lies after the book asked for, and
    // the book itself is intact: the whole text has to be readable before any node gets a
    // declaration.
    const Case cases[] = {
        {"global element", Library, "/library/book", "xs:element@book"},
        {"local element, not the global of that name", Library, "/library/note", "xs:element@note/xs:string"},
        {"element of a local declaration", Library, "/library/book/author", "xs:element@author/xs:string"},
        {"attribute within its element's declaration", Library, "/library/book/@format", "xs:attribute@format"},
        {"attribute of the root", Library, "/library/@owner", "xs:attribute@owner/xs:string"},
        {"attribute the declaration does not allow", QString(Library).replace("id='a'", "id='a' colour='red'"),
         "/library/book/@colour", "This element is not valid according to its document's current schema."},
        {"element not allowed at its place", misplaced, "/library/book",
         "This element is not valid according to its document's current schema."},
        {"text not well-formed", QString(Library).replace(QStringLiteral("</note>"), QStringLiteral("</nope>")),
         "/library/book", "The document is not valid."},
        {"text node", Library, "/library/title/text()", "Could not locate element in its document."},
    };
    // Expectations, not assertions, so that one failing case still lets the others run; the name
    // tells which one failed.
    for (const Case& test : cases)
        EXPECT_EQ(declarationOf(test.text, QString::fromUtf8(test.XPath)), QString::fromUtf8(test.expected))
            << test.name;
}

TEST_F(NodeDeclaration, NoSchemaAndDocBook5)
{
    // The replaced start tag names a schema file that can't be retrieved, so this covers a schema
    // that fails to load, not a document that names none.
    EXPECT_EQ(declarationOf(QStringLiteral("<r><a/></r>").replace("<r>", "<r xmlns:xsi='http://www.w3.org/2001/"
                                                                        "XMLSchema-instance' xsi:noNamespaceSchemaLocation='missing.xsd'>"),
                            QStringLiteral("/r/a")),
              QStringLiteral("Unable to retrieve the document's schema."));

    // The skip leaves the test function at once, so the check above has to come first to run on
    // machines without these schemas too.
    if (!QFile::exists(QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd")))
        GTEST_SKIP() << "DocBook 5 schemas not installed";
    QFile file(GrammarTest::fixture(QStringLiteral("docbook5-valid.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // DocBook 5 elements are in a namespace, and an unprefixed name in XPath 1.0 matches only
    // names in none, hence the comparison by local name.
    EXPECT_EQ(declarationOf(text, QStringLiteral("//*[local-name()='section']/*[local-name()='para']")),
              QStringLiteral("xs:element@para"));
    // The attribute is written with a prefix in the document, while the declaration's own name
    // attribute holds just the local part.
    EXPECT_EQ(declarationOf(text, QStringLiteral("//*[local-name()='link']/@*[local-name()='href']")),
              QStringLiteral("xs:attribute@href"));
}

// Documentation finds a node's declaration at its place (here a local "note" of type string,
// where a global "note" of type integer also exists), also from the documentation queue while
// the live tree changes: the request's own copy of the text counts.
TEST_F(NodeDeclaration, DocumentationOfALocalDeclarationAlsoFromTheQueueThread)
{
    using Schema = QVXMLSpecificationW3XMLSchema;
    const auto marked = markedDocument(Library);
    ASSERT_TRUE(marked.document);
    const QVXMLNodePtr note = marked.document->nodesForXPathError(QStringLiteral("/library/note"), nullptr)->front();
    // Only the first line is compared. Without a line break, indexOf() gives -1, and left() then
    // returns the whole text.
    const auto header = [](const QString& text) { return text.left(text.indexOf(u'\n')); };
    // When waiting, the answer is the return value, so the callback ignores whatever it is given.
    const auto now = Schema::documentationForNodeWaitCompletionShared(note, true, [](auto&&...) {});
    ASSERT_TRUE(now);
    EXPECT_EQ(header(now->string()), QStringLiteral("Element note, of type xs:string"));

    // Written by the callback through a reference, so it has to stay in scope until the queue has
    // been waited for.
    QString queued;
    Schema::documentationForNodeWaitCompletionShared(
        note, false, [&](const std::optional<platform::AttributedString>& text, auto&&...) { queued = text->string(); });
    // Child 0 is the title, as no whitespace follows the root's start tag. Its removal leaves the
    // live tree in the state that the misplaced case above finds invalid, so an answer read from
    // that tree could not be the expected one.
    marked.document->rootElement()->removeChildAtIndex(0);
    // Has to come before the string is read: until the queue is done, the callback may not have
    // run or may be writing at that moment.
    Schema::waitForDocumentationQueue();
    EXPECT_EQ(header(queued), QStringLiteral("Element note, of type xs:string"));
}

}  // namespace
