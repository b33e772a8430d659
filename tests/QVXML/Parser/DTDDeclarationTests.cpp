// The markup declarations of a DTD in the node model: element, attribute-list, notation and
// unparsed entity declarations with the range of their whole declaration, attribute
// definitions written back as libxml2 read them, detection of DTD texts, the standard DTDs
// that Debian installs reached through the catalog, and DTDs with errors.
#include "ParserTestSupport.h"

#include "QVServices/QVSPreferences.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Catalog/QVCatalogPreferences.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "common/TestEnvironment.h"
#include "QVXML/Parser/QVDTDDeclarationText.h"
#include "QVXML/Parser/QVExternalEntityLoader.h"
#include "platform/libxml/EntityLoader.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <QSet>

namespace {

using ParserTest::dump;
using ParserTest::MarkedText;
using ParserTest::parse;
using ParserTest::problems;
using ParserTest::tilingProblems;
using platform::URL;

// Keeps the DTD's direct children of one kind, in their order. A DTD without a child list gives an
// empty result. An attribute list that defines two attributes contributes two nodes.
std::vector<QVXMLRef<QVXMLDTDNode>> declarationsOfKind(const QVXMLDTD& DTD, QVXMLNodeKind kind)
{
    std::vector<QVXMLRef<QVXMLDTDNode>> found;
    for (const QVXMLNodePtr& child : DTD.children().value_or(QVXMLNodeArray())) {
        if (child->kind() == kind)
            found.push_back(QVXMLNodeAs<QVXMLDTDNode>(child));
    }
    return found;
}

// Blanks dropped: libxml2's printer spaces the members of a group, the model's does not.
QString withoutBlanks(QString text)
{
    // The parameter is a copy, so the caller's string stays as it was. Tabs and line breaks are
    // not removed.
    return text.remove(u' ');
}

TEST(DTDDeclarations, EveryDeclarationIsANodeWithTheRangeOfItsDeclaration)
{
    // The brackets mark the ranges, which the expected lines cite as #0, #1 and so on in order of
    // appearance, so no offset has to be counted by hand. The list for r is one marked range but
    // two attributes, hence #1 twice. The declarations of a and b touch, which would show a range
    // that is one character off.
    const MarkedText text(QStringLiteral("<!DOCTYPE r [\n"
                                         "⟦<!ELEMENT r ( a | b )*>⟧\n"
                                         "⟦<!ATTLIST r x CDATA #IMPLIED\n"
                                         "            y (1|2) \"1\">⟧\n"
                                         "⟦<!NOTATION gif PUBLIC \"-//X//gif\">⟧\n"
                                         "⟦<!ENTITY pic SYSTEM \"pic.gif\" NDATA gif>⟧\n"
                                         "⟦<!ELEMENT a ANY>⟧⟦<!ELEMENT b EMPTY>⟧\n"
                                         "⟦<!ENTITY % decl \"<!ELEMENT c (#PCDATA)>\">⟧ %decl;\n"
                                         "]>\n<r/>"));
    const ParserTest::Parse p = parse(text.text());
    EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
    const QStringList lines = dump(*p.document());
    EXPECT_EQ(lines.mid(1, 9),
              text.expand(QStringLiteral("  decl <!ELEMENT r (a|b)*> #0\n"
                                         "  decl <!ATTLIST r x CDATA #IMPLIED> #1\n"
                                         "  decl <!ATTLIST r y (1|2) \"1\"> #1\n"
                                         "  decl <!NOTATION gif PUBLIC \"-//X//gif\"> #2\n"
                                         "  entity pic '' #3\n"
                                         "  decl <!ELEMENT a ANY> #4\n"
                                         "  decl <!ELEMENT b EMPTY> #5\n"
                                         "  entity decl '<!ELEMENT c (#PCDATA)>' #6\n"
                                         // From a parameter entity: not in the text as it stands.
                                         "  decl <!ELEMENT c (#PCDATA)> {-}"))
                  .split(u'\n'));

    const QVXMLRef<QVXMLDTD> DTD = p.document()->DTD();
    const QVXMLRef<QVXMLDTDNode> picture = DTD->entityDeclarationForName(QStringLiteral("pic"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->DTDKind(), platform::XMLDTDNodeKind::UnparsedEntity);
    EXPECT_EQ(picture->notationName(), QStringLiteral("gif"));
    EXPECT_EQ(DTD->elementDeclarationForName(QStringLiteral("r"))->elementName(), QStringLiteral("r"));
    EXPECT_TRUE(DTD->notationDeclarationForName(QStringLiteral("gif"))->isDeclaredInInternalSubset());
    // The attribute name comes first, then the element name. The values come back as a list in the
    // order of the text, without bars or parentheses.
    EXPECT_EQ(DTD->attributeDeclarationForNameElementName(QStringLiteral("y"), QStringLiteral("r"))->enumerations(),
              (QStringList{"1", "2"}));

    // An unparsed entity is no text to expand.
    const ParserTest::Parse reference = parse(QStringLiteral("<!DOCTYPE r [<!NOTATION gif SYSTEM \"g\">"
                                                             "<!ENTITY pic SYSTEM \"pic.gif\" NDATA gif>]><r>&pic;</r>"));
    EXPECT_TRUE(problems(reference.parser->parseError()).value(0).contains(QStringLiteral("unparsed entity")));
    EXPECT_FALSE(dump(*reference.document()).join(u'\n').contains(QStringLiteral("text")));
}

TEST(DTDDeclarations, AttributeDefinitionsReadBackAsLibxml2ReadThem)
{
    // A null declaration leaves the node's printed form unchecked; the default value is compared
    // in each case and is empty where the definition gives none. In the last case the reference lt
    // comes back as the character itself, amp as the numeric reference 38, and ent stays a
    // reference although it is declared.
    const struct {
        const char* definition;
        const char* declaration;  // the node's text
        QString defaultValue;
    } cases[] = {
        {"a CDATA #IMPLIED", "<!ATTLIST e a CDATA #IMPLIED>", ""},
        {"a ID #REQUIRED", "<!ATTLIST e a ID #REQUIRED>", ""},
        {"a IDREFS #IMPLIED", "<!ATTLIST e a IDREFS #IMPLIED>", ""},
        {"a ENTITIES #IMPLIED", "<!ATTLIST e a ENTITIES #IMPLIED>", ""},
        {"a NMTOKENS #IMPLIED", "<!ATTLIST e a NMTOKENS #IMPLIED>", ""},
        {"a ( x | y ) 'x'", "<!ATTLIST e a (x|y) \"x\">", "x"},
        {"a NOTATION ( n ) #IMPLIED", "<!ATTLIST e a NOTATION (n) #IMPLIED>", ""},
        {"a CDATA #FIXED \"v\"", "<!ATTLIST e a CDATA #FIXED \"v\">", "v"},
        {"x:a CDATA #IMPLIED", "<!ATTLIST e x:a CDATA #IMPLIED>", ""},
        // Values with quotes, "<" and references come back as libxml2 gave them.
        {"a CDATA 'say \"hi\"'", nullptr, QStringLiteral("say \"hi\"")},
        {"a CDATA \"it's &#34;x&#34;\"", nullptr, QStringLiteral("it's \"x\"")},
        {"a CDATA \"&amp;\"", nullptr, QStringLiteral("&#38;")},
        {"a CDATA \"1 &lt; 2 &amp; &ent;\"", nullptr, QStringLiteral("1 < 2 &#38; &ent;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        // The entity and the notation are declared ahead of the list, so that the definitions can
        // name them. The element e is not declared, which must not count as an error.
        const QString text =
            QStringLiteral("<!ENTITY ent \"v\"><!NOTATION n SYSTEM \"n\"><!ATTLIST e %1>").arg(QString::fromUtf8(c.definition));
        const ParserTest::Parse p = parse(text, QVXMLDocumentKindDTD);
        EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
        const auto attributes = declarationsOfKind(*p.document()->DTD(), QVXMLNodeKind::AttributeDeclaration);
        ASSERT_EQ(attributes.size(), 1u);
        if (c.declaration) {
            EXPECT_EQ(attributes[0]->XMLString(), QString::fromUtf8(c.declaration));
        }
        EXPECT_EQ(attributes[0]->stringValue(), c.defaultValue);
        EXPECT_EQ(attributes[0]->elementName(), QStringLiteral("e"));
    }
}

TEST(DTDDeclarations, DetectionTakesATextWithAnyDeclarationForADTD)
{
    for (const char* text : {"<!ELEMENT a EMPTY>", "<!-- c -->\n<!ATTLIST a x CDATA #IMPLIED>",
                             "<!NOTATION n SYSTEM \"n\">"}) {
        SCOPED_TRACE(text);
        const ParserTest::Parse p = parse(QString::fromUtf8(text), QVXMLDocumentKindDetect);
        EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
        EXPECT_TRUE(p.document()->isDTD());
        // Counts the openings in the text: the second text has two, one of the comment and one of
        // the attribute list, and must give two children, so the line break between them makes no
        // node. This holds as long as no list defines two attributes, since those would be two
        // nodes under one opening.
        EXPECT_EQ(p.document()->DTD()->childCount(), QString::fromUtf8(text).count(QStringLiteral("<!")));
    }
}

TEST(DTDDeclarations, ADTDWithAnErrorKeepsWhatCameBeforeIt)
{
    // A DTD read alone: the problem with its place, the declarations before it.
    ParserTest::Parse p = parse(QStringLiteral("<!ELEMENT a (b)>\n<!ELEMENT b (#PCDATA>\n<!ELEMENT c EMPTY>"),
                                QVXMLDocumentKindDetect);
    QStringList found = problems(p.parser->parseError());
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Parse Error 2:"))) << found[0].toStdString();
    EXPECT_TRUE(p.document()->isDTD());
    // The first declaration is 16 characters long from offset 0. Neither b nor c is in the dump:
    // the declaration after the error, though well formed, adds no node.
    EXPECT_EQ(dump(*p.document()), (QStringList{"dtd  {-}", "  decl <!ELEMENT a (b)> {0,16}"}));

    // An internal subset: the same, and the document itself.
    p = parse(QStringLiteral("<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ATTLIST r x (a|) #IMPLIED>\n]>\n<r/>"));
    found = problems(p.parser->parseError());
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Parse Error 3:"))) << found[0].toStdString();
    EXPECT_EQ(dump(*p.document()).value(1), QStringLiteral("  decl <!ELEMENT r ANY> {14,16}"));
}

// External DTDs and parameter entities through the entity loader and the resource cache;
// Debian's copies of the standard DTDs through the built-in catalog.
class DTDResources : public ::testing::Test {
protected:
    // Makes external entities come through the loader and gives the cache the catalog with the
    // defaults registered. Without it the public identifiers of DocBook and XHTML would not lead
    // to the installed files; their system identifiers are web addresses.
    void SetUp() override
    {
        QVParser::initialize();
        QVExternalEntityLoader::install();
        QVCatalogPreferences::registerDefaultCatalog(*QVSPreferences::sharedPreferences(), true);
        QVSURLCache::sharedURLCache()->setCatalog(QVCatalog::sharedCatalog());
    }
    // The loader is process-wide, so it is taken out again after each test; left in place it would
    // serve tests outside this fixture too.
    void TearDown() override { platform::libxml::EntityLoader::install(nullptr); }

    // The parse goes into the caller's p rather than a local, so that parser and document live on
    // while the caller uses the returned DTD. A parse error fails the test without ending it, and
    // checking for null is left to the caller.
    static QVXMLRef<QVXMLDTD> DTDOfDocument(const QString& doctype, ParserTest::Parse& p)
    {
        // The root is r even where the doctype names book or html, and no problem is expected from
        // that: the document is not held against its DTD. The file URL makes it a local document,
        // which may read local files; the text itself comes from the string.
        p = parse(doctype + QStringLiteral("<r/>"), QVXMLDocumentKindXML, URL::fileURLWithPath(QStringLiteral("/tmp/d.xml")));
        EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
        return p.document()->DTD();
    }

    // Element names, and element and attribute name pairs, of libxml2's own reading.
    static void expectSameDeclarationsAsLibxml2(const QVXMLDTD& DTD, const char* path)
    {
        // The path goes in as the system identifier, with no public one. The caller owns the tree
        // that xmlParseDTD returns, and the deleter frees it also when the assertion below returns
        // early.
        const std::unique_ptr<xmlDtd, void (*)(xmlDtdPtr)> own(
            xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path)), &xmlFreeDtd);
        // In a helper an assertion returns from the helper alone: the test is marked failed, but
        // the calling test goes on.
        ASSERT_NE(own, nullptr);
        QSet<QString> expectedElements;
        QSet<QString> expectedAttributes;
        // libxml2 links the declarations as siblings under the DTD, with other nodes among them,
        // so the type decides. Sets drop order and repetition: the comparison is about which
        // declarations exist, not where.
        for (const xmlNode* node = own->children; node; node = node->next) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(node->name));
            if (node->type == XML_ELEMENT_DECL)
                expectedElements.insert(name);
            // An attribute declaration keeps its prefix and its local name apart, while the
            // model's name() has both. The key is therefore joined again: xml and lang on the
            // element p give "p xml:lang", and a null prefix reads as an empty string and leaves
            // the name alone.
            if (node->type == XML_ATTRIBUTE_DECL) {
                const auto* attribute = reinterpret_cast<const xmlAttribute*>(node);
                const QString prefix = QString::fromUtf8(reinterpret_cast<const char*>(attribute->prefix));
                expectedAttributes.insert(QString::fromUtf8(reinterpret_cast<const char*>(attribute->elem)) + u' '
                                          + (prefix.isEmpty() ? name : prefix + u':' + name));
            }
        }
        QSet<QString> elements;
        for (const auto& element : declarationsOfKind(DTD, QVXMLNodeKind::ElementDeclaration))
            elements.insert(element->name());
        QSet<QString> attributes;
        for (const auto& attribute : declarationsOfKind(DTD, QVXMLNodeKind::AttributeDeclaration))
            attributes.insert(attribute->elementName() + u' ' + attribute->name());
        EXPECT_EQ(elements, expectedElements);
        EXPECT_EQ(attributes, expectedAttributes);
    }
};

