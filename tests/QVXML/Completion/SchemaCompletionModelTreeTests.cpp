// Schema completions from the model's copy of what the query reads (the window's tree when it
// is the parse of a well-formed text) give the same answers as a fresh read of the text: at
// every kind of place, through namespaces declared at several levels and xsi:type on the way
// down (tests/data/completion/books.xsd and typed.xsd). The copy itself is refused where the
// model cannot stand for the text.
#include "SchemaCompletionTestSupport.h"

#include "../Grammar/GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLCompletionUtilities.h"
#include "QVXML/Completion/QVXMLSchemaCompletionSkeleton.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

namespace {

using SchemaCompletionTest::completionsAt;
using SchemaCompletionTest::markedDocument;

// The body goes between the root's tags, and extra root attributes need their own leading space.
// The XML declaration and its line break take exactly 22 characters (21 and 1); cases that put
// something else in front cut them off with mid(22), so a change to that first line must be
// carried over to them.
QString library(const QString& body, const QString& rootAttributes = QStringLiteral(" owner='me'"))
{
    // Both values go into one arg() call, so a percent sign with a digit inside the attributes is
    // not taken for a second placeholder.
    return QStringLiteral("<?xml version='1.0'?>\n<library xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                          "xsi:noNamespaceSchemaLocation='books.xsd'%1>%2</library>")
        .arg(rootAttributes, body);
}

// A shelf of typed.xsd: `root` is the start of the root's tag ("<t:shelf xmlns:t='urn:typed'", or
// with a default namespace).
QString shelf(const QString& root, const QString& body, const QString& end = QStringLiteral("</t:shelf>"))
{
    // The root's tag comes in unclosed and is finished here. The end tag must match it, so a root
    // with a default namespace has to pass its own end tag in place of the prefixed one.
    return root
           + QStringLiteral(" xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                            "xsi:schemaLocation='urn:typed typed.xsd'>")
           + body + end;
}

class SchemaCompletionModelTree : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }
};

// Each text is completed twice, the second time with the model allowed to stand for the text. The
// expected string is compared with the first answer only; as the two answers must be equal, it
// holds for both.
TEST_F(SchemaCompletionModelTree, AnswersAsTheTextDoes)
{
    const QString prefixed = QStringLiteral("<t:shelf xmlns:t='urn:typed'");
    const QString unprefixed = QStringLiteral("<shelf xmlns='urn:typed'");
    // An empty expected string differs from null: it demands a list without entries, which also
    // sets it apart from "(none)", the answer when there is no list at all.
    struct Case {
        const char* name;
        QString marked;
        const char* expected;  // null: only the same answer both ways
    };
    // Several cases work as pairs. After a title and a book, the end of the library offers both a
    // note and another book; with a book still to follow, only a book is offered, so the siblings
    // after the caret count as well. Likewise, the extra element appears only where xsi:type names
    // the extended type, and both a missing and an unknown type fall back to the declared one with
    // nothing more to offer.
    const Case cases[] = {
        {"first child of an empty element", library(QStringLiteral("^")), "<title></title>"},
        {"between children", library(QStringLiteral("<title>t</title>\n^\n<book id='a'/>")), "<book id=\"\"></book>"},
        {"before the end tag", library(QStringLiteral("<title>t</title><book id='a'/>^")),
         "<note></note>|<book id=\"\"></book>"},
        {"nothing after the last allowed child", library(QStringLiteral("<title>t</title><book id='a'/><note/>^")), ""},
        {"mixed content, siblings before and after", library(QStringLiteral("<title>t</title><book id='a'><author/>x^"
                                                                            "<year/></book><book id='b'/>")),
         nullptr},
        {"document level", QStringLiteral("<?xml version='1.0'?>^\n") + library(QString()).mid(22), nullptr},
        {"on the first character of a start tag", library(QStringLiteral("<title>t</title>^<book id='a'/>")), nullptr},
        {"attributes in a start tag", library(QStringLiteral("<title>t</title><book id='a' format='paper'^/>")),
         nullptr},
        {"attribute values", library(QStringLiteral("<title>t</title><book id='a' format='pa^per'/>")), nullptr},
        {"a refused sibling before the place", library(QStringLiteral("<note/><title>t</title>^")), nullptr},
        {"xsi:type on the parent, prefixed names", shelf(prefixed, QStringLiteral("<t:item xsi:type='t:extended'>"
                                                                                  "<t:name/>^</t:item>")),
         "<t:extra></t:extra>"},
        {"no xsi:type: the declared type", shelf(prefixed, QStringLiteral("<t:item><t:name/>^</t:item>")), ""},
        {"xsi:type's prefix declared on the element itself, default namespace",
         shelf(unprefixed, QStringLiteral("<item xmlns:p='urn:typed' xsi:type='p:extended'><name/>^</item>"),
               QStringLiteral("</shelf>")),
         "<p:extra></p:extra>"},
        {"an xsi:type the schema lacks: the declared type",
         shelf(prefixed, QStringLiteral("<t:item xsi:type='t:missing'><t:name/>^</t:item>")), ""},
        {"siblings with namespaces of their own",
         shelf(prefixed, QStringLiteral("<t:item><t:name/></t:item><u:item xmlns:u='urn:typed'><u:name/></u:item>^")),
         nullptr},
    };
    for (const Case& test : cases) {
        const QString fromText = completionsAt(test.marked);
        // The last argument is the one under test; the two before it switch off leading whitespace
        // and self-closing elements.
        EXPECT_EQ(completionsAt(test.marked, false, false, true), fromText) << test.name;
        if (test.expected) {
            EXPECT_EQ(fromText, QString::fromUtf8(test.expected)) << test.name;
        }
    }
}

TEST_F(SchemaCompletionModelTree, CopiesOnlyWhatTheQueryReads)
{
    // The text, the comment, the name element and the attribute called other are there to be left
    // out of the copy. Once the mark is removed, the caret stands on the first character of the
    // extra element's tag.
    const auto marked = markedDocument(shelf(QStringLiteral("<t:shelf xmlns:t='urn:typed'"),
                                             QStringLiteral("<t:item>a<!--c--><t:name/></t:item><t:item xsi:type='t:extended' "
                                                            "other='x'><t:name>n</t:name>^<t:extra/></t:item>")));
    const auto parent = QVAttributedStringExtensions::elementAt(*marked.text, marked.caret);
    ASSERT_TRUE(parent);
    // A child that starts exactly at the caret counts as the next one, so this finds the extra
    // element.
    const QVXMLNodePtr next = QVXMLCompletionUtilities::nextChildOfStartingFromLocation(*parent, marked.caret);
    const auto copy = QVXMLSchemaCompletionSkeleton::build(*parent, next, QByteArray("file:///doc.xml"));
    ASSERT_TRUE(copy.tree);
    // The parent and next pointers lead into the copied tree, which the returned value holds, so
    // that value has to outlive every use of them below.
    ASSERT_TRUE(copy.parent && copy.next);
    // libxml2 keeps the local name apart from the namespace, so the prefix is not part of it.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(copy.next->name)), QByteArray("extra"));
    EXPECT_EQ(copy.next->parent, copy.parent);
    // The first item's content is not on the way: only the two items under the root, the
    // parent with its xsi attribute alone.
    xmlNodePtr root = xmlDocGetRootElement(copy.tree.get());
    ASSERT_TRUE(root);
    EXPECT_EQ(xmlChildElementCount(root), 2u);
    EXPECT_EQ(xmlFirstElementChild(root)->children, nullptr);
    // An empty attribute list would pass this check too; the look-up of xsi:type below rules that
    // out. Namespace declarations are not in this list, as libxml2 keeps them separately.
    EXPECT_EQ(copy.parent->properties ? copy.parent->properties->next : nullptr, nullptr);
    // Returns a newly allocated string, which the caller has to free.
    xmlChar* type = xmlGetNsProp(copy.parent, BAD_CAST "type", BAD_CAST "http://www.w3.org/2001/XMLSchema-instance");
    ASSERT_TRUE(type);
    EXPECT_STREQ(reinterpret_cast<const char*>(type), "t:extended");
    xmlFree(type);
    // The prefix is declared on the root alone, so the parent's namespace must have been resolved
    // through its ancestors.
    ASSERT_TRUE(copy.parent->ns);
    EXPECT_STREQ(reinterpret_cast<const char*>(copy.parent->ns->href), "urn:typed");
}

TEST_F(SchemaCompletionModelTree, RefusedWhereTheModelCannotStandForTheText)
{
    struct Case {
        const char* name;
        QString marked;
    };
    // The first text closes the library while the book is still open. In the second, the XML
    // declaration is cut off because it may stand only at the very start of a text, where the
    // DOCTYPE now is.
    const Case cases[] = {
        {"an element left open", library(QStringLiteral("<title>t</title><book id='a'>x^"))},
        {"a DTD", QStringLiteral("<!DOCTYPE library [<!ENTITY e 'x'>]>") + library(QStringLiteral("<title>&e;^</title>")).mid(22)},
    };
    for (const Case& test : cases) {
        const auto marked = markedDocument(test.marked);
        ASSERT_TRUE(marked.text) << test.name;
        const auto parent = QVAttributedStringExtensions::elementAt(*marked.text, marked.caret);
        // Shows that the model does find an element at the caret, so the missing tree below is a
        // refusal by the copy and not the result of having no parent.
        ASSERT_TRUE(parent) << test.name;
        EXPECT_FALSE(QVXMLSchemaCompletionSkeleton::build(*parent, nullptr, QByteArray()).tree) << test.name;
    }
}

}  // namespace
