// The completion engine's lists at each caret place of small documents: the empty document,
// the document level (with and without a DTD), element content (closing tag first), opening
// tags (names, attributes, carried-over declarations), attribute values, other tags (end tags
// with a DTD, child templates without one) and unterminated tags. Schema documents name
// tests/data/completion/books.xsd; DTDs are internal subsets.
#include "FakeCompletionView.h"
#include "SchemaCompletionTestSupport.h"

#include "../Grammar/GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLCompletionUtilities.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using platform::NotFound;
using platform::Range;

// The marked-up document of a test, kept alive before the view over it is made.
struct AssemblyMarkedDocument {
    SchemaCompletionTest::MarkedDocument marked;
};

// The shared fake view over a document marked up as the editor marks it up; between top-level
// nodes the node is the document.
class AssemblyFakeView : private AssemblyMarkedDocument, public FakeCompletionView {
public:
    explicit AssemblyFakeView(const QString& text)
        : AssemblyMarkedDocument{SchemaCompletionTest::markedDocument(text)},
          FakeCompletionView(marked.document, QString(text).remove(u'^'), Range{marked.caret, 0}, marked.text)
    {
        documentBetweenTopLevelNodes = true;
    }
};

QString assemblyTexts(const QVXMLCompletionArray& items)
{
    QStringList strings;
    for (const auto& item : items)
        strings.append(item->string());
    return strings.join(u'|');
}

QString assembledAt(const QString& marked, QVXMLCompletionRequest request = {})
{
    AssemblyFakeView view(marked);
    QVXMLCompletionUtilities engine(view, std::nullopt);
    return assemblyTexts(engine.completionsIncludingAttributeValuesInsertLeadingWhitespaceIfNecessaryElementsAreSelfClosing(
        request.includeAttributeValues, request.insertLeadingWhitespaceIfNecessary, request.elementsAreSelfClosing));
}

QString assemblyLibrary(const QString& body)
{
    return QStringLiteral("<library xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                          "xsi:noNamespaceSchemaLocation='books.xsd' owner='me'>%1</library>")
        .arg(body);
}

const char* const AssemblyDTD =
    "<!DOCTYPE r [<!ELEMENT r (a|b)*><!ELEMENT a EMPTY><!ELEMENT b EMPTY>"
    "<!ATTLIST a k (x|y) #IMPLIED t CDATA #IMPLIED>]>\n";

const char* const AssemblyDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char* const AssemblyDoctypes = "<!DOCTYPE root SYSTEM \"[URI]\">|<!DOCTYPE root PUBLIC \"[ID]\" \"[URI]\">";

class CompletionAssembly : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }
};

TEST_F(CompletionAssembly, EmptyDocumentGetsDeclarationDoctypesAndRootTemplates)
{
    const QString instance = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    const QString plain = QStringLiteral("%1|%2|<root></root>|<root %3 xsi:noNamespaceSchemaLocation=\"[schema URL]\">"
                                         "</root>|<ns:root xmlns:ns=\"[URI for namespace ns]\" %3 xsi:schemaLocation="
                                         "\"[URI for namespace ns] [schema URL]\"></ns:root>")
                              .arg(QString::fromUtf8(AssemblyDeclaration), QString::fromUtf8(AssemblyDoctypes), instance);
    EXPECT_EQ(assembledAt(QStringLiteral("^")), plain);
    EXPECT_EQ(assembledAt(QStringLiteral("  \n^")), plain);
    QString selfClosing = plain;
    selfClosing.replace(QStringLiteral("></root>"), QStringLiteral("/>")).replace(QStringLiteral("></ns:root>"), QStringLiteral("/>"));
    EXPECT_EQ(assembledAt(QStringLiteral("^"), {false, false, true}), selfClosing);
}

TEST_F(CompletionAssembly, DocumentLevel)
{
    // No grammar of its own: a text starting "<?xml" (any target) gets no declaration item.
    const QString withStylesheet = assembledAt(QStringLiteral("<?xml-stylesheet href='s.xsl'?>\n^\n<r/>"));
    EXPECT_TRUE(withStylesheet.startsWith(QString::fromUtf8(AssemblyDoctypes))) << withStylesheet.toStdString();
    const QString bare = assembledAt(QStringLiteral("<!-- c -->^\n<r/>"));
    EXPECT_TRUE(bare.startsWith(QString::fromUtf8(AssemblyDeclaration) + u'|' + QString::fromUtf8(AssemblyDoctypes)))
        << bare.toStdString();
    // With a DTD: only the DTD's root item.
    EXPECT_EQ(assembledAt(QString::fromUtf8(AssemblyDTD) + QStringLiteral("^\n<r/>")), QStringLiteral("<r></r>"));
    // With a schema: declaration, DOCTYPEs, then the schema's items before the root.
    EXPECT_EQ(assembledAt(QStringLiteral("^\n") + assemblyLibrary(QString())),
              QStringLiteral("%1|%2|<library owner=\"\"></library>|<book id=\"\"></book>|<note></note>")
                  .arg(QString::fromUtf8(AssemblyDeclaration), QString::fromUtf8(AssemblyDoctypes)));
}

