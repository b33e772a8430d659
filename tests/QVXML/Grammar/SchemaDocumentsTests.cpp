// Schema documents of a W3C XML Schema specification: the three kinds, the master schema's
// text, in-memory texts lent to the resource cache (and taken back, also after copies), the
// tables by namespace and URL, which documents and URLs concern a specification, and lazy
// loading from two threads.
#include "GrammarTestSupport.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLMasterSchema.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLElement.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <thread>

namespace {

using GrammarTest::fixtureURL;
using GrammarTest::parsedDocument;
using Specification = QVXMLSpecificationW3XMLSchema;

// The include gives a bare file name, which must equal the other key of the set below for the two
// texts to find each other.
const QString MainSchema = QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                                          "targetNamespace='urn:quorvel:test:derived'>"
                                          "<xs:include schemaLocation='local.xsd'/></xs:schema>");
// It has the same target namespace as the main text, since an include may only bring in a schema
// of that namespace or of none.
const QString LocalSchema = QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                                           "targetNamespace='urn:quorvel:test:derived'>"
                                           "<xs:element name='r'/></xs:schema>");
// Keys are document names and values are the schema texts, the shape in which a deriver returns
// its result.
const QMap<QString, QString> DerivedSet{{QStringLiteral("QuorvelDerivedSchema.xsd"), MainSchema},
                                        {QStringLiteral("local.xsd"), LocalSchema}};

// The argument fills both the declaration of prefix a and the first name in the location list. No
// element uses prefix b, so the second namespace comes in through the location list alone.
QString twoNamespaceDocument(const QString& firstNamespace = QStringLiteral("urn:quorvel:test:a"))
{
    return QStringLiteral("<a:doc xmlns:a='%1' xmlns:b='urn:quorvel:test:b' "
                          "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                          "xsi:schemaLocation='%1 a.xsd urn:quorvel:test:b b.xsd'><a:title/></a:doc>")
        .arg(firstNamespace);
}

class SchemaDocuments : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }

    // Gives a null string when the cache holds nothing under the URL, which is how the tests see
    // that a lent text was taken back.
    static QString cached(const platform::URL& url) { return QVSURLCache::sharedURLCache()->cachedObjectForURL(url); }
    // The lock is held from the compilation until the error handlers are reset. Besides returning
    // whether a schema came out, it fails the test when anything was reported, so a schema with
    // mere warnings does not pass either.
    static bool compiles(Specification& specification)
    {
        const auto lock = specification.lock();
        platform::Error error;
        const bool compiled = specification.xmlSchemaWithError(&error) != nullptr;
        specification.resetSchemaErrorHandlers();
        EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
        return compiled;
    }
};

TEST_F(SchemaDocuments, TheLocationKindReadsNothingUntilAsked)
{
    const auto document = parsedDocument(QStringLiteral("<list xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                                        "xsi:noNamespaceSchemaLocation='simple.xsd'/>"),
                                         fixtureURL(QStringLiteral("doc.xml")));
    Specification specification(document.get());
    // The relative location is resolved against the document's URL without reading the schema.
    EXPECT_EQ(specification.schemaURL(), fixtureURL(QStringLiteral("simple.xsd")));
    EXPECT_EQ(specification.originalSchemaURL(), specification.schemaURL());
    EXPECT_FALSE(specification.isInitialised());
    // Until the schema is loaded nobody knows what it includes, so no URL can be ruled out. The
    // same question is answered with false further down, after the load.
    EXPECT_TRUE(specification.URLIsRelevant(fixtureURL(QStringLiteral("unrelated.xsd")))) << "anything, while unloaded";

    // This first request is what loads the schema; the tables by namespace and by URL are checked
    // against its result.
    const QVXMLRef<QVXMLDocument> schema = specification.schemaDocument();
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->rootElement()->localName(), QStringLiteral("schema"));
    // A schema named by noNamespaceSchemaLocation is found under the null namespace, and the
    // lookup gives the same document object as the main one.
    EXPECT_EQ(specification.schemaDocumentForURI(QString()), schema);
    EXPECT_EQ(specification.schemaDocumentAtURL(fixtureURL(QStringLiteral("simple.xsd"))), schema);
    EXPECT_FALSE(specification.URLIsRelevant(fixtureURL(QStringLiteral("unrelated.xsd"))));
    EXPECT_TRUE(specification.URLIsRelevant(fixtureURL(QStringLiteral("simple.xsd"))));
    EXPECT_TRUE(specification.appliesToDocument(*document));
}