TEST_F(DTDResources, DocBookFromItsPublicIdentifier)
{
    ParserTest::Parse p;
    const QVXMLRef<QVXMLDTD> DTD =
        DTDOfDocument(QStringLiteral("<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                                     "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">"),
                      p);
    ASSERT_NE(DTD, nullptr);
    // The node's system identifier is the place the catalog led to, not the address written in the
    // text.
    EXPECT_EQ(DTD->systemID(), QStringLiteral("file:///usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd"));
    expectSameDeclarationsAsLibxml2(*DTD, "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd");

    // The models as the module files write them, with their parameter entities expanded.
    const struct {
        const char* element;
        const char* model;
    } models[] = {
        {"book", "((title,subtitle?,titleabbrev?)?,bookinfo?,(dedication|toc|lot|glossary|bibliography|preface"
                 "|chapter|reference|part|article|appendix|index|setindex|colophon)*)"},
        {"informaltable", "(blockinfo?,((textobject*,(graphic+|mediaobject+|tgroup+))"
                          "|((col*|colgroup*),thead?,tfoot?,(tbody+|tr+))))"},
        {"tgroup", "(colspec*,spanspec*,thead?,tfoot?,tbody)"},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.element);
        const QVXMLRef<QVXMLDTDNode> element = DTD->elementDeclarationForName(QString::fromLatin1(m.element));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->stringValue(), QString::fromLatin1(m.model));
        EXPECT_TRUE(element->rangeAdjustedForDocument(nullptr).isNotFound());  // in another file
    }

    // para's model is longer than libxml2's printing buffer, and comes whole.
    const std::unique_ptr<xmlDtd, void (*)(xmlDtdPtr)> own(
        xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>("/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd")),
        &xmlFreeDtd);
    // The result points into the tree that own holds, so it must not be freed and is valid no
    // longer than that tree.
    const xmlElement* para = xmlGetDtdElementDesc(own.get(), reinterpret_cast<const xmlChar*>("para"));
    ASSERT_NE(para, nullptr);
    const QString paraModel = DTD->elementDeclarationForName(QStringLiteral("para"))->stringValue();
    // Makes sure the model is still a long one; with a short model the comparison below would say
    // nothing about text that outgrows a buffer.
    EXPECT_GT(paraModel.size(), 1024);
    EXPECT_EQ(paraModel, withoutBlanks(QVElementContentText(para->content)));
    // A cut made alike on both sides would pass the comparison above; fixed text at both ends
    // rules that out.
    EXPECT_TRUE(paraModel.startsWith(QStringLiteral("(#PCDATA|footnoteref|xref|")));
    EXPECT_TRUE(paraModel.endsWith(QStringLiteral("|informaltable|equation|example|figure|table)*")));
}

