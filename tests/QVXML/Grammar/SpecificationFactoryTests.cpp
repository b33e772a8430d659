// The factory: which specification a document gets, the class-wide cache of schema
// specifications (shared, keyed by every schema location, dropped on the resource cache's
// notifications), derivation, derived schema texts read back, the document's accessor.
#include "GrammarTestSupport.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLSchemaDeriver.h"
#include "QVXML/Grammar/QVXMLSpecificationDTD.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Parser/QVParser.h"

#include <gtest/gtest.h>

namespace {

using GrammarTest::fixtureURL;
using GrammarTest::parsedDocument;

// Answers fixed texts: a main schema that includes a second one by file name.
class FixedDeriver : public QVXMLSchemaDeriver {
public:
    // The main text is filed under the caller's file name and the second under local.xsd, the
    // exact string its xs:include names, so the include resolves within the returned map. Both
    // texts come back even when hadError is set, which means a caller has to judge by the flag and
    // not by an empty map.
    QMap<QString, QString> deriveW3CXMLSchemaForXMLTextWithXSDFilename(const QString&, const QString& fileName,
                                                                      bool* hadError) override
    {
        // Counted before anything else, so a count of 0 proves that the deriver was not asked at
        // all.
        ++calls;
        *hadError = fail;
        return {{fileName, QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                                          "<xs:include schemaLocation='local.xsd'/></xs:schema>")},
                {QStringLiteral("local.xsd"), QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                                                             "<xs:element name='r'/></xs:schema>")}};
    }
    int calls = 0;
    // Copied into hadError on each call, so a test can switch a deriver that is already shared
    // from success to failure.
    bool fail = false;
};

// Tests here touch two pieces of process-wide state, the specification cache and the shared
// deriver. The first is emptied before each test and the second reset after it, so the tests can
// run in any order.
class SpecificationFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        GrammarTest::setUpXMLLibrary();
        // The sharing test expects exact cache counts of 1 and 2, which entries left by an earlier
        // test would spoil.
        QVXMLSpecification::removeAllCachedSpecifications();
    }
    // Runs even when an ASSERT has ended the test body early, so a FixedDeriver cannot stay behind
    // and answer for the next test.
    void TearDown() override { QVXMLSchemaDeriver::setSharedDeriver(nullptr); }

    // Null means either that the text gave no document or that the factory gave no specification.
    // The local reference to the document ends on return, so tests that need the document and its
    // specification together parse for themselves.
    static std::shared_ptr<QVXMLSpecification> specificationFor(const QString& text, const platform::URL& url)
    {
        const QVXMLRef<QVXMLDocument> document = parsedDocument(text, url);
        return document ? QVXMLSpecification::XMLSpecificationForDocument(*document) : nullptr;
    }
};

