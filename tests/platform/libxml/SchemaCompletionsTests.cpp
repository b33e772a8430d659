// Schema element and attribute completions over a fixture schema set (tests/data/schema-completions:
// a namespaced main schema importing a namespaced and a no-namespace schema and including a
// chameleon one). Each row gives the exact candidate list at one place of a small document.
#include "platform/libxml/SchemaCompletions.h"

#include "platform/SystemLog.h"
#include "platform/libxml/SchemaCompletionSelfTest.h"
#include "platform/libxml/SchemaParser.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using platform::libxml::SchemaCompletions;
using platform::libxml::SchemaElementCompletion;
using platform::libxml::SchemaElementCompletionAttribute;
using platform::libxml::SchemaParser;

// Larger than any list expected from the fixture schemas, so the tables below see whole lists. The
// tests of cut lists pass their own smaller capacity.
constexpr int Capacity = 64;

QString utf8Text(const xmlChar* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// "m:" for the main namespace, "o:" for the imported one, "xs:" for XML Schema, none for none.
QString qualifiedForTest(const xmlChar* name, const xmlChar* namespaceURI)
{
    static const QList<QPair<QString, QString>> prefixes = {
        {QStringLiteral("urn:m"), QStringLiteral("m:")},
        {QStringLiteral("urn:other"), QStringLiteral("o:")},
        {QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xs:")}};
    // A missing name shows as "-", so a record without one, such as an attribute whose type has no
    // name, still gives readable text.
    if (!name)
        return QStringLiteral("-");
    if (!namespaceURI)
        return utf8Text(name);
    for (const auto& [uri, prefix] : prefixes) {
        if (uri == utf8Text(namespaceURI))
            return prefix + utf8Text(name);
    }
    // A namespace outside the table is written out in braces, so a wrong one shows in the failure
    // text instead of passing for a name without a namespace.
    return QLatin1Char('{') + utf8Text(namespaceURI) + QLatin1Char('}') + utf8Text(name);
}

// "name=type{values}" for each attribute of a record.
QString describedAttributes(const SchemaElementCompletion& record)
{
    // Keeps the order of the record, so the tests check the order of attributes and values too. An
    // attribute without enumeration values ends in "{}", as in "flag=xs:boolean{}".
    QStringList attributes;
    for (int i = 0; i < record.attributeCount; ++i) {
        const SchemaElementCompletionAttribute& attribute = *record.attributes[i];
        QStringList values;
        for (int v = 0; v < attribute.enumerationCount; ++v)
            values.append(utf8Text(attribute.enumerationValues[v]));
        attributes.append(qualifiedForTest(attribute.name, attribute.namespaceURI) + QLatin1Char('=')
                          + qualifiedForTest(attribute.typeName, attribute.typeNamespaceURI) + QLatin1Char('{')
                          + values.join(QLatin1Char(',')) + QLatin1Char('}'));
    }
    return attributes.join(QLatin1Char(' '));
}

// Owns the records in `list` and frees them at the end of its scope. It must be passed by
// reference: a copy would hold the same pointers and free them a second time.
struct Records {
    std::vector<SchemaElementCompletion*> list;
    int count = 0;
    ~Records()
    {
        for (SchemaElementCompletion* record : list)
            SchemaCompletions::freeElementCompletion(record);
    }
    // Joins the names in list order without sorting, so a comparison with the expected text also
    // checks the order of the candidates.
    QString names() const
    {
        QStringList names;
        for (const SchemaElementCompletion* record : list)
            names.append(record->type == 0 ? QStringLiteral("#PCDATA") : qualifiedForTest(record->name, record->namespaceURI));
        return names.join(QLatin1Char(' '));
    }
    // Compares the local name only and returns the first match, or null. The record still belongs
    // to this object.
    const SchemaElementCompletion* named(const char* name) const
    {
        for (const SchemaElementCompletion* record : list) {
            if (xmlStrEqual(record->name, reinterpret_cast<const xmlChar*>(name)))
                return record;
        }
        return nullptr;
    }
};

using Document = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

// The body becomes the content of a root element t whose default namespace is urn:m, so its
// unprefixed elements are in that namespace unless they say xmlns=''. The prefixes o and xsi are
// ready for use in the body.
Document readDocument(const QByteArray& body)
{
    const QByteArray text = "<t xmlns='urn:m' xmlns:o='urn:other' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
                            + body + "</t>";
    return Document(xmlReadMemory(text.constData(), int(text.size()), "doc.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
}

// The node at `path` (prefixes m and o), the document node for "/", null for "".
xmlNodePtr nodeAt(xmlDocPtr document, const char* path)
{
    if (!*path)
        return nullptr;
    // libxml2's document and node structures begin with the same fields, type among them, which is
    // what makes this cast usable for a document-level query.
    if (std::string_view(path) == "/")
        return reinterpret_cast<xmlNodePtr>(document);
    const std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> context(xmlXPathNewContext(document),
                                                                                 xmlXPathFreeContext);
    // XPath 1.0 does not apply a default namespace to names, so elements of urn:m need the prefix
    // m in a path. An unprefixed step such as "//loose" finds only elements without a namespace.
    xmlXPathRegisterNs(context.get(), BAD_CAST "m", BAD_CAST "urn:m");
    xmlXPathRegisterNs(context.get(), BAD_CAST "o", BAD_CAST "urn:other");
    const std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> result(
        xmlXPathEvalExpression(BAD_CAST path, context.get()), xmlXPathFreeObject);
    // A path must match exactly one node. None or several give null, which complete() reports as a
    // failure, so an ambiguous path cannot quietly test the wrong place.
    if (!result || !result->nodesetval || result->nodesetval->nodeNr != 1)
        return nullptr;
    // The node belongs to the document, so it stays valid after the XPath result is freed, for as
    // long as the document lives.
    return result->nodesetval->nodeTab[0];
}

// The fixture schema is compiled once for the whole suite and shared by its tests, which only
// query it. Each test reads documents of its own.
class SchemaCompletionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString url =
            QUrl::fromLocalFile(QuorvelTest::dataPath(QStringLiteral("schema-completions/main.xsd"))).toString();
        // The raw pointer takes over the ownership, and TearDownTestSuite() deletes it after the
        // schema.
        parser = SchemaParser::parserForURL(url).release();
        schema = new std::shared_ptr<xmlSchema>(parser->parse());
    }
    static void TearDownTestSuite()
    {
        delete schema;
        delete parser;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use the
        // schema without checking it again.
        ASSERT_TRUE(*schema) << "the fixture schema compiles";
        ASSERT_TRUE(SchemaCompletions::isAvailable()) << SchemaCompletions::unavailabilityReason().toStdString();
    }

    // The completions of the document `body` for `parentPath` and `nextPath` ("" for none).
    static void complete(Records& records, const QByteArray& body, const char* parentPath, const char* nextPath, int flag)
    {
        // The document is freed when this function returns, while the callers read the records
        // afterwards. The records must therefore not point into the document.
        const Document document = readDocument(body);
        ASSERT_TRUE(document) << body.constData();
        const xmlNodePtr parent = nodeAt(document.get(), parentPath);
        // A failed assertion leaves only this function, not the calling test. The records are
        // still empty then, so the caller's comparison runs on an empty list.
        ASSERT_TRUE(parent) << parentPath;
        const xmlNodePtr next = nodeAt(document.get(), nextPath);
        // Null is accepted only for an empty path, which asks for the end of the parent. A path
        // that finds nothing is a mistake in the test row.
        ASSERT_TRUE(next || !*nextPath) << nextPath;
        records.list.assign(Capacity, nullptr);
        records.count = SchemaCompletions::elementCompletions(schema->get(), parent, next, flag, records.list.data(), Capacity);
        // The count can be -1, or greater than the capacity when the list is cut. Clamping leaves
        // just the slots that were written: -1 gives 0 and 70 gives 64. Without it, names() would
        // run into null slots.
        records.list.resize(size_t(std::clamp(records.count, 0, Capacity)));
    }

    static inline SchemaParser* parser = nullptr;
    static inline std::shared_ptr<xmlSchema>* schema = nullptr;
};

// One query and its answer. `body` goes inside the root element of readDocument(), `parent` and
// `next` are paths for nodeAt(), and `expected` is the text of Records::names(), with candidates
// separated by single spaces.
struct PlaceCase {
    const char* what;
    const char* body;
    const char* parent;
    const char* next;
    int flag;
    const char* expected;
};

TEST_F(SchemaCompletionsTest, CandidatesAtEachPlaceAreExactlyTheSchemasAnswer)
{
    // The flag decides how a next node counts. In <a/><c/><c/><c/> with the first c as next, flag
    // 0 keeps that c and what follows, so a fourth c is over the limit of three and only b fits.
    // Flag 1 asks about the place of c itself, where both b and c can stand. With an empty next
    // path the query is for the end of the parent.
    const PlaceCase cases[] = {
        {"sequence, start", "<seq/>", "//m:seq", "", 0, "m:a"},
        {"sequence, optional and repeated next", "<seq><a/></seq>", "//m:seq", "", 0, "m:b m:c"},
        {"sequence, maxOccurs reached", "<seq><a/><c/><c/><c/></seq>", "//m:seq", "", 0, ""},
        {"sequence, before a child: what lets it follow", "<seq><a/><c/></seq>", "//m:seq", "//m:c", 0, "m:b m:c"},
        {"sequence, before a child at its limit", "<seq><a/><c/><c/><c/></seq>", "//m:seq", "//m:c[1]", 0, "m:b"},
        {"sequence, the child's own place", "<seq><a/><c/><c/><c/></seq>", "//m:seq", "//m:c[1]", 1, "m:b m:c"},
        {"invalid child: the last good state", "<seq><a/><zz/><c/></seq>", "//m:seq", "", 0, "m:b m:c"},
        {"text and comments are not children", "<seq>x<!--c--><?p?><a/>y</seq>", "//m:seq", "", 0, "m:b m:c"},
        {"choice, start", "<choice/>", "//m:choice", "", 0, "m:x m:y"},
        {"choice, taken", "<choice><y/></choice>", "//m:choice", "", 0, ""},
        {"all, in any order", "<all><r/></all>", "//m:all", "", 0, "m:p m:q"},
        {"named group then local (sorted by line)", "<grouped><g1/></grouped>", "//m:grouped", "", 0, "m:g3 m:g2"},
        {"extension adds after the base", "<extended><b1/></extended>", "//m:extended", "", 0, "m:b2 m:e1"},
        {"restriction keeps its own", "<restricted/>", "//m:restricted", "", 0, "m:b1"},
        {"restriction drops the rest", "<restricted><b1/></restricted>", "//m:restricted", "", 0, ""},
        {"substitution group, abstract head", "<shapes><circle/></shapes>", "//m:shapes", "", 0, "m:circle m:square"},
        {"imports and a chameleon include", "<imports/>", "//m:imports", "", 0, "m:cham o:ext plain"},
        {"strict wildcard: its namespace's globals", "<strict/>", "//m:strict", "", 0, "o:ext o:ext2"},
        {"lax wildcard, no namespace", "<lax/>", "//m:lax", "", 0, "plain loose"},
        {"skip wildcard, other namespaces", "<skip/>", "//m:skip", "", 0, "o:ext o:ext2"},
        {"inside a skipped element: nothing known", "<skip><o:ext2/></skip>", "//o:ext2", "", 0, ""},
        {"inside a lax match with a declaration", "<lax><loose xmlns=''/></lax>", "//loose", "", 0, "inside"},
        {"mixed content", "<mixed><em/></mixed>", "//m:mixed", "", 0, "#PCDATA m:em"},
        {"simple content", "<imports><o:ext/></imports>", "//o:ext", "", 0, "#PCDATA"},
        {"xsi:type on the parent", "<based xsi:type='Extended'><b1/></based>", "//m:based", "", 0, "m:b2 m:e1"},
        {"xsi:type on an ancestor", "<based xsi:type='Extended'><b1/><e1><a/></e1></based>", "//m:e1", "", 0,
         "m:b m:c"},
        {"prefixed xsi:type", "<based xmlns:q='urn:m' xsi:type='q:Extended'><b1/></based>", "//m:based", "", 0,
         "m:b2 m:e1"},
        {"unknown xsi:type keeps the declared type", "<based xsi:type='Nothing'/>", "//m:based", "", 0, "m:b1"},
        {"document level: non-abstract globals", "", "/", "", 0,
         "m:t m:circle m:square m:cham o:ext o:ext2 plain loose"},
    };
    for (const PlaceCase& place : cases) {
        SCOPED_TRACE(place.what);
        // Created anew for each row, so the records of one row are freed before the next query.
        Records records;
        complete(records, place.body, place.parent, place.next, place.flag);
        EXPECT_EQ(records.names(), QString::fromLatin1(place.expected));
    }
}

// A compiled schema is shared read-only by the completion requests and validation of several
// documents at once.
TEST_F(SchemaCompletionsTest, ThreadsQueryOneCompiledSchemaAtOnce)
{
    const PlaceCase cases[] = {
        {"sequence", "<seq><a/></seq>", "//m:seq", "", 0, "m:b m:c"},
        {"wildcard", "<strict/>", "//m:strict", "", 0, "o:ext o:ext2"},
        {"xsi:type", "<based xsi:type='Extended'><b1/><e1><a/></e1></based>", "//m:e1", "", 0, "m:b m:c"},
        {"document", "", "/", "", 0, "m:t m:circle m:square m:cham o:ext o:ext2 plain loose"},
    };
    std::vector<std::thread> threads;
    // Counted atomically and checked once after the joins, so a general failure gives one message
    // instead of one for each of the 320 queries (4 threads, 20 rounds, 4 cases).
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 4; ++t) {
        // Each call of complete() reads its own document and fills its own records, so the
        // compiled schema is what the threads have in common. The captured locals must outlive the
        // threads.
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                for (const PlaceCase& place : cases) {
                    Records records;
                    complete(records, place.body, place.parent, place.next, place.flag);
                    if (records.names() != QString::fromLatin1(place.expected))
                        ++mismatches;
                }
            }
        });
    }
    // All threads must be joined before the total is read, and before the vector goes away:
    // destroying a joinable std::thread ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(SchemaCompletionsTest, AttributeRecordsListRequiredOrAllWithTypesAndEnumerations)
{
    // Flag 0 lists the required attributes only, flag 1 the optional ones as well: for
    // "attributed", colour alone against colour, size, flag, either and o:global.
    const struct {
        const char* element;
        int flag;
        const char* expected;
    } cases[] = {
        {"attributed", 0, "colour=m:Colour{red,green}"},
        {"attributed", 1,
         "colour=m:Colour{red,green} size=xs:string{s,l} flag=xs:boolean{} either=xs:anySimpleType{red,green,blue} o:global=xs:string{}"},
        {"extended", 1, "extra=xs:boolean{} needed=xs:string{} optional=xs:int{}"},
        {"restricted", 1, "needed=xs:string{}"},
        {"based", 0, "needed=xs:string{}"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.element) + " flag " + std::to_string(row.flag));
        const QByteArray body = '<' + QByteArray(row.element) + "/>";
        const std::string next = "//m:" + std::string(row.element);
        Records records;
        // Flag 1 is asked with the element itself as the next node, flag 0 at the end of the root.
        // The element is thus a candidate in its own place in the first case and a further sibling
        // in the second.
        complete(records, body, "/m:t", row.flag ? next.c_str() : "", row.flag);
        // The root takes several kinds of children, so the record is picked by name from the whole
        // list.
        const SchemaElementCompletion* record = records.named(row.element);
        ASSERT_TRUE(record);
        EXPECT_EQ(describedAttributes(*record), QString::fromLatin1(row.expected));
    }
}