TEST_F(DTDResources, ADocBookDocumentWithHundredsOfCharacterEntitiesParsesWhole)
{
    // Each reference is expanded on its own; none may count against the parse's limits as
    // more than the characters it gives.
    const QString para = QStringLiteral("<para>&mdash;&ldquo;x&rdquo;&eacute;&hellip;</para>\n");
    const ParserTest::Parse p =
        parse(QStringLiteral("<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                             "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n<article>\n")
                  + para.repeated(100) + QStringLiteral("</article>"),
              QVXMLDocumentKindXML, URL::fileURLWithPath(QStringLiteral("/tmp/d.xml")));
    EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
    const QVXMLRef<QVXMLElement> article = p.document()->rootElement();
    ASSERT_NE(article, nullptr);
    // The line breaks between the paras, and the one before the first, are not counted as
    // children.
    ASSERT_EQ(article->childCount(), 100u);
    // The last para shows that expansion still works after the 495 references before it: its own
    // five and the x give six characters.
    EXPECT_EQ(article->childAtIndex(99)->stringValue(), QStringLiteral("\u2014\u201Cx\u201D\u00E9\u2026"));
    EXPECT_EQ(tilingProblems(*p.document()), QStringList());
}

TEST_F(DTDResources, XHTMLStrictWithItsEntitySets)
{
    ParserTest::Parse p;
    const QVXMLRef<QVXMLDTD> DTD =
        DTDOfDocument(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"),
                      p);
    ASSERT_NE(DTD, nullptr);
    const char* const path = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd";
    EXPECT_EQ(DTD->systemID(), QStringLiteral("file://") + QString::fromLatin1(path));
    expectSameDeclarationsAsLibxml2(*DTD, path);
    EXPECT_EQ(DTD->elementDeclarationForName(QStringLiteral("table"))->stringValue(),
              QStringLiteral("(caption?,(col*|colgroup*),thead?,tfoot?,(tbody+|tr+))"));
    EXPECT_EQ(DTD->elementDeclarationForName(QStringLiteral("p"))->stringValue(),
              QStringLiteral("(#PCDATA|a|br|span|bdo|map|object|img|tt|i|b|big|small|em|strong|dfn|code|q|samp|kbd"
                             "|var|cite|abbr|acronym|sub|sup|input|select|textarea|label|button|ins|del|script)*"));
    EXPECT_EQ(DTD->attributeDeclarationForNameElementName(QStringLiteral("xmlns"), QStringLiteral("html"))->stringValue(),
              QStringLiteral("http://www.w3.org/1999/xhtml"));
    // The three entity sets, which the DTD names by public identifier and a relative path
    // that Debian does not install beside it: the catalog finds them.
    for (const char* entity : {"nbsp", "alpha", "euro"}) {
        SCOPED_TRACE(entity);
        // One name from each set: nbsp from the Latin-1 characters, alpha from the symbols, euro
        // from the special characters. A failure does not end the loop, so the other sets are
        // still looked up.
        EXPECT_NE(DTD->entityDeclarationForName(QString::fromLatin1(entity)), nullptr);
    }
    // The value is the single character U+00A0, so the numeric reference in the declaration has
    // been resolved.
    EXPECT_EQ(DTD->entityDeclarationForName(QStringLiteral("nbsp"))->stringValue(), QString(QChar(0xA0)));
}

// The DTD is named relative to the document's URL in the fixture directory. The comparison at the
// end skips just the first line of the dump and expects r next, which also shows that the DTD node
// has no children. The doctype is 32 characters long, which is where r starts.
TEST_F(DTDResources, AnExternalDTDWithAnErrorIsAProblemNamingItsPlace)
{
    const ParserTest::Parse p =
        parse(QStringLiteral("<!DOCTYPE r SYSTEM \"broken.dtd\"><r><a/></r>"), QVXMLDocumentKindXML,
              URL::fileURLWithPath(QuorvelTest::dataPath(QStringLiteral("parser/d.xml"))));
    const QStringList found = problems(p.parser->parseError());
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("DTD Error -1:-1 Parse Error Line 2:"))) << found[0].toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("broken.dtd"))) << found[0].toStdString();
    // The document itself is whole; the DTD node is there, named, without declarations.
    EXPECT_EQ(dump(*p.document()).mid(1), (QStringList{"element r {32,11} open {32,3} close {39,4}",
                                                      "  element a {35,4} open {35,4} close {35,4} self-closing"}));
}