TEST_F(SchemaDocuments, SeveralNamespacesMakeAMasterSchemaInMemory)
{
    const platform::URL documentURL = fixtureURL(QStringLiteral("two-namespaces/doc.xml"));
    // Declared outside the block so that the cache can be asked about it after the specification
    // is destroyed.
    platform::URL masterURL;
    {
        const auto document = parsedDocument(twoNamespaceDocument(), documentURL);
        Specification specification(document.get());
        masterURL = specification.schemaURL();
        EXPECT_TRUE(masterURL.absoluteString().startsWith(QStringLiteral("quorvel://schema/0x")));
        EXPECT_TRUE(masterURL.absoluteString().endsWith(QStringLiteral("/QuorvelMasterSchema.xsd")));
        // The in-memory URL replaces the schema URL, and the first location of the list is kept as
        // the original one.
        EXPECT_EQ(specification.originalSchemaURL(), fixtureURL(QStringLiteral("two-namespaces/a.xsd")));
        // Compared character by character. The imports follow the order of the location list, and
        // the relative locations have become absolute, because the master schema's in-memory URL
        // gives no folder to resolve them against.
        const QString expected =
            QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'> \n"
                           "    <xs:import namespace='urn:quorvel:test:a' schemaLocation='%1'/>\n"
                           "    <xs:import namespace='urn:quorvel:test:b' schemaLocation='%2'/>\n</xs:schema>")
                .arg(fixtureURL(QStringLiteral("two-namespaces/a.xsd")).absoluteString(),
                     fixtureURL(QStringLiteral("two-namespaces/b.xsd")).absoluteString());
        EXPECT_EQ(specification.XML(), expected);
        EXPECT_EQ(cached(masterURL), expected);

        ASSERT_NE(specification.schemaDocument(), nullptr);
        // Found by its target namespace, which means the load has followed the master schema's
        // imports.
        const auto b = specification.schemaDocumentForURI(QStringLiteral("urn:quorvel:test:b"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->rootElement()->attributeForName(QStringLiteral("targetNamespace"))->stringValue(),
                  QStringLiteral("urn:quorvel:test:b"));
        EXPECT_EQ(specification.schemaDocumentForURI(QStringLiteral("")), nullptr) << "no-namespace documents are not entered";
        // Neither the instance nor the master schema names b-types.xsd; only b.xsd includes it.
        // The load therefore follows includes inside imported schemas too.
        EXPECT_TRUE(specification.URLIsCached(fixtureURL(QStringLiteral("two-namespaces/b-types.xsd"))));
        EXPECT_TRUE(compiles(specification));
    }
    EXPECT_TRUE(cached(masterURL).isNull()) << "the master text goes with its specification";
}

TEST_F(SchemaDocuments, MasterSchemaValuesAreEscaped)
{
    // A namespace name that would end its attribute and add an element to the master schema.
    const QString hostile = QStringLiteral("urn:x'/><xs:include schemaLocation='evil.xsd'/><x a='&amp;");
    // The apostrophe would close the single-quoted attribute. The name also ends in the five
    // characters "&amp;", so the ampersand needs escaping as well or it would come back as a lone
    // "&".
    const QString text = QVXMLMasterSchema::masterSchemaTextForLocations(
        {{hostile, fixtureURL(QStringLiteral("two-namespaces/a.xsd"))}});
    // The bytes stay in a variable because libxml2 reads through a pointer into them. Parsing the
    // text tests the escaping by its effect and not by its spelling.
    const QByteArray bytes = text.toUtf8();
    xmlDocPtr document = xmlReadMemory(bytes.constData(), int(bytes.size()), "master.xsd", nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr);
    // The children of the root begin with the white space used for indentation, so text nodes are
    // passed over until the first element.
    const xmlNode* import = xmlDocGetRootElement(document)->children;
    while (import && import->type != XML_ELEMENT_NODE)
        import = import->next;
    ASSERT_NE(import, nullptr);
    // A missing next node counts as text, so both endings are accepted: nothing after the import,
    // or white space. An element added by the namespace name would show up here.
    EXPECT_EQ(import->next ? import->next->type : XML_TEXT_NODE, XML_TEXT_NODE) << "one element only";
    // Returns the value with its escapes resolved, as a copy that the caller must free. It has to
    // equal the original name exactly.
    xmlChar* value = xmlGetProp(import, reinterpret_cast<const xmlChar*>("namespace"));
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(value)), hostile);
    xmlFree(value);
    xmlFreeDoc(document);
}

TEST_F(SchemaDocuments, DerivedTextsAreLentUnderInMemoryURLsAndTakenBack)
{
    // Filled inside the block and used after it, when the specification no longer exists.
    QSet<platform::URL> lent;
    {
        Specification specification(DerivedSet, QStringLiteral("QuorvelDerivedSchema.xsd"), nullptr);
        lent = specification.schemaURLs();
        ASSERT_EQ(lent.size(), 2);
        // Gives the in-memory URL that stands for the document name, which is where the text can
        // be found in the cache.
        const platform::URL local = specification.cacheURLForDocumentURI(QStringLiteral("local.xsd"));
        EXPECT_TRUE(lent.contains(local));
        EXPECT_TRUE(local.absoluteString().startsWith(QStringLiteral("quorvel://schema/0x")));
        EXPECT_EQ(cached(local), LocalSchema);
        EXPECT_TRUE(lent.contains(specification.schemaURL()));
        ASSERT_TRUE(specification.isInitialised()) << "the main text is parsed at once";
        // The lookup goes by target namespace, which the two texts share, so the test asks only
        // that some document is there.
        EXPECT_NE(specification.schemaDocumentForURI(QStringLiteral("urn:quorvel:test:derived")), nullptr);
        // The include between the texts resolves to the lent text.
        EXPECT_TRUE(compiles(specification));
    }
    for (const platform::URL& url : lent)
        EXPECT_TRUE(cached(url).isNull()) << url.absoluteString().toStdString();
}