TEST_F(SchemaCompletionsTest, RecordsNameTheDeclarationsSchemaDocumentAndXPath)
{
    Records records;
    complete(records, "<imports/>", "//m:imports", "", 0);
    // Fatal, because the loop below indexes `expected` by the position in the record list and
    // would run past its end if there were more records.
    ASSERT_EQ(records.names(), QStringLiteral("m:cham o:ext plain"));
    // The include and both imports each answer with their own file, not with the main schema. The
    // path is that of the declaration in that file, with a position such as [1] in two of them.
    const QStringList expected = {QStringLiteral("chameleon.xsd /xs:schema/xs:element"),
                                  QStringLiteral("other.xsd /xs:schema/xs:element[1]"),
                                  QStringLiteral("plain.xsd /xs:schema/xs:element[1]")};
    for (size_t i = 0; i < records.list.size(); ++i) {
        const QString url = utf8Text(records.list[i]->schemaDocumentURL);
        // Only the file name is compared, since the directory depends on where the test data lies.
        // That the URL is a local file is checked separately.
        EXPECT_EQ(QUrl(url).fileName() + QLatin1Char(' ') + utf8Text(records.list[i]->declarationXPath), expected[int(i)]);
        EXPECT_TRUE(QUrl(url).isLocalFile()) << url.toStdString();
    }
}