// The location is relative, so the schema it names depends on the URL the document is parsed with.
// It lands inside single quotes and is not escaped, so it must not contain one.
QString withNoNamespaceLocation(const QString& location)
{
    return QStringLiteral("<list xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                          "xsi:noNamespaceSchemaLocation='%1'><title/><item/></list>")
        .arg(location);
}

TEST_F(SpecificationFactory, ChoosesTheKindByWhatTheDocumentNames)
{
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));

    // A DTD text has no specification, although it has a DTD.
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, url, 0, nullptr);
    const QVXMLDocumentKind DTDKind = QVXMLDocumentKindDTD;
    // The text is a bare declaration with no root element, so it has to be parsed as a DTD
    // explicitly, which the helper specificationFor does not do.
    parser->parseAsDocumentKindOptions(QStringLiteral("<!ELEMENT list (title)>"), &DTDKind, 0);
    ASSERT_NE(parser->document(), nullptr);
    ASSERT_TRUE(parser->document()->isDTD());
    EXPECT_EQ(QVXMLSpecification::XMLSpecificationForDocument(*parser->document()), nullptr);

    const auto DTD = specificationFor(QStringLiteral("<!DOCTYPE list SYSTEM 'simple.dtd'><list/>"), url);
    // A dynamic_cast of null gives null, so this one check covers both a missing specification and
    // one of the wrong kind.
    ASSERT_NE(dynamic_cast<QVXMLSpecificationDTD*>(DTD.get()), nullptr);

    // DOCTYPE and schema location: the DTD wins.
    const auto both = specificationFor(
        QStringLiteral("<!DOCTYPE list SYSTEM 'simple.dtd'>") + withNoNamespaceLocation(QStringLiteral("simple.xsd")), url);
    EXPECT_NE(dynamic_cast<QVXMLSpecificationDTD*>(both.get()), nullptr);

    // The pointer cast shares ownership, so the specification outlives the temporary that
    // specificationFor returned.
    const auto schema =
        std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(specificationFor(withNoNamespaceLocation(QStringLiteral("simple.xsd")), url));
    ASSERT_NE(schema, nullptr);
    EXPECT_FALSE(schema->isDerivedFromSourceDocument());
    // The relative location is resolved against the folder of doc.xml.
    EXPECT_EQ(schema->schemaURL(), fixtureURL(QStringLiteral("simple.xsd")));
    EXPECT_TRUE(schema->isInitialised()) << "the factory loads a new schema specification's documents";

    // With neither a DOCTYPE nor a schema location, the factory falls back to deriving a schema
    // from the document's own text.
    const auto derived = std::dynamic_pointer_cast<QVXMLSpecificationW3XMLSchema>(
        specificationFor(QStringLiteral("<r><a/></r>"), url));
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(derived->isDerivedFromSourceDocument());
    // Only the two ends of the made-up URL are compared; the part between 0x and the file name is
    // left open.
    EXPECT_TRUE(derived->schemaURL().absoluteString().startsWith(QStringLiteral("quorvel://schema/0x")));
    EXPECT_TRUE(derived->schemaURL().absoluteString().endsWith(QStringLiteral("/QuorvelDerivedSchema.xsd")));
    // Text and URL are the same as before, so a cache hit would show here. The first specification
    // is still held by derived, so the new one cannot sit at the same address by chance.
    EXPECT_NE(specificationFor(QStringLiteral("<r><a/></r>"), url), derived) << "derived ones are never shared";
}