TEST_F(SchemaDocuments, ACopyKeepsTheTextsItCompilesFrom)
{
    // Held by a shared pointer so that the test can end the original's life before the copy's.
    auto original = std::make_shared<Specification>(DerivedSet, QStringLiteral("QuorvelDerivedSchema.xsd"), nullptr);
    const QSet<platform::URL> lent = original->schemaURLs();
    auto copy = std::static_pointer_cast<Specification>(original->copy());
    // The original must not take the texts back while the copy still needs them: the copy has
    // compiled nothing yet and reads the include from the cache.
    original.reset();
    for (const platform::URL& url : lent)
        EXPECT_FALSE(cached(url).isNull()) << "still lent to the copy";
    EXPECT_TRUE(compiles(*copy));
    // With the last user gone, the texts have to leave the cache.
    copy.reset();
    for (const platform::URL& url : lent)
        EXPECT_TRUE(cached(url).isNull());
}

TEST_F(SchemaDocuments, ItAppliesToItsSourceDocumentUntilThatChanges)
{
    // Every document here has the same URL, so that URL cannot be what tells them apart.
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    const QString text = QStringLiteral("<list xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                        "xsi:noNamespaceSchemaLocation='simple.xsd'/>");
    const auto document = parsedDocument(text, url);
    auto specification = std::make_shared<Specification>(document.get());
    // A relative location never matches the absolute main URL: the texts decide.
    EXPECT_TRUE(specification->appliesToDocument(*document));
    // The location is unchanged and only a comment was added, which is enough for the
    // specification not to apply any more.
    const auto edited = parsedDocument(text + QStringLiteral("<!-- edit -->"), url);
    EXPECT_FALSE(specification->appliesToDocument(*edited));

    // Attaching the same document again keeps the texts taken before.
    specification->setSourceDocument(document.get());
    // The document now carries the edited text. If the second attachment took the texts anew, the
    // specification would apply to the edited document and the check below would fail.
    document->setOriginalXMLString(edited->originalXMLStringFallingBackToGeneratedXMLString(false));
    specification->setSourceDocument(document.get());
    EXPECT_EQ(specification->sourceDocument(), document);
    EXPECT_FALSE(specification->appliesToDocument(*edited)) << "its texts were taken when it was first attached";

    // An absolute location applies by URL whatever the text.
    const QString absolute = QStringLiteral("<list xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                            "xsi:noNamespaceSchemaLocation='%1'/>")
                                 .arg(fixtureURL(QStringLiteral("simple.xsd")).absoluteString());
    // This text differs from the one first attached, but its location equals the specification's
    // main URL, and that decides.
    const auto byURL = parsedDocument(absolute, url);
    EXPECT_TRUE(specification->appliesToDocument(*byURL));
}

TEST_F(SchemaDocuments, WithoutSchemaLocationThereIsNothingToRead)
{
    const auto document = parsedDocument(QStringLiteral("<list/>"), fixtureURL(QStringLiteral("doc.xml")));
    Specification specification(document.get());
    // Without a location the URL, the document and the text are all null. Since nothing is ever
    // loaded, every URL stays relevant, as it is before a load.
    EXPECT_TRUE(specification.schemaURL().isNull());
    EXPECT_EQ(specification.schemaDocument(), nullptr);
    EXPECT_TRUE(specification.XML().isNull());
    EXPECT_TRUE(specification.URLIsRelevant(fixtureURL(QStringLiteral("any.xsd"))));
}

TEST_F(SchemaDocuments, SchemaDocumentsLoadOnceWhenTwoThreadsAsk)
{
    const auto document = parsedDocument(twoNamespaceDocument(), fixtureURL(QStringLiteral("two-namespaces/doc.xml")));
    Specification specification(document.get());
    // Each thread writes its own slot, and the slots are read only after both joins, so they need
    // no lock. Equal references mean the second request got the first one's document and not a
    // second parse.
    QVXMLRef<QVXMLDocument> seen[2];
    std::thread first([&] { seen[0] = specification.schemaDocument(); });
    std::thread second([&] { seen[1] = specification.schemaDocument(); });
    first.join();
    second.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(specification.schemaURLs().size(), 3);  // a.xsd, b.xsd and the b-types.xsd it includes
}

}  // namespace