TEST_F(SchemaCompletionsTest, ACutListAnswersTheFullCountAndWritesOnlyTheCapacity)
{
    const Document document = readDocument("");
    // One slot more than the capacity of 2 passed below. The third must still be null afterwards,
    // which shows that nothing is written past the capacity.
    SchemaElementCompletion* records[3] = {};
    const int count = SchemaCompletions::elementCompletions(schema->get(), reinterpret_cast<xmlNodePtr>(document.get()),
                                                            nullptr, 0, records, 2);
    // The full number of document-level candidates, the same eight as in the last row of the table
    // of places, though only two are written. A caller can tell from a count above its capacity
    // that the list was cut.
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(records[0] && records[1]);
    EXPECT_EQ(records[2], nullptr);
    // Only the two written records exist; the other six of the count were never handed out.
    SchemaCompletions::freeElementCompletion(records[0]);
    SchemaCompletions::freeElementCompletion(records[1]);
}

TEST_F(SchemaCompletionsTest, ANextNodeOfAnotherParentOrMissingArgumentsGiveNothing)
{
    // The a element is a child of seq, so it cannot be the next node under choice. That query is
    // answered with 0 candidates, while a missing schema or parent gives -1, which keeps an empty
    // answer apart from an unusable call.
    const Document document = readDocument("<seq><a/></seq><choice/>");
    SchemaElementCompletion* records[4] = {};
    EXPECT_EQ(SchemaCompletions::elementCompletions(schema->get(), nodeAt(document.get(), "//m:choice"),
                                                    nodeAt(document.get(), "//m:a"), 0, records, 4),
              0);
    EXPECT_EQ(SchemaCompletions::elementCompletions(nullptr, nodeAt(document.get(), "//m:choice"), nullptr, 0, records, 4),
              -1);
    EXPECT_EQ(SchemaCompletions::elementCompletions(schema->get(), nullptr, nullptr, 0, records, 4), -1);
}