TEST_F(DTDResources, ParameterEntitiesOfTheInternalSubsetAreRead)
{
    // The module's comment holds a lone "&", which must not cost its declarations; being in
    // another file, it has no range (not that of a comment before the reference).
    const ParserTest::Parse p =
        parse(QStringLiteral("<!DOCTYPE r [<!--c--><!ENTITY % m SYSTEM \"modules/notes.ent\"> %m;]><r>&noted;</r>"),
              QVXMLDocumentKindXML, URL::fileURLWithPath(QuorvelTest::dataPath(QStringLiteral("parser/d.xml"))));
    EXPECT_TRUE(p.parser->parseError().isNull()) << problems(p.parser->parseError()).join(u'\n').toStdString();
    const QStringList lines = dump(*p.document());
    // The line at index 2, between this slice and the next, is where m itself is declared, and it
    // is not compared. The comment in the text has its range, 13 characters in and 8 long.
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"dtd r {0,67}", "  comment 'c' {13,8}"}));
    // The text node has the entity's value, but its range is that of the reference: 7 characters
    // at 70, after the 67 of the doctype and the 3 of the start tag.
    EXPECT_EQ(lines.mid(3), (QStringList{"  comment ' Notes & queries: a lone ampersand in a comment. ' {-}",
                                         "  entity noted 'from a module with notes' {-}",
                                         "element r {67,14} open {67,3} close {77,4}",
                                         "  text 'from a module with notes' {70,7}"}));
}

}  // namespace