TEST_F(CompletionAssembly, ElementContentStartsWithTheClosingTag)
{
    struct Case {
        const char* name;
        QString marked;
        QVXMLCompletionRequest request;
        const char* expected;
    };
    const QString DTD = QString::fromUtf8(AssemblyDTD);
    const Case cases[] = {
        {"DTD, between elements", DTD + QStringLiteral("<r><a/> ^ <b/></r>"), {}, "</r>|<a></a>|<b></b>"},
        {"DTD, self-closing", DTD + QStringLiteral("<r>^</r>"), {false, false, true}, "</r>|<a/>|<b/>"},
        {"DTD, end of an unclosed element", DTD + QStringLiteral("<r><a/>\n^"), {}, "</r>|<a></a>|<b></b>"},
        {"schema, between elements", assemblyLibrary(QStringLiteral("<title>t</title>\n^\n<book id='a'/>")), {},
         "</library>|<book id=\"\"></book>"},
        {"schema, in text", assemblyLibrary(QStringLiteral("<title>t</title><book id='a'>ab^cd</book>")), {},
         "</book>|<![CDATA[]]>|<author></author>|<year></year>"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(assembledAt(test.marked, test.request), QString::fromUtf8(test.expected)) << test.name;
    // Without DTD or named schema the derived specification answers after the end tag (here
    // nothing else: the text's own grammar allows no second child).
    EXPECT_EQ(assembledAt(QStringLiteral("<a><b/> ^ </a>")), QStringLiteral("</a>"));
}

TEST_F(CompletionAssembly, OpeningTags)
{
    struct Case {
        const char* name;
        QString marked;
        QVXMLCompletionRequest request;
        const char* expected;
    };
    const QString DTD = QString::fromUtf8(AssemblyDTD);
    const Case cases[] = {
        {"DTD, name of the root", DTD + QStringLiteral("<^r><a/></r>"), {}, "r"},
        {"DTD, name of a child", DTD + QStringLiteral("<r><^a/></r>"), {}, "a|b"},
        {"DTD, after an attribute", DTD + QStringLiteral("<r><a k='x' ^/></r>"), {}, "t=\"\""},
        {"DTD, name and attributes", DTD + QStringLiteral("<r><a^/></r>"), {false, true, false},
         "a|b| k=\"\"| t=\"\""},
        {"schema, name: element templates without brackets",
         assemblyLibrary(QStringLiteral("<title>t</title><b^ook id='a'/>")), {}, "book id=\"\""},
        {"schema, after an attribute", assemblyLibrary(QStringLiteral("<title>t</title><book id='a' ^/>")), {},
         "format=\"\"|href=\"\"|xmlns=\"\"|xmlns:namespace=\"\""},
        {"unterminated tag", DTD + QStringLiteral("<r><b/><a ^"), {}, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(assembledAt(test.marked, test.request), QString::fromUtf8(test.expected)) << test.name;
}

TEST_F(CompletionAssembly, AttributeValues)
{
    const QString DTD = QString::fromUtf8(AssemblyDTD);
    EXPECT_EQ(assembledAt(DTD + QStringLiteral("<r><a k='^'/></r>")), QStringLiteral("x|y"));
    EXPECT_EQ(assembledAt(DTD + QStringLiteral("<r><a t='^'/></r>")), QStringLiteral("Browse..."));
    EXPECT_EQ(assembledAt(assemblyLibrary(QStringLiteral("<title>t</title><book id='a' format='^'/>"))),
              QStringLiteral("paper|ebook"));
}

TEST_F(CompletionAssembly, OtherTags)
{
    const QString DTD = QString::fromUtf8(AssemblyDTD);
    // After "</" with a DTD: the elements valid at the caret, with brackets.
    EXPECT_EQ(assembledAt(DTD + QStringLiteral("<r><a/></^r>")), QStringLiteral("<a></a>|<b></b>"));
    // Without a DTD: template and bare start tag of each child, each text once; the
    // include-attribute-values flag fills the values.
    const QString children = QStringLiteral("<r><c/><c/><d x='1'/></^r>");
    EXPECT_EQ(assembledAt(children), QStringLiteral("<c>|<d x=\"\">|<d>"));
    EXPECT_EQ(assembledAt(children, {true, false, false}), QStringLiteral("<c>|<d x=\"1\">|<d>"));
}

TEST_F(CompletionAssembly, CarryOverOfTheOpeningTag)
{
    AssemblyFakeView view(QStringLiteral("<r><^a xmlns:p='urn:p' xml:lang='en' b='1' xsi:type='t' "
                                         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'/></r>"));
    QVXMLCompletionUtilities engine(view, QStringLiteral("/base"));
    engine.completionsIncludingAttributeValuesInsertLeadingWhitespaceIfNecessaryElementsAreSelfClosing(false, false,
                                                                                                       false);
    EXPECT_EQ(engine.filter(), QString());
    ASSERT_TRUE(engine.carryOverNamespacesAndAttributesString());
    EXPECT_EQ(*engine.carryOverNamespacesAndAttributesString(),
              QStringLiteral(" xmlns:p='urn:p' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xml:lang='en' "
                             "xsi:type='t'"));
    QStringList names;
    for (const auto& node : *engine.carryOverNamespacesAndAttributes())
        names.append(node->name());
    EXPECT_EQ(names, QStringList({"p", "xsi", "xml:lang", "xsi:type"}));

    AssemblyFakeView content(QStringLiteral("<r>^</r>"));
    QVXMLCompletionUtilities contentEngine(content, std::nullopt);
    contentEngine.completionsIncludingAttributeValuesInsertLeadingWhitespaceIfNecessaryElementsAreSelfClosing(
        false, false, false);
    EXPECT_FALSE(contentEngine.carryOverNamespacesAndAttributes());
    EXPECT_FALSE(contentEngine.carryOverNamespacesAndAttributesString());
}

}  // namespace