TEST_F(SpecificationFactory, DocumentsNamingTheSameSchemasShareOneSpecification)
{
    const QString text = withNoNamespaceLocation(QStringLiteral("simple.xsd"));
    // The two documents have different URLs but lie in one folder, so simple.xsd resolves to the
    // same absolute URL for both. The sharing thus depends on the schema's URL and not on the
    // document's.
    const auto first = specificationFor(text, fixtureURL(QStringLiteral("one.xml")));
    const auto second = specificationFor(text, fixtureURL(QStringLiteral("two.xml")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(QVXMLSpecification::cachedSpecificationCount(), 1);

    // The same relative location in another folder names another schema.
    const auto elsewhere = specificationFor(text, fixtureURL(QStringLiteral("two-namespaces/three.xml")));
    EXPECT_NE(elsewhere, first);
    // The entry for the first folder stays in the cache beside the new one.
    EXPECT_EQ(QVXMLSpecification::cachedSpecificationCount(), 2);
}

TEST_F(SpecificationFactory, TheCacheKeyCoversEveryNamespaceNotOnlyTheRoots)
{
    // The root element is in namespace a, whose location is fixed at a.xsd; only the location for
    // namespace b varies. A key built from the root's namespace alone would be equal for both
    // texts and hand out the wrong specification.
    const auto twoNamespaces = [](const QString& secondLocation) {
        return QStringLiteral("<a:doc xmlns:a='urn:quorvel:test:a' xmlns:b='urn:quorvel:test:b' "
                              "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                              "xsi:schemaLocation='urn:quorvel:test:a a.xsd urn:quorvel:test:b %1'/>")
            .arg(secondLocation);
    };
    const platform::URL url = fixtureURL(QStringLiteral("two-namespaces/doc.xml"));
    const auto withB = specificationFor(twoNamespaces(QStringLiteral("b.xsd")), url);
    const auto withOther = specificationFor(twoNamespaces(QStringLiteral("b-types.xsd")), url);
    // Asks for the first combination again after another has been cached in between, which shows
    // that the two entries live side by side.
    const auto withBAgain = specificationFor(twoNamespaces(QStringLiteral("b.xsd")), url);
    EXPECT_NE(withB, withOther);
    EXPECT_EQ(withB, withBAgain);
}

TEST_F(SpecificationFactory, DownloadedOrDroppedURLsDropTheSpecificationsThatUseThem)
{
    const QString text = withNoNamespaceLocation(QStringLiteral("b.xsd"));
    const platform::URL url = fixtureURL(QStringLiteral("two-namespaces/doc.xml"));
    const auto first = specificationFor(text, url);

    // The URL travels in the notification's user info, with the shared URL cache as sender. Each
    // lookup follows its post directly, so the dropping has to be finished when post returns.
    const auto post = [](const QString& name, const platform::URL& which) {
        // Runs before each of the three posts, so initialize() has to bear repeated calls.
        QVXMLSpecification::initialize();
        platform::NotificationCenter::defaultCenter().post(name, QVSURLCache::sharedURLCache(),
                                                           {{QVSURLCacheNotificationURL, QVariant::fromValue(which)}});
    };
    // This simple.xsd is in the parent folder, while the specification was built from
    // two-namespaces/b.xsd.
    post(QVSURLCacheNotificationURLDownloaded, fixtureURL(QStringLiteral("simple.xsd")));
    EXPECT_EQ(specificationFor(text, url), first) << "an unrelated URL drops nothing";

    // The included document's URL concerns the specification as much as the main one.
    post(QVSURLCacheNotificationURLInvalidated, fixtureURL(QStringLiteral("two-namespaces/b-types.xsd")));
    const auto second = specificationFor(text, url);
    // The test still holds first, so the drop only removes it from the cache and the object stays
    // valid. That also rules out a new specification reusing its address.
    EXPECT_NE(second, first);
    // The main schema is tried with the other notification name, so each of the two names is seen
    // to cause a drop.
    post(QVSURLCacheNotificationURLDownloaded, fixtureURL(QStringLiteral("two-namespaces/b.xsd")));
    EXPECT_NE(specificationFor(text, url), second);
}

TEST_F(SpecificationFactory, DerivationGoesThroughTheSharedDeriver)
{
    // The test keeps its own pointer so that it can read calls and change fail after the deriver
    // has been shared.
    auto deriver = std::make_shared<FixedDeriver>();
    QVXMLSchemaDeriver::setSharedDeriver(deriver);

    EXPECT_EQ(QVXMLSpecification::XMLSpecificationDerivedForXMLStringSourceDocument(QString(), nullptr), nullptr);
    EXPECT_EQ(deriver->calls, 0) << "no text, no derivation";

    const auto derived = QVXMLSpecification::XMLSpecificationDerivedForXMLStringSourceDocument(QStringLiteral("<r/>"), nullptr);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(deriver->calls, 1);
    EXPECT_TRUE(derived->isDerivedFromSourceDocument());
    // One URL for the main text and one for the local.xsd it includes.
    EXPECT_EQ(derived->schemaURLs().size(), 2);

    // FixedDeriver still returns the same two usable texts, so the null result can only come from
    // the error flag. The source text is also the one that succeeded above, so an earlier success
    // is not reused.
    deriver->fail = true;
    EXPECT_EQ(QVXMLSpecification::XMLSpecificationDerivedForXMLStringSourceDocument(QStringLiteral("<r/>"), nullptr), nullptr);
}

TEST_F(SpecificationFactory, ADerivedSchemaTextReadsBackWithItsProvenance)
{
    // One key is percent-encoded, and the other entry's text breaks off inside its start tag, so
    // it can be found but not parsed.
    const QMap<QString, QString> schemas{
        {QStringLiteral("My%20Schema.xsd"), QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>")},
        {QStringLiteral("broken.xsd"), QStringLiteral("<xs:schema")}};
    // The plain and the percent-encoded spelling both have to find the entry keyed
    // My%20Schema.xsd.
    for (const QString& name : {QStringLiteral("My Schema.xsd"), QStringLiteral("My%20Schema.xsd")}) {
        SCOPED_TRACE(name.toStdString());
        platform::Error error;
        const auto document = QVXMLSpecification::documentForSchemaWithFilenameInSchemasError(name, schemas, &error);
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(error.isNull());
        const QVXMLNodeArray children = document->children().value_or(QVXMLNodeArray());
        ASSERT_FALSE(children.empty());
        // The source text holds no comment, so this one was added on reading, ahead of the schema
        // element.
        EXPECT_EQ(children.front()->kind(), platform::XMLNodeKind::Comment);
        EXPECT_TRUE(children.front()->stringValue().startsWith(QStringLiteral(" Derived using VELK Quorvel ")));
        EXPECT_TRUE(children.front()->stringValue().endsWith(QStringLiteral(" +0000 ")));
    }

    // The error is filled beforehand so that leaving it alone can be told from clearing it. An
    // unknown name gives null without touching the error, so a caller cannot rely on the error to
    // notice a missing schema.
    platform::Error untouched = QVXMLError::NSErrorWithDescription(QStringLiteral("before"));
    EXPECT_EQ(QVXMLSpecification::documentForSchemaWithFilenameInSchemasError(QStringLiteral("none.xsd"), schemas, &untouched),
              nullptr);
    EXPECT_EQ(untouched.localizedDescription(), QStringLiteral("before"));

    // Here the name is known but the text is not well-formed: the result is null again, this time
    // with the error set.
    platform::Error error;
    EXPECT_EQ(QVXMLSpecification::documentForSchemaWithFilenameInSchemasError(QStringLiteral("broken.xsd"), schemas, &error),
              nullptr);
    EXPECT_FALSE(error.isNull());
}

TEST_F(SpecificationFactory, TheDocumentKeepsItsSpecificationWhileItApplies)
{
    const QVXMLRef<QVXMLDocument> document =
        parsedDocument(withNoNamespaceLocation(QStringLiteral("simple.xsd")), fixtureURL(QStringLiteral("doc.xml")));
    const auto held = document->XMLSpecification();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(document->XMLSpecification(), held);
    EXPECT_EQ(document->XMLSpecificationIfAvailable(), held);

    const QVXMLRef<QVXMLDocument> withDTD = parsedDocument(QStringLiteral("<!DOCTYPE list SYSTEM 'simple.dtd'><list/>"),
                                                           fixtureURL(QStringLiteral("d.xml")));
    const auto DTD = withDTD->XMLSpecification();
    EXPECT_TRUE(DTD->appliesToDocument(*withDTD));
    // The document passed here names only an XSD, so a DTD specification must refuse it. The
    // accessor relies on this kind of answer to know when a held specification no longer fits.
    EXPECT_FALSE(DTD->appliesToDocument(*document)) << "no DTD any more";
    EXPECT_EQ(withDTD->XMLSpecification(), DTD);
}

TEST_F(SpecificationFactory, CopiesAreIndependentObjectsOfTheSameKind)
{
    const QVXMLRef<QVXMLDocument> withDTD = parsedDocument(QStringLiteral("<!DOCTYPE list SYSTEM 'simple.dtd'><list/>"),
                                                           fixtureURL(QStringLiteral("d.xml")));
    const auto DTD = QVXMLSpecification::XMLSpecificationForDocument(*withDTD);
    const auto copy = DTD->copy();
    // The copy is made through a base pointer, so this checks that the derived kind is kept and
    // not cut down to the base.
    ASSERT_NE(dynamic_cast<QVXMLSpecificationDTD*>(copy.get()), nullptr);
    ASSERT_NE(copy->specification(), nullptr);
    // The inner specification has to be a separate object with equal content; a copy that shared
    // it would pass the equivalence check but fail this one.
    EXPECT_NE(copy->specification(), DTD->specification());
    EXPECT_TRUE(copy->specification()->isEquivalentTo(*DTD->specification()));
    EXPECT_TRUE(copy->appliesToDocument(*withDTD));
}

TEST_F(SpecificationFactory, AnAbstractOperationOfTheBaseEndsTheProcess)
{
    // In this style the child process starts the test program anew and runs up to the death
    // statement, instead of only forking, which is the dependable choice when other threads may be
    // running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The base can be constructed, so a missing override shows up only when the operation is
    // called, not at compile time.
    QVXMLSpecification base;
    EXPECT_DEATH(base.URLIsRelevant(platform::URL()),
                 "-\\[QVXMLSpecification URLIsRelevant:\\]: is unimplemented - QVXMLSpecification is an abstract class");
}

}  // namespace
