// The four-argument entity loader: the base URL each load gets, public IDs, inputs made
// from texts, and a loader that throws.
#include "EventRecorder.h"

#include "platform/libxml/EntityLoader.h"
#include "platform/libxml/ParserContext.h"

#include <gtest/gtest.h>

#include <libxml/parserInternals.h>

#include <stdexcept>

namespace {

using LibxmlTest::EventRecorder;
using platform::libxml::EntityLoader;
using platform::libxml::ParserContext;

// One recorded call of the loader. A null argument is kept as "(null)", so a load without a base
// or public ID can be told from one with an empty string.
struct Load {
    QString url, base, publicID;
};
// Global because the loader is a plain function with no user data argument. Loads stand in the
// order they were asked for.
std::vector<Load> g_loads;
QHash<QString, QString> g_texts;  // absolute URL -> text

QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QStringLiteral("(null)");
}

// Records the call before looking up the text, so a load that finds nothing still counts. An
// absolute URL that is not in g_texts gives nullptr.
xmlParserInputPtr recordingLoader(const char* url, const char* base, const char* publicID, xmlParserCtxtPtr context)
{
    g_loads.push_back({text(url), text(base), text(publicID)});
    const QString absolute = QString::fromUtf8(url);
    if (!g_texts.contains(absolute))
        return nullptr;
    return EntityLoader::newInput(context, g_texts.value(absolute), absolute);
}

xmlParserInputPtr throwingLoader(const char*, const char*, const char*, xmlParserCtxtPtr)
{
    throw std::runtime_error("loader failed");
}

class EntityLoaderTest : public ::testing::Test {
protected:
    // The globals outlive a test, so both are emptied before each one; otherwise the checks on the
    // size and indexes of g_loads would see the loads of earlier tests.
    void SetUp() override
    {
        g_loads.clear();
        g_texts.clear();
        EntityLoader::install(recordingLoader);
    }
    // Also takes away a loader that the test body installed itself, as the throwing one below.
    void TearDown() override { EntityLoader::install(nullptr); }
};

TEST_F(EntityLoaderTest, EachLoadIsRelativeToTheInputThatAsksForIt)
{
    // A DTD pulls in a parameter entity, which pulls in another one relative to itself.
    g_texts.insert(QStringLiteral("file:///base/sub/ext.ent"),
                   QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                  "<!ENTITY % inner PUBLIC \"-//Q//Inner\" \"deeper.ent\">%inner;<!ELEMENT é ANY>"));
    g_texts.insert(QStringLiteral("file:///base/sub/deeper.ent"), QStringLiteral("<!ELEMENT deep ANY>"));
    EventRecorder recorder;
    // Built by hand instead of through EventRecorder::parseDTD(), because the document URL has to
    // be set between creating the context and parsing, and that method sets none.
    recorder.owned = ParserContext::createDTDParser(EventRecorder::table(), &recorder);
    // Needed before parsing starts: the callbacks read their positions through this pointer.
    recorder.context = recorder.owned.get();
    recorder.context->setDocumentURL(QStringLiteral("file:///base/main.dtd"));
    recorder.context->setText(QStringLiteral("<!ENTITY % ext PUBLIC \"-//Q//Ext\" \"sub/ext.ent\">%ext;<!ELEMENT top ANY>"));
    xmlDtdPtr dtd = recorder.context->parseDTD();
    ASSERT_TRUE(dtd) << recorder.lines.join(u'\n').toStdString();
    xmlFreeDtd(dtd);

    ASSERT_EQ(g_loads.size(), 2u);
    EXPECT_EQ(g_loads[0].url, QStringLiteral("file:///base/sub/ext.ent"));
    EXPECT_EQ(g_loads[0].base, QStringLiteral("file:///base/main.dtd"));
    EXPECT_EQ(g_loads[0].publicID, QStringLiteral("-//Q//Ext"));
    EXPECT_EQ(g_loads[1].url, QStringLiteral("file:///base/sub/deeper.ent"));
    EXPECT_EQ(g_loads[1].base, QStringLiteral("file:///base/sub/ext.ent"));
    EXPECT_EQ(g_loads[1].publicID, QStringLiteral("-//Q//Inner"));
    // The loaded texts were read: their declarations arrived, the non-ASCII name intact.
    EXPECT_FALSE(recorder.lines.filter(QStringLiteral("element deep {-}")).isEmpty());
    // The entity's text declares ISO-8859-1 although it is handed over as a QString. An intact é
    // shows that this declaration does not garble the name.
    EXPECT_FALSE(recorder.lines.filter(QStringLiteral("element é {-}")).isEmpty()) << recorder.lines.join(u'\n').toStdString();
    EXPECT_TRUE(recorder.lines.filter(QStringLiteral("error")).isEmpty()) << recorder.lines.join(u'\n').toStdString();
}