TEST_F(SchemaCompletionsTest, AttributeNamesOfGlobalElementsAndTypes)
{
    // `found` tells whether the declaration exists, not how many attributes it has: the type
    // Colour is found with an empty list, while Missing gives 0. The element t without a namespace
    // is not found either, because it is declared in urn:m. An attribute with a namespace is
    // listed as "name|uri", such as "global|urn:other".
    const struct {
        bool byType;
        const char* name;
        const char* namespaceURI;
        int includeOptional;
        int found;
        const char* expected;
    } cases[] = {
        {true, "Attributed", "urn:m", 1, 1, "colour size flag either global|urn:other"},
        {true, "Attributed", "urn:m", 0, 1, "colour"},
        {true, "Restricted", "urn:m", 1, 1, "needed"},
        {true, "Colour", "urn:m", 1, 1, ""},
        {true, "Missing", "urn:m", 1, 0, ""},
        {false, "t", "urn:m", 1, 1, ""},
        {false, "ext2", "urn:other", 1, 1, ""},
        {false, "t", nullptr, 1, 0, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        xmlChar* names[8] = {};
        // With -1 as the start value the loop below does not run if the call leaves the count
        // alone.
        int count = -1;
        const auto name = reinterpret_cast<const xmlChar*>(row.name);
        const auto uri = reinterpret_cast<const xmlChar*>(row.namespaceURI);
        const int found = row.byType
                              ? SchemaCompletions::attributesForType(schema->get(), name, uri, row.includeOptional, names, &count, 8)
                              : SchemaCompletions::attributesForElement(schema->get(), name, uri, row.includeOptional, names, &count, 8);
        EXPECT_EQ(found, row.found);
        QStringList listed;
        for (int i = 0; i < count; ++i) {
            listed.append(utf8Text(names[i]));
            // The caller owns the returned names, and they are released with libxml2's own
            // xmlFree().
            xmlFree(names[i]);
        }
        EXPECT_EQ(listed.join(QLatin1Char(' ')), QString::fromLatin1(row.expected));
    }
}

TEST_F(SchemaCompletionsTest, AttributeNamesAreCutAtTheCapacity)
{
    xmlChar* names[2] = {};
    int count = -1;
    // The type has five attributes and two fit. Unlike elementCompletions(), which answers the
    // full count, the count here is the number of names written, and the return value still only
    // says that the type was found.
    EXPECT_EQ(SchemaCompletions::attributesForType(schema->get(), BAD_CAST "Attributed", BAD_CAST "urn:m", 1, names, &count, 2), 1);
    // Fatal, so that the two names are freed only when both were written.
    ASSERT_EQ(count, 2);
    xmlFree(names[0]);
    xmlFree(names[1]);
}

}  // namespace

