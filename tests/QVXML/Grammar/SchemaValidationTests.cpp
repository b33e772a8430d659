// Validation against W3C XML Schemas: DocBook 5 through the catalog and a master schema of two
// namespaces (the same problems on the same lines as xmllint --schema), the record lines of
// schemas that fail to compile or warn, texts declared in other encodings, derived schemas, a remote schema not
// downloaded yet, two threads on one specification.
#include "GrammarTestSupport.h"

#include "common/TestEnvironment.h"
#include "common/TestHTTPServer.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/Grammar/QVXMLSpecificationW3XMLSchema.h"
#include "platform/libxml/ValidationStop.h"

#include <gtest/gtest.h>

#include <libxml/xmlschemas.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using GrammarTest::fixture;
using GrammarTest::fixtureURL;
using GrammarTest::lineMessages;
using GrammarTest::parsedDocument;
using GrammarTest::problemsOf;
using Specification = QVXMLSpecificationW3XMLSchema;

// The local file to which the catalog must lead the DocBook 5 fixtures, and also the schema handed
// to xmllint for comparison.
const QString DocBookXSD = QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd");

// The default body is valid against simple.xsd; leaving out the title makes exactly one problem.
// The declaration is a separate argument because an XML declaration must be the very first thing
// in a text. Both placeholders are filled in a single call, so a percent sign in the location is
// not taken for one.
QString noNamespaceDocument(const QString& location, const QString& body = QStringLiteral("<title/><item/>"),
                            const QString& declaration = QString())
{
    return declaration + QStringLiteral("<list xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                        "xsi:noNamespaceSchemaLocation='%1'>%2</list>")
                             .arg(location, body);
}

class SchemaValidation : public ::testing::Test {
protected:
    void SetUp() override { GrammarTest::setUpXMLLibrary(); }

    // The DocBook 5 specification, made through the factory once per test process (compiling
    // the schema takes a while) and kept for every test.
    static std::shared_ptr<QVXMLSpecification> docBook5()
    {
        static std::shared_ptr<QVXMLSpecification> shared;
        // A failed attempt leaves the pointer null, so the next test that asks tries again.
        if (!shared) {
            const auto document = GrammarTest::parsedFile(fixture(QStringLiteral("docbook5-valid.xml")));
            shared = document ? QVXMLSpecification::XMLSpecificationForDocument(*document) : nullptr;
        }
        return shared;
    }

    // Builds the specification directly and not through the factory, so each call gives a new one
    // that has not compiled its schema. The tests about what a compilation reports depend on that.
    static std::shared_ptr<Specification> specificationFor(const QString& text, const platform::URL& url)
    {
        const auto document = parsedDocument(text, url);
        return std::make_shared<Specification>(document.get());
    }
};

TEST_F(SchemaValidation, DocBook5ThroughTheCatalogGivesXmllintsProblems)
{
    const auto specification = std::dynamic_pointer_cast<Specification>(docBook5());
    ASSERT_NE(specification, nullptr);
    // The catalog has turned the document's namespace into a file on this machine.
    EXPECT_EQ(specification->schemaURL(), platform::URL::fileURLWithPath(DocBookXSD));
    for (const char* name : {"docbook5-valid.xml", "docbook5-invalid.xml"}) {
        SCOPED_TRACE(name);
        const QString path = fixture(QString::fromLatin1(name));
        const auto document = GrammarTest::parsedFile(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->XMLSpecification(), specification) << "shared through the class-wide cache";
        platform::Error error;
        const bool valid = specification->isValidDocumentError(*document, &error);
        // The expected lines come from running xmllint on the same file and are not written into
        // the test. An empty list means the file is valid, so one loop serves both the valid and
        // the invalid fixture.
        const QStringList expected = GrammarTest::xmllintLineMessages({QStringLiteral("--schema"), DocBookXSD}, path);
        EXPECT_EQ(valid, expected.isEmpty());
        EXPECT_EQ(GrammarTest::differencesFromXmllint(lineMessages(error), expected), QString());
        // The comparison covers only lines and messages, so the kind and the file are checked
        // separately. For the valid fixture the list is empty and the loop does nothing.
        for (const GrammarTest::Problem& problem : problemsOf(error)) {
            EXPECT_EQ(problem.kind, QStringLiteral("Validation Error"));
            EXPECT_EQ(problem.file, platform::URL::fileURLWithPath(path).absoluteString());
        }
    }
}

// The cold path that reads a file's bytes as they are finds the same problems on the same lines.
TEST_F(SchemaValidation, FileBytesGiveTheSameProblemsAsTheText)
{
    const auto specification = std::dynamic_pointer_cast<Specification>(docBook5());
    ASSERT_NE(specification, nullptr);
    for (const char* name : {"docbook5-valid.xml", "docbook5-invalid.xml"}) {
        SCOPED_TRACE(name);
        const QString path = fixture(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString url = platform::URL::fileURLWithPath(path).absoluteString();
        platform::Error fromBytes;
        platform::Error fromText;
        // One call gets the bytes as read from disk, the other the decoded string with the same
        // URL. The answers and the line messages must agree, so that a caller may use either.
        const bool valid = specification->isValidXMLUTF8DataDocumentURLError(bytes, url, &fromBytes);
        EXPECT_EQ(valid, specification->isValidXMLStringDocumentURLError(QString::fromUtf8(bytes), url, &fromText));
        EXPECT_EQ(lineMessages(fromBytes), lineMessages(fromText));
        // Ties the answer to the record: valid exactly when there are no messages.
        EXPECT_EQ(valid, lineMessages(fromBytes).isEmpty());
    }
}

TEST_F(SchemaValidation, TwoNamespacesValidateThroughTheMasterSchema)
{
    // Removed with its content at the end of the test, so it has to outlive the xmllint runs in
    // the loop.
    QTemporaryDir folder;
    const QString master = folder.filePath(QStringLiteral("master.xsd"));
    QFile file(master);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // xmllint needs a file on disk, as the specification's own master schema exists only in
    // memory. This one has the same two imports, with absolute URLs because the temporary folder
    // is not where the fixtures are.
    file.write(QStringLiteral("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                              "<xs:import namespace='urn:quorvel:test:a' schemaLocation='%1'/>"
                              "<xs:import namespace='urn:quorvel:test:b' schemaLocation='%2'/></xs:schema>")
                   .arg(fixtureURL(QStringLiteral("two-namespaces/a.xsd")).absoluteString(),
                        fixtureURL(QStringLiteral("two-namespaces/b.xsd")).absoluteString())
                   .toUtf8());
    // Closing writes out buffered data, so that xmllint reads the complete file.
    file.close();

    for (const char* name : {"two-namespaces/valid.xml", "two-namespaces/invalid.xml"}) {
        SCOPED_TRACE(name);
        const QString path = fixture(QString::fromLatin1(name));
        const auto document = GrammarTest::parsedFile(path);
        const auto specification = std::dynamic_pointer_cast<Specification>(document->XMLSpecification());
        ASSERT_NE(specification, nullptr);
        // Makes sure the comparison really goes through a master schema and not through one of the
        // two schemas alone.
        EXPECT_TRUE(specification->schemaURL().absoluteString().endsWith(QStringLiteral("/QuorvelMasterSchema.xsd")));
        platform::Error error;
        const bool valid = specification->isValidDocumentError(*document, &error);
        const QStringList expected = GrammarTest::xmllintLineMessages({QStringLiteral("--schema"), master}, path);
        EXPECT_EQ(valid, expected.isEmpty());
        EXPECT_EQ(GrammarTest::differencesFromXmllint(lineMessages(error), expected), QString());
    }
}

TEST_F(SchemaValidation, RecordLinesWhenThereIsNoSchemaToCompile)
{
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    platform::Error error;
    EXPECT_FALSE(specificationFor(QStringLiteral("<list/>"), url)->isValidXMLStringDocumentURLError(
        QStringLiteral("<list/>"), url.absoluteString(), &error));
    // The whole description is compared: the kind, the last part of the document's URL, the
    // message and a line break.
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Error doc.xml: No XML or URL provided for schema!\n"));

    // A main text that is not XML: libxml2's reasons, then ours.
    Specification unreadable({{QStringLiteral("main.xsd"), QStringLiteral("<xs:schema")}}, QStringLiteral("main.xsd"),
                             nullptr);
    platform::Error unreadableError;
    EXPECT_FALSE(unreadable.isValidXMLStringDocumentURLError(QStringLiteral("<list/>"), url.absoluteString(),
                                                             &unreadableError));
    const std::vector<GrammarTest::Problem> problems = problemsOf(unreadableError);
    // How many problems libxml2 finds in the broken text is left open; only the first and the last
    // are looked at.
    ASSERT_GE(problems.size(), 2u);
    EXPECT_EQ(problems.front().kind, QStringLiteral("Schema Validation Error"));
    EXPECT_EQ(problems.back().kind, QStringLiteral("Error"));
    EXPECT_EQ(problems.back().message, QStringLiteral("Could not parse schema XML"));
}

TEST_F(SchemaValidation, ASchemaThatDoesNotCompileReportsAtEveryValidation)
{
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    // One specification serves both rounds. A failed compilation must not be remembered as done,
    // or the second round would have nothing to report.
    const auto specification = specificationFor(noNamespaceDocument(QStringLiteral("broken.xsd")), url);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        platform::Error error;
        EXPECT_FALSE(specification->isValidXMLStringDocumentURLError(noNamespaceDocument(QStringLiteral("broken.xsd")),
                                                                     url.absoluteString(), &error));
        const std::vector<GrammarTest::Problem> problems = problemsOf(error);
        ASSERT_EQ(problems.size(), 1u) << error.localizedDescription().toStdString();
        EXPECT_EQ(problems.front().kind, QStringLiteral("Schema Validation Error"));
        // Line and file point into the schema, where the mistake is, and not into the instance
        // that was validated.
        EXPECT_EQ(problems.front().line, 3);
        EXPECT_TRUE(problems.front().file.endsWith(QStringLiteral("/broken.xsd")));
    }
}

TEST_F(SchemaValidation, WarningsOfTheCompilationAreReportedOnce)
{
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    const QString text = QStringLiteral("<list xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                        "xsi:noNamespaceSchemaLocation='import-missing.xsd'>x</list>");
    const auto specification = specificationFor(text, url);
    platform::Error first;
    // Warnings do not change the answer: the document is valid although the record is not empty.
    EXPECT_TRUE(specification->isValidXMLStringDocumentURLError(text, url.absoluteString(), &first));
    QStringList kinds;
    for (const GrammarTest::Problem& problem : problemsOf(first))
        kinds.append(problem.kind);
    EXPECT_TRUE(kinds.contains(QStringLiteral("Schema Validation Warning"))) << kinds.join(u',').toStdString();
    EXPECT_FALSE(kinds.contains(QStringLiteral("Schema Validation Error")));

    platform::Error second;
    // The second validation reuses the compiled schema. The warnings came from compiling it, so
    // this record stays empty.
    EXPECT_TRUE(specification->isValidXMLStringDocumentURLError(text, url.absoluteString(), &second));
    EXPECT_TRUE(second.isNull()) << "compiled once";
}

TEST_F(SchemaValidation, AProblemInsideTheMasterSchemaHasNoPlace)
{
    // The namespace m has a location but no element uses it. The failed import is therefore
    // reported while the document itself remains valid.
    const QString text = QStringLiteral("<a:doc xmlns:a='urn:quorvel:test:a' xmlns:m='urn:quorvel:test:missing' "
                                        "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                        "xsi:schemaLocation='urn:quorvel:test:a a.xsd urn:quorvel:test:missing missing.xsd'>"
                                        "<a:title/></a:doc>");
    const platform::URL url = fixtureURL(QStringLiteral("two-namespaces/doc.xml"));
    const auto specification = specificationFor(text, url);
    platform::Error error;
    EXPECT_TRUE(specification->isValidXMLStringDocumentURLError(text, url.absoluteString(), &error));
    bool sawImportProblem = false;
    for (const GrammarTest::Problem& problem : problemsOf(error)) {
        // Other problems may be in the record, so libxml2's own wording picks out the one for the
        // import.
        if (!problem.message.contains(QStringLiteral("Skipping the import")))
            continue;
        sawImportProblem = true;
        // The import stands in the generated master text, which is not a file the user can open,
        // so the problem carries neither a line nor a file.
        EXPECT_EQ(problem.line, 0);
        EXPECT_TRUE(problem.file.isEmpty()) << problem.file.toStdString();
    }
    // Without this check the loop would pass even if no such problem had been reported.
    EXPECT_TRUE(sawImportProblem) << error.localizedDescription().toStdString();
}

TEST_F(SchemaValidation, InstancesWithoutURLOrNotWellFormed)
{
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    const auto specification = specificationFor(noNamespaceDocument(QStringLiteral("simple.xsd")), url);
    platform::Error error;
    // The list lacks its title, which gives a problem to look at. With a null URL the problem
    // still needs a file, and it gets the name noname.xml.
    EXPECT_FALSE(specification->isValidXMLStringDocumentURLError(QStringLiteral("<list><item/></list>"), QString(), &error));
    ASSERT_FALSE(problemsOf(error).empty());
    EXPECT_TRUE(problemsOf(error).front().file.endsWith(QStringLiteral("/noname.xml")));

    platform::Error untouched;
    // Text that is not well-formed is not valid either, yet the error stays null so that the same
    // mistake is not reported twice.
    EXPECT_FALSE(specification->isValidXMLStringDocumentURLError(QStringLiteral("<list><title>"), url.absoluteString(),
                                                                 &untouched));
    EXPECT_TRUE(untouched.isNull()) << "the markup parse reports well-formedness";
}

TEST_F(SchemaValidation, TextsDeclaredInOtherEncodingsValidate)
{
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    const auto specification = specificationFor(noNamespaceDocument(QStringLiteral("simple.xsd")), url);
    for (const char* encoding : {"ISO-8859-1", "UTF-16", "UTF-8"}) {
        SCOPED_TRACE(encoding);
        // The text is already decoded, so its declared encoding must not be applied again. The
        // letter é is two bytes in UTF-8; a parser that believed ISO-8859-1 would read two
        // characters. It occurs in an attribute and in element content.
        const QString text = noNamespaceDocument(QStringLiteral("simple.xsd"), QStringLiteral("<title>é</title><item/>"),
                                                 QStringLiteral("<?xml version='1.0' encoding='%1'?>\n")
                                                     .arg(QLatin1String(encoding)))
                                 .replace(QStringLiteral("<list "), QStringLiteral("<list kind='café' "));
        platform::Error error;
        EXPECT_TRUE(specification->isValidXMLStringDocumentURLError(text, url.absoluteString(), &error));
        EXPECT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    }
}

TEST_F(SchemaValidation, ADerivedSpecificationIsValidWithoutAskingAndItsSchemaFitsTheText)
{
    // The text names no schema location, so the specification its document gets is derived from
    // the text itself.
    const QString text = QStringLiteral("<notes xmlns='urn:quorvel:test:notes' a='1'><note>x</note>text</notes>");
    const auto document = parsedDocument(text, fixtureURL(QStringLiteral("notes.xml")));
    const auto specification = std::dynamic_pointer_cast<Specification>(document->XMLSpecification());
    ASSERT_NE(specification, nullptr);
    ASSERT_TRUE(specification->isDerivedFromSourceDocument());
    platform::Error error;
    // The text is not even well-formed and has no URL, yet the answer is true with no error: a
    // derived specification answers without looking at the text.
    EXPECT_TRUE(specification->isValidXMLStringDocumentURLError(QStringLiteral("<not well-formed"), QString(), &error));
    EXPECT_TRUE(error.isNull());

    // The derived schema compiles from its lent texts and the document validates against it.
    const auto lock = specification->lock();
    platform::Error compileError;
    // The schema is used under the specification's lock until the end of the test. It is not freed
    // here, unlike the validation context and the instance, which the test creates itself.
    xmlSchemaPtr schema = specification->xmlSchemaWithError(&compileError);
    specification->resetSchemaErrorHandlers();
    ASSERT_NE(schema, nullptr) << compileError.localizedDescription().toStdString();
    const QByteArray bytes = text.toUtf8();
    xmlDocPtr instance = xmlReadMemory(bytes.constData(), int(bytes.size()), "notes.xml", nullptr, 0);
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(schema);
    // libxml2 returns 0 for a valid document, a positive code for an invalid one and -1 for an
    // internal failure.
    EXPECT_EQ(xmlSchemaValidateDoc(validation, instance), 0);
    xmlSchemaFreeValidCtxt(validation);
    xmlFreeDoc(instance);
}

TEST_F(SchemaValidation, ARemoteSchemaNotDownloadedYetShowsLibxmlsLoadFailureWithoutCredentials)
{
    QuorvelTest::TestHTTPServer server;
    QFile schema(fixture(QStringLiteral("simple.xsd")));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    server.setAnswer("/remote.xsd", QuorvelTest::HTTPAnswer::text(schema.readAll()));
    // Puts a user name and a password into the location, so that the test can see whether they
    // turn up in the error description.
    const QString location = server.url(QStringLiteral("/remote.xsd")).replace(QStringLiteral("http://"),
                                                                               QStringLiteral("http://reader:secret@"));
    const QString text = noNamespaceDocument(location);
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    const auto document = parsedDocument(text, url);
    // Getting the specification does not wait for the schema, so the validation that follows fails
    // because the text is not there yet.
    const auto first = QVXMLSpecification::XMLSpecificationForDocument(*document);
    platform::Error error;
    EXPECT_FALSE(first->isValidDocumentError(*document, &error));
    const QString description = error.localizedDescription();
    EXPECT_FALSE(description.contains(QStringLiteral("secret"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("Schema Validation"))) << description.toStdString();

    // Once the download is in, the class-wide cache has dropped the specification and a new
    // one validates.
    EXPECT_TRUE(QuorvelTest::processEventsUntil([&] {
        // The download finishes through the event loop, so events must be processed while waiting;
        // a plain sleep would not let it arrive.
        return !QVSURLCache::sharedURLCache()->cachedObjectForURL(platform::URL::URLWithString(location)).isNull();
    }));
    // The condition is never true, so this just processes events for 50 milliseconds, leaving time
    // for what follows the download.
    QuorvelTest::processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    const auto second = QVXMLSpecification::XMLSpecificationForDocument(*document);
    // The first specification is still held here, so a new one cannot have the same address by
    // chance.
    EXPECT_NE(second, first);
    platform::Error secondError;
    EXPECT_TRUE(second->isValidDocumentError(*document, &secondError)) << secondError.localizedDescription().toStdString();
}

TEST_F(SchemaValidation, TwoThreadsValidateWithOneSpecification)
{
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    const auto specification = specificationFor(noNamespaceDocument(QStringLiteral("simple.xsd")), url);
    // Each slot starts with the opposite of its expected answer, so a thread that never wrote
    // would fail the test.
    bool valid[2] = {false, true};
    platform::Error errors[2];
    // The first text is valid. The second lacks the title and gives one problem.
    const QString texts[2] = {noNamespaceDocument(QStringLiteral("simple.xsd")),
                              noNamespaceDocument(QStringLiteral("simple.xsd"), QStringLiteral("<item/>"))};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop goes on changing it. Everything else is
        // captured by reference and lives until the joins.
        threads[i] = std::thread([&, i] {
            for (int round = 0; round < 5; ++round) {
                // Each round has a new record and only the last one is kept. The invalid text is
                // validated 5 times, but its record must hold 1 problem, not 5 and none from the
                // other thread.
                platform::Error error;
                valid[i] = specification->isValidXMLStringDocumentURLError(texts[i], url.absoluteString(), &error);
                errors[i] = error;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(valid[0]);
    EXPECT_TRUE(errors[0].isNull()) << errors[0].localizedDescription().toStdString();
    EXPECT_FALSE(valid[1]);
    EXPECT_EQ(problemsOf(errors[1]).size(), 1u) << "each validation reports into its own record";
}

// A newer edit on the window's thread makes the markup thread's validation stale: the read of
// the instance ends at the next element, and no problem of the stale text is reported.
TEST_F(SchemaValidation, StopAskedFromAnotherThreadEndsTheValidation)
{
    const platform::URL url = fixtureURL(QStringLiteral("doc.xml"));
    const auto specification = specificationFor(noNamespaceDocument(QStringLiteral("simple.xsd")), url);
    // Many items, and a problem at the very end (an element the schema does not know).
    QString body = QStringLiteral("<title/>");
    // Makes the text long enough to tell an early end from a full read: the stray element comes
    // after 5000 items and is found only by reading to the end.
    for (int i = 0; i < 5000; ++i)
        body += QStringLiteral("<item>x</item>");
    const QString text = noNamespaceDocument(QStringLiteral("simple.xsd"), body + QStringLiteral("<stray/>"));

    {
        platform::Error error;
        // The control run. It shows that the stray element is reported when nobody stops the
        // validation, so an empty record further down means something. It also compiles the schema
        // beforehand.
        EXPECT_FALSE(specification->isValidXMLStringDocumentURLError(text, url.absoluteString(), &error));
        EXPECT_EQ(problemsOf(error).size(), 1u) << "without a stop the whole text is validated";
    }

    std::mutex lock;
    std::condition_variable changed;
    // Both flags are guarded by the mutex and waited for through the condition variable. The stale
    // flag is atomic because the callback reads it outside the mutex.
    bool asked = false, edited = false;
    std::atomic<bool> stale{false};
    std::atomic<int> questions{0};
    // Starts as true so that the false expected below must come from the validation.
    bool valid = true;
    platform::Error error;
    std::thread markup([&] {
        // The validation call is not handed this object; it takes effect by being alive on the
        // same thread during the call.
        const platform::libxml::ValidationStop stop([&] {
            // The counter gives its old value, so only the first question blocks. Later ones just
            // read the flag.
            if (questions++ == 0) {
                // The first question waits until the other thread has edited.
                std::unique_lock<std::mutex> guard(lock);
                asked = true;
                changed.notify_all();
                // Waiting releases the mutex, which lets the other thread record its edit. The
                // condition also covers an edit made before the wait began, in which case the
                // thread does not block.
                changed.wait(guard, [&] { return edited; });
            }
            return stale.load();
        });
        valid = specification->isValidXMLStringDocumentURLError(text, url.absoluteString(), &error);
    });
    {
        // A validation that never asks ends by itself (and fails below) rather than hanging.
        std::unique_lock<std::mutex> guard(lock);
        // If the time runs out, the edit is recorded all the same, so a first question that comes
        // late finds it done and does not wait for ever.
        changed.wait_for(guard, std::chrono::seconds(30), [&] { return asked; });
        // Set before the waiting thread can go on, so even the first question is answered with
        // true.
        stale = true;
        edited = true;
        changed.notify_all();
    }
    // The answer and the record are written by the other thread, so they may be read only after
    // the join.
    markup.join();
    EXPECT_FALSE(valid);
    EXPECT_TRUE(problemsOf(error).empty()) << "a stale validation reports nothing";
    // The text has more than 5000 elements, so a count of at most 3 shows that the read did not go
    // on to the end.
    EXPECT_LE(questions.load(), 3) << "the read ended at the first element after the edit";
}

}  // namespace
