// DTD completions: the elements valid at several places of a document (first child, between
// children, before the end tag, mixed, ANY and EMPTY content, after elements that come from
// an entity), the root element, attribute names (required ones in element templates, present
// ones left out, a twice-declared one twice) and attribute values; then the same requests on
// the DocBook 4.5 and XHTML 1.0 DTDs read through the catalog.
#include "../Grammar/GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLDTDCompletions.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The grammar shared by the tests. r needs head first, then takes p and list in any mix, then at
// most one foot. The attributes of p come from two declarations that both name align, with
// different values and only the first with a default. The entity end expands to a foot element,
// which closes the content of r. The version attribute of r is fixed and not required, so
// templates for r show id alone.
const QString Subset = QStringLiteral(
    "<!DOCTYPE r [\n"
    "<!ELEMENT r (head, (p | list)*, foot?)>\n"
    "<!ATTLIST r id ID #REQUIRED version CDATA #FIXED '1'>\n"
    "<!ELEMENT head (#PCDATA)>\n"
    "<!ELEMENT p (#PCDATA | em | code)*>\n"
    "<!ATTLIST p note CDATA #REQUIRED align (left|right) 'left' class CDATA #IMPLIED id ID #IMPLIED>\n"
    "<!ATTLIST p align (start|end) #IMPLIED>\n"
    "<!ELEMENT list (item+)>\n"
    "<!ELEMENT item ANY>\n"
    "<!ELEMENT em (#PCDATA)>\n"
    "<!ELEMENT code EMPTY>\n"
    "<!ELEMENT foot EMPTY>\n"
    "<!ENTITY end '<foot/>'>\n"
    "]>\n");

// The tests share no parsed state: each one parses its own document, and the static helpers turn a
// marked text into a single string that can be compared.
class DTDCompletions : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }

    // Parses `marked` (the caret written as "^") and answers the item texts offered as a new
    // child of the element at `XPath`, joined by "|".
    static QString elementItems(const QString& marked, const QString& XPath, bool brackets = true,
                                bool selfClosing = false, const QString& prefix = QString())
    {
        // The text must hold a caret mark. Its index is also the right offset after the mark is
        // removed, because nothing before it changes: "<r>^</r>" gives 3, which in "<r></r>" lies
        // between the tags.
        const qsizetype caret = marked.indexOf(u'^');
        QString text = marked;
        text.remove(caret, 1);
        const auto document = GrammarTest::parsedDocument(text, GrammarTest::fixtureURL(QStringLiteral("doc.xml")));
        // The answers in parentheses keep a failed set-up apart from an empty string, which is the
        // expected result at several places.
        if (!document)
            return QStringLiteral("(no document)");
        const auto element = QVXMLNodeAs<QVXMLElement>(nodeAt(*document, XPath));
        if (!element)
            return QStringLiteral("(no element)");
        // The location is an offset into the source, so the text handed over here must be the same
        // one that was parsed, without the mark.
        return texts(QVXMLDTDCompletions(document->DTD())
                         .elementCompletionsWithPrefixForElementIncludeOpeningTagBracketsElementsAreSelfClosingForLocationInXMLString(
                             prefix, *element, brackets, selfClosing, quint64(caret), text));
    }

    // Answers the first match in the result. A failed query and a query that finds nothing both
    // give null, and the error itself is dropped.
    static QVXMLNodePtr nodeAt(QVXMLDocument& document, const QString& XPath)
    {
        platform::Error error;
        const auto nodes = document.nodesForXPathError(XPath, &error);
        return nodes && !nodes->empty() ? nodes->front() : nullptr;
    }

    // Joins the texts in the order they are offered, so a comparison also catches a wrong order or
    // an item offered twice.
    static QString texts(const QVXMLCompletionArray& items)
    {
        QStringList strings;
        for (const auto& item : items)
            strings.append(item->string());
        return strings.join(u'|');
    }
};