namespace {

// Global because the diagnostic handler is a plain function with no place for state of its own.
// The test clears it before each row.
QStringList g_loggedLines;

// Puts the level before the text, so the test checks both with one comparison.
void recordDiagnostic(int level, const QString& message)
{
    g_loggedLines.append(QString::number(level) + QLatin1Char(' ') + message);
}

// An empty string means that the self-test found no problem.
QString passingSelfTest()
{
    return {};
}

QString failingSelfTest()
{
    return QStringLiteral("the walk went wrong");
}

// Fails the test when it is called at all: the version has to be compared first, and the self-test
// must not run on layouts it was not written for.
QString unexpectedSelfTest()
{
    ADD_FAILURE() << "the self-test runs only on the mirrored version";
    return {};
}

TEST(SchemaCompletionsAvailability, AnotherVersionOrAFailedSelfTestSwitchesThemOffWithOneLogLine)
{
    // The rows cover a matching version with a passing self-test, a matching version with a
    // failing one, whose text becomes the problem, and another version, which is refused before
    // the self-test.
    const struct {
        int version;
        QString (*selfTest)();
        const char* expectedProblem;
    } cases[] = {
        {20914, passingSelfTest, ""},
        {20914, failingSelfTest, "the walk went wrong"},
        {20915, unexpectedSelfTest, "libxml2 20915 is loaded, the schema completion walk reads the layouts of 20914"},
    };
    platform::setDiagnosticHandler(recordDiagnostic);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.version);
        g_loggedLines.clear();
        const QString problem = SchemaCompletions::availabilityProblem(row.version, row.selfTest);
        EXPECT_EQ(problem, QString::fromLatin1(row.expectedProblem));
        // Success must log nothing, and a problem exactly one line at level 3 that carries the
        // same text as the return value.
        const QStringList expectedLines = problem.isEmpty()
                                              ? QStringList()
                                              : QStringList{QStringLiteral("3 schema completions are switched off: ") + problem};
        EXPECT_EQ(g_loggedLines, expectedLines);
    }
    // The handler is global to the process, so it is taken out again to keep later tests from
    // writing into g_loggedLines.
    platform::setDiagnosticHandler(nullptr);
}

TEST(SchemaCompletionsAvailability, TheSelfTestPassesOnThisLibxml2)
{
    // Runs the real self-test on the libxml2 loaded here. Comparing with an empty string, instead
    // of testing for emptiness, puts the problem text into the failure message.
    EXPECT_EQ(platform::libxml::SchemaCompletionSelfTest::run(), QString());
}

}  // namespace