TEST_F(EntityLoaderTest, BaseFallsBackToDocumentURLThenDocument)
{
    // The null user data is fine only because nothing is parsed here: the recorder's callbacks
    // would dereference it.
    auto context = ParserContext::createPushParser(EventRecorder::table(), nullptr);
    xmlParserCtxtPtr ctxt = context->context();
    EXPECT_EQ(EntityLoader::baseURL(ctxt), QByteArray());
    context->setDocumentURL(QStringLiteral("file:///docs/a.xml"));
    EXPECT_EQ(EntityLoader::baseURL(ctxt), QByteArray("file:///docs/a.xml"));

    // A bare libxml2 context, with no ParserContext around it and no input, leaves the document's
    // own URL as the one source of a base.
    xmlParserCtxtPtr plain = xmlNewParserCtxt();
    plain->myDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    // Must be a copy from libxml2's allocator, since xmlFreeDoc releases the URL together with the
    // document.
    plain->myDoc->URL = xmlStrdup(reinterpret_cast<const xmlChar*>("http://example.org/d.xml"));
    EXPECT_EQ(EntityLoader::baseURL(plain), QByteArray("http://example.org/d.xml"));
    // Through libxml2's own entry point: no base of the input, the document's URL.
    xmlParserInputPtr input = xmlLoadExternalEntity("rel.dtd", "-//P", plain);
    // g_texts is empty in this test, so the loader returns no input, but it has recorded the
    // arguments that are checked next.
    EXPECT_EQ(input, nullptr);
    ASSERT_EQ(g_loads.size(), 1u);
    EXPECT_EQ(g_loads[0].base, QStringLiteral("http://example.org/d.xml"));
    EXPECT_EQ(g_loads[0].publicID, QStringLiteral("-//P"));
    xmlFreeDoc(plain->myDoc);
    // xmlFreeParserCtxt does not free myDoc, which is why the document is released separately and
    // the pointer cleared first.
    plain->myDoc = nullptr;
    xmlFreeParserCtxt(plain);
}

TEST_F(EntityLoaderTest, InputsFromTextsCarryTheirAbsoluteURL)
{
    auto context = ParserContext::createReader();
    xmlParserInputPtr input = EntityLoader::newInput(context->context(), QStringLiteral("<!ELEMENT x ANY>"),
                                                     QStringLiteral("file:///d/x.dtd"));
    ASSERT_TRUE(input);
    EXPECT_EQ(EntityLoader::absoluteURL(input), QStringLiteral("file:///d/x.dtd"));
    EntityLoader::setAbsoluteURL(input, QStringLiteral("file:///d/y.dtd"));
    EXPECT_EQ(EntityLoader::absoluteURL(input), QStringLiteral("file:///d/y.dtd"));
    // The input was never pushed onto the context's input stack, so the test has to free it.
    xmlFreeInputStream(input);
}

TEST_F(EntityLoaderTest, LoaderThatThrowsStopsTheParse)
{
    // Takes the place of the recording loader that SetUp() installed, for this test alone.
    EntityLoader::install(throwingLoader);
    EventRecorder recorder;
    recorder.owned = ParserContext::createDTDParser(EventRecorder::table(), &recorder);
    recorder.context = recorder.owned.get();
    recorder.context->setText(QStringLiteral("<!ENTITY % ext SYSTEM \"x.ent\">%ext;<!ELEMENT after ANY>"));
    // The exception must not leave this call: it is expected to be held in the context, where the
    // checks below read it. Were it to escape, the test would end here.
    xmlDtdPtr dtd = recorder.context->parseDTD();
    // Works for a null result too, so it does not matter whether the stopped parse still returned
    // a DTD.
    xmlFreeDtd(dtd);
    ASSERT_TRUE(recorder.context->exception());
    EXPECT_EQ(recorder.context->exceptionDescription(), QStringLiteral("loader failed"));
    // The declaration behind the failed reference must not arrive, which shows that the parse
    // ended at the exception and did not just skip the entity.
    EXPECT_TRUE(recorder.lines.filter(QStringLiteral("element after")).isEmpty()) << recorder.lines.join(u'\n').toStdString();
}

}  // namespace