// Each case names the element whose content is asked about, and the mark gives the place within
// it.
TEST_F(DTDCompletions, ElementsValidAtEachPlace)
{
    struct Case {
        const char* name;
        const char* body;
        const char* XPath;
        const char* expected;
    };
    // What may stand at a place depends on the siblings on both sides. Between head and p, a p or
    // a list fits, but foot does not, since a p still follows; before the end tag foot fits too.
    // Before head nothing fits, because head must come first and is already there. After &end;
    // nothing fits either, as the entity has supplied the foot. For ANY the items come in the
    // order in which the subset declares the elements.
    const Case cases[] = {
        {"first child of an empty element", "<r id='x'><head/><list>^</list></r>", "/r/list", "<item></item>"},
        {"between children", "<r id='x'><head/>^<p note=''/></r>", "/r",
         "<p note=\"\"></p>|<list></list>"},
        {"before the end tag", "<r id='x'><head/><list><item/></list>^</r>", "/r",
         "<p note=\"\"></p>|<list></list>|<foot></foot>"},
        {"before the first child", "<r id='x'>^<head/></r>", "/r", ""},
        {"mixed content: the CDATA section once, then the elements", "<r id='x'><head/><p note=''>a^b</p></r>",
         "/r/p", "<![CDATA[]]>|<em></em>|<code></code>"},
        {"ANY: every declared element", "<r id='x'><head/><list><item>^</item></list></r>", "/r/list/item",
         "<r id=\"\"></r>|<head></head>|<p note=\"\"></p>|<list></list>|<item></item>|<em></em>|<code></code>|"
         "<foot></foot>"},
        {"EMPTY content", "<r id='x'><head/><p note=''><code>^</code></p></r>", "/r/p/code", ""},
        {"an element that comes from an entity counts", "<r id='x'><head/>&end;^</r>", "/r", ""},
        {"a document that needs repair", "<r id='x'><head>h</head><list>^</list><p note=''>", "/r/list",
         "<item></item>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The subset goes in front of each body, so the caret's offset counts its characters as
        // well.
        EXPECT_EQ(elementItems(Subset + QString::fromUtf8(c.body), QString::fromUtf8(c.XPath)),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(DTDCompletions, ElementItemsBracketsSelfClosingPrefixAndFields)
{
    // After head and with nothing behind the mark, p, list and foot are all possible, which gives
    // three items to compare in each form.
    const QString body = Subset + QStringLiteral("<r id='x'><head/>^</r>");
    EXPECT_EQ(elementItems(body, QStringLiteral("/r"), true, true), QStringLiteral("<p note=\"\"/>|<list/>|<foot/>"));
    EXPECT_EQ(elementItems(body, QStringLiteral("/r"), false, false), QStringLiteral("p note=\"\"|list|foot"));
    // The prefix is matched against the element's name and not against the text with its bracket:
    // "l" leaves only list.
    EXPECT_EQ(elementItems(body, QStringLiteral("/r"), true, false, QStringLiteral("l")), QStringLiteral("<list></list>"));

    const auto document = GrammarTest::parsedDocument(Subset + QStringLiteral("<r id='x'><head/></r>"));
    ASSERT_TRUE(document);
    // One completions object is made from the document's DTD and used for all the requests that
    // follow.
    const QVXMLDTDCompletions completions(document->DTD());
    // The alternative leaves the element open, unless items are self-closing.
    const struct {
        bool brackets;
        bool selfClosing;
        const char* alternative;
    } alternatives[] = {{true, false, "<p note=\"\">"}, {true, true, "<p note=\"\"/>"}, {false, true, "p note=\"\""}};
    // The required note attribute appears in each alternative. Only the end differs: an open tag,
    // a closing slash, or no brackets and no slash at all, even though self-closing was asked for.
    for (const auto& c : alternatives) {
        SCOPED_TRACE(c.alternative);
        const auto item = completions.completionForElementNamedIncludeOpeningTagBracketsElementsAreSelfClosing(
            QStringLiteral("p"), c.brackets, c.selfClosing);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->alternativeString(), QString::fromUtf8(c.alternative));
        // The item carries an element node named p, so code that receives the item can get at more
        // than its text.
        EXPECT_EQ(item->node()->name(), QStringLiteral("p"));
    }
    // A null element name gives no item.
    EXPECT_FALSE(completions.completionForElementNamedIncludeOpeningTagBracketsElementsAreSelfClosing(QString(), true, false));

    // Root: the DOCTYPE's element whatever the prefix, with the document's specification and DTD.
    const QVXMLCompletionArray roots =
        completions.completionsWithPrefixForDocumentIncludeOpeningTagBracketsElementsAreSelfClosing(
            QStringLiteral("zzz"), *document, true, false);
    // The size is asserted first because the lines below index the first item.
    ASSERT_EQ(roots.size(), 1u);
    // Only the required id is written into the template; the fixed version attribute is left out.
    EXPECT_EQ(roots[0]->string(), QStringLiteral("<r id=\"\"></r>"));
    EXPECT_EQ(roots[0]->name(), QStringLiteral("r"));
    EXPECT_EQ(roots[0]->nodeKind(), 2u);
    EXPECT_EQ(roots[0]->DTD(), document->DTD());
    EXPECT_EQ(roots[0]->documentSpecification(), document->XMLSpecification());

    // Two names giving one text give one item; "#PCDATA" and "CDATA" give the same section.
    QVXMLCompletionArray items;
    // Four names go into one array across separate calls, so the check for duplicates must look at
    // the items that are already there.
    for (const char* name : {"#PCDATA", "CDATA", "em", "em"})
        completions.addElementCompletionWithPrefixForNameDocumentToCompletionsIncludeOpeningTagBracketsElementsAreSelfClosing(
            QString(), QString::fromUtf8(name), *document, items, true, false);
    EXPECT_EQ(texts(items), QStringLiteral("<![CDATA[]]>|<em></em>"));
    EXPECT_EQ(items[0]->completionKind(), 1u);
    EXPECT_EQ(items[0]->nodeKind(), 2u);
    // The first item to give a text is the one that stays: it keeps the name #PCDATA, and the
    // later CDATA does not replace it.
    EXPECT_EQ(items[0]->name(), QStringLiteral("#PCDATA"));
}

TEST_F(DTDCompletions, AttributesNotYetPresent)
{
    // The p has only its note, so the other declared attributes are still open.
    const auto document = GrammarTest::parsedDocument(Subset + QStringLiteral("<r id='x'><head/><p note='n'/></r>"));
    ASSERT_TRUE(document);
    const QVXMLDTDCompletions completions(document->DTD());
    const QVXMLNodePtr p = nodeAt(*document, QStringLiteral("/r/p"));
    ASSERT_TRUE(p);
    // Of the five declarations note, align, class, id and align, the first is dropped because p
    // has it. The rest keep their order, each with a leading space. The first align brings its
    // default, left; the second has no default, so its quotes are empty.
    const QVXMLCompletionArray items =
        completions.attributeCompletionsWithPrefixInsertLeadingWhitespaceForElement(QString(), true, *p);
    // note is there already; align is declared twice.
    EXPECT_EQ(texts(items), QStringLiteral(" align=\"left\"| class=\"\"| id=\"\"| align=\"\""));
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0]->nodeKind(), 3u);
    EXPECT_EQ(items[0]->name(), QStringLiteral("align"));
    EXPECT_EQ(items[0]->elementName(), QStringLiteral("p"));
    EXPECT_EQ(items[0]->DTD(), document->DTD());

    // Of the attributes of p only note is declared as required.
    EXPECT_EQ(completions.requiredAttributeDeclarationsForElementNamed(QStringLiteral("p"))->size(), 1u);
    // Four attributes from the first list and one from the second make five; the repeated align
    // counts twice.
    EXPECT_EQ(completions.attributeDeclarationsForElementNamed(QStringLiteral("p"))->size(), 5u);
    // A null name gives no result, whereas a declared element without attributes, such as head
    // below, gives a list that is empty.
    EXPECT_FALSE(completions.attributeDeclarationsForElementNamed(QString()));
    EXPECT_TRUE(completions.attributeListDeclarationsForElementNamed(QStringLiteral("head"))->empty());
}

TEST_F(DTDCompletions, AttributeValues)
{
    // The p carries every attribute that the cases look up, because the result of each look-up is
    // dereferenced.
    const auto document = GrammarTest::parsedDocument(
        Subset + QStringLiteral("<r id='x'><head/><p note='n' align='start' class='c' id='i'/></r>"));
    ASSERT_TRUE(document);
    const QVXMLDTDCompletions completions(document->DTD());
    const auto p = QVXMLNodeAs<QVXMLElement>(nodeAt(*document, QStringLiteral("/r/p")));
    ASSERT_TRUE(p);
    struct Case {
        const char* attribute;
        const char* prefix;
        const char* expected;
    };
    // The value that align already has does not narrow the list; only the prefix does. The browse
    // item appears for class, which is CDATA and has no listed values, but not for id, which is of
    // type ID.
    const Case cases[] = {
        {"align", "", "start|end"},  // the later declaration decides
        {"align", "s", "start"},
        {"align", "x", ""},  // values exist: no browse item
        {"class", "", "Browse..."},
        {"id", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + c.prefix);
        const auto items = completions.attributeValueCompletionsWithPrefixForAttributeIncludeBrowseWhereAppropriate(
            QString::fromUtf8(c.prefix), *p->attributeForName(QString::fromUtf8(c.attribute)), true);
        // An empty list is still an answer, so the optional must be set even where no item is
        // expected.
        ASSERT_TRUE(items);
        EXPECT_EQ(texts(*items), QString::fromUtf8(c.expected));
    }
    const auto values = completions.attributeValueCompletionsWithPrefixForAttributeIncludeBrowseWhereAppropriate(
        QString(), *p->attributeForName(QStringLiteral("align")), true);
    // Value items have node kind 0, unlike the 3 of attribute items, and their name is the bare
    // value without quotes.
    EXPECT_EQ(values->front()->nodeKind(), 0u);
    EXPECT_EQ(values->front()->name(), QStringLiteral("start"));
    // This attribute belongs to no element, so no declaration can be found for it. The answer is
    // then no list at all, not an empty one.
    const auto orphan = QVXMLNode::attributeWithNameStringValue(QStringLiteral("align"), QString());
    EXPECT_FALSE(completions.attributeValueCompletionsWithPrefixForAttributeIncludeBrowseWhereAppropriate(
        QString(), *orphan, true));
    // Null equals null but differs from the empty string. QString's own comparison treats those
    // two as equal, so this function has to be stricter.
    EXPECT_TRUE(QVXMLDTDCompletions::objectIsEqual(QString(), QString()));
    EXPECT_FALSE(QVXMLDTDCompletions::objectIsEqual(QString(), QStringLiteral("")));
}

// The real DTDs come from Debian's copies through the catalog; the lists are what the
// content models of those DTDs allow at each place. Each DTD is read once (the model's reading
// of a large DTD is what takes the time), and several places of one text are asked.
TEST_F(DTDCompletions, RealGrammarsThroughTheCatalog)
{
    // Parses the text once and answers one joined list per mark, with the marks and the paths
    // paired by position.
    const auto itemsAt = [](const QString& marked, const QStringList& XPaths) {
        QString text = marked;
        QList<qsizetype> carets;
        // Each mark is removed before the next one is searched for, so every offset already fits
        // the cleaned text: "a^b^c" gives 1 and 2 in "abc".
        for (qsizetype at = text.indexOf(u'^'); at >= 0; at = text.indexOf(u'^')) {
            carets.append(at);
            text.remove(at, 1);
        }
        QStringList answers;
        const auto document = GrammarTest::parsedDocument(text, GrammarTest::fixtureURL(QStringLiteral("doc.xml")));
        // A failed parse answers an empty list, which the size assertions of the callers then
        // catch.
        if (!document)
            return answers;
        for (qsizetype i = 0; i < carets.size() && i < XPaths.size(); ++i) {
            const auto element = QVXMLNodeAs<QVXMLElement>(nodeAt(*document, XPaths[i]));
            answers.append(element ? texts(QVXMLDTDCompletions(document->DTD())
                                               .elementCompletionsWithPrefixForElementIncludeOpeningTagBracketsElementsAreSelfClosingForLocationInXMLString(
                                                   QString(), *element, true, false, quint64(carets[i]), text))
                                   : QStringLiteral("(no element)"));
        }
        return answers;
    };

    // The paths use wildcards because the elements are in the XHTML namespace, where an XPath name
    // without a prefix would not match them.
    const QStringList xhtml = itemsAt(
        QStringLiteral("<?xml version='1.0'?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                       "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>t</title>^</head>^</html>"),
        {QStringLiteral("/*/*[1]"), QStringLiteral("/*")});
    ASSERT_EQ(xhtml.size(), 2);
    // The title is already there and is not offered again, while base may still follow it. The
    // attributes type, content and href appear because the DTD requires them.
    EXPECT_EQ(xhtml[0], QStringLiteral("<script type=\"\"></script>|<style type=\"\"></style>|<meta content=\"\"></meta>|"
                                       "<link></link>|<object></object>|<base href=\"\"></base>"));
    EXPECT_EQ(xhtml[1], QStringLiteral("<body></body>"));

    // Both marks lie directly in the article, one before the section and one after it, so only the
    // position makes the answers differ.
    const QStringList docbook = itemsAt(
        QStringLiteral("<?xml version='1.0'?>\n<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                       "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                       "<article><title>t</title><para>p</para>^<section><title/><para/></section>^</article>"),
        {QStringLiteral("/article"), QStringLiteral("/article")});
    ASSERT_EQ(docbook.size(), 2);
    // Splitting first makes each check compare a whole item and not a part of the joined string.
    const QStringList beforeSection = docbook[0].split(u'|');
    for (const char* allowed : {"<para></para>", "<section></section>", "<itemizedlist></itemizedlist>"})
        EXPECT_TRUE(beforeSection.contains(QString::fromUtf8(allowed))) << allowed;
    // The second title is refused because one already stands, and sect1 because the article
    // already uses section at that level.
    for (const char* refused : {"<title></title>", "<article></article>", "<book></book>", "<sect1></sect1>"})
        EXPECT_FALSE(beforeSection.contains(QString::fromUtf8(refused))) << refused;
    // Once a section stands, plain block content may no longer follow it.
    const QStringList afterSection = docbook[1].split(u'|');
    for (const char* allowed : {"<section></section>", "<appendix></appendix>"})
        EXPECT_TRUE(afterSection.contains(QString::fromUtf8(allowed))) << allowed;
    for (const char* refused : {"<para></para>", "<sect1></sect1>"})
        EXPECT_FALSE(afterSection.contains(QString::fromUtf8(refused))) << refused;
}

}  // namespace
