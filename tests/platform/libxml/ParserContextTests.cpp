// ParserContext beyond positions: exceptions never cross libxml2, errors reach the table,
// stopping, the declared encoding, the caller's data, DTD, HTML and reader contexts.
#include "Annotated.h"
#include "EventRecorder.h"

#include "platform/libxml/ParserContext.h"
#include "platform/libxml/Library.h"
#include "platform/libxml/TreeBuilder.h"
#include "platform/libxml/XMLDeclaration.h"

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/globals.h>

#include <stdexcept>

namespace {

using LibxmlTest::EventRecorder;
using platform::libxml::CallbackTable;
using platform::libxml::ParserContext;
using platform::libxml::TreeBuilder;
using platform::libxml::XMLDeclaration;

// The recorder writes a line before calling onEvent, so the line that throws is still recorded and
// must be the last one. Each text has more markup after that point, which would add lines if the
// parse went on.
TEST(ParserContext, CallbackThatThrowsStopsTheParseAndKeepsTheException)
{
    // The entity holds two elements, so a parse that merely left b but finished the expansion
    // would still report c.
    const QString doctype = QStringLiteral("<!DOCTYPE r [<!ENTITY e \"<b/><c/>\">]>");
    struct Case {
        const char* name;
        QString text;
        QString throwAt;  // the line whose callback throws: nothing comes after it
    };
    // The trailing space in throwAt ends the name, so a start tag is matched by its full name.
    const Case cases[] = {
        {"start tag", QStringLiteral("<r><a/><b/></r>"), QStringLiteral("<a ")},
        {"inside an expansion", doctype + QStringLiteral("<r>&e;<d/></r>"), QStringLiteral("<b ")},
        {"expansion begin", doctype + QStringLiteral("<r>&e;<d/></r>"), QStringLiteral("begin ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRecorder recorder;
        recorder.onEvent = [&](const QString& line) {
            if (line.startsWith(c.throwAt))
                throw std::runtime_error("callback failed");
        };
        const QStringList lines = recorder.parse(c.text);
        EXPECT_TRUE(lines.last().startsWith(c.throwAt)) << lines.join(u'\n').toStdString();
        ParserContext& context = *recorder.context;
        EXPECT_TRUE(context.isStopped());
        ASSERT_TRUE(context.exception());
        EXPECT_EQ(context.exceptionDescription(), QStringLiteral("callback failed"));
        // Rethrowing shows that the stored exception keeps its original type, not just its
        // message.
        EXPECT_THROW(std::rethrow_exception(context.exception()), std::runtime_error);
    }
}

TEST(ParserContext, MalformedDocumentReportsErrorsAndKeepsTheLastPosition)
{
    // Saved before the parse because the handler is per thread: one left behind would receive the
    // errors of later parses on this thread.
    const xmlStructuredErrorFunc handlerBefore = xmlStructuredError;
    EventRecorder recorder;
    const QStringList lines = recorder.parse(QStringLiteral("<r><a>text</b></r>"));
    // value(0) answers an empty string when no error was recorded, so the comparison fails instead
    // of reading past the list.
    EXPECT_EQ(lines.filter(QStringLiteral("error ")).value(0), QStringLiteral("error %1").arg(XML_ERR_TAG_NAME_MISMATCH));
    // The position is just after the mismatched end tag: 3 for the r tag, 3 for the a tag, 4 for
    // text and 4 for the b end tag make 14.
    EXPECT_FALSE(lines.contains(QStringLiteral("</b")));
    // libxml2 empties its input when it stops; the position stays where reading ended.
    EXPECT_EQ(recorder.context->characterConsumed(), 14);
    EXPECT_EQ(xmlStructuredError, handlerBefore) << "the per-thread handler is restored";
}

// Stops through libxml2's own xmlStopParser instead of an exception, so the context has to notice
// a stop it did not start.
TEST(ParserContext, VersionCheckStopKeepsLastPositionAndEndsEvents)
{
    EventRecorder recorder;
    recorder.onEvent = [&](const QString& line) {
        if (line.startsWith(u"<a "))
            xmlStopParser(recorder.context->context());
    };
    const QStringList lines = recorder.parse(QStringLiteral("<r>ab<a/>cd<b/></r>"));
    EXPECT_TRUE(lines.last().startsWith(u"<a ")) << lines.join(u'\n').toStdString();
    // A start event comes once the name is read and before the tag is closed: 3 for the r tag, 2
    // for ab and 2 for the opening bracket and the a make 7.
    EXPECT_EQ(recorder.context->characterConsumed(), 7);
}

// Tree-building callbacks: libxml2's SAX2 functions, which take the libxml2 context as their
// user data (a null user data gives them that).
CallbackTable treeTable()
{
    // Assigns the plain element callbacks only. The HTML test uses the table like this, while the
    // XML encoding test adds the namespace-aware pair to its copy.
    CallbackTable t;
    // libxml2 looks at the namespace-aware element callbacks only when this field holds the SAX2
    // magic number.
    t.initialized = XML_SAX2_MAGIC;
    t.internalSubset = xmlSAX2InternalSubset;
    t.getEntity = xmlSAX2GetEntity;
    t.entityDecl = xmlSAX2EntityDecl;
    t.startDocument = xmlSAX2StartDocument;
    t.endDocument = xmlSAX2EndDocument;
    t.startElement = TreeBuilder::startElement;
    t.endElement = TreeBuilder::endElement;
    t.characters = xmlSAX2Characters;
    t.reference = xmlSAX2Reference;
    return t;
}

// Serializes in the document's own encoding and copies the bytes before libxml2's buffer is freed.
// The document stays with the caller.
QByteArray dump(xmlDocPtr document)
{
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &buffer, &size);
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return bytes;
}

TEST(ParserContext, DeclaredEncodingIsKeptAndTheUTF8TextReadAsIs)
{
    // If the declared encoding were applied to the UTF-8 form, the two bytes of é would be read as
    // two Latin-1 characters and the dump would hold both.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"é\">ü</r>");
    CallbackTable table = treeTable();
    table.startElementNs = TreeBuilder::startElementNs;
    table.endElementNs = TreeBuilder::endElementNs;
    auto context = ParserContext::createPushParser(table, nullptr);
    ASSERT_EQ(context->parse(text), 0);
    EXPECT_EQ(context->declaration().encoding, QStringLiteral("ISO-8859-1"));
    // The document now belongs to the test, which frees it while the context still exists.
    xmlDocPtr document = context->takeDocument();
    ASSERT_TRUE(document);
    EXPECT_STREQ(reinterpret_cast<const char*>(document->encoding), "ISO-8859-1");
    // The dump is in the declared encoding: é and ü are single Latin-1 bytes.
    const QByteArray bytes = dump(document);
    EXPECT_TRUE(bytes.contains("<r a=\"\xE9\">\xFC</r>")) << bytes.toStdString();
    xmlFreeDoc(document);
}

TEST(ParserContext, DeclarationScan)
{
    struct Case {
        QString text;
        bool present;
        QString version, encoding, standalone;
    };
    // A scan either finds a complete declaration at the very first character or answers nothing at
    // all: the unterminated case leaves version empty although 1.0 could be read. A name that only
    // starts with xml, or a blank in front, also means absent. A part that is not written is an
    // empty string.
    const Case cases[] = {
        {QStringLiteral("<?xml version=\"1.0\" encoding='UTF-16' standalone=\"no\"?><r/>"), true, "1.0", "UTF-16", "no"},
        {QStringLiteral("<?xml\r\n version = '1.1'\tencoding=\"latin1\" ?>"), true, "1.1", "latin1", ""},
        {QStringLiteral("<?xml encoding=\"x\"?>"), true, "", "x", ""},  // a text declaration
        {QStringLiteral("<?xml-stylesheet href='a'?><r/>"), false, "", "", ""},
        {QStringLiteral(" <?xml version=\"1.0\"?>"), false, "", "", ""},
        {QStringLiteral("<?xml version=\"1.0\" encoding=\"x"), false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const XMLDeclaration d = XMLDeclaration::scan(c.text);
        EXPECT_EQ(d.present, c.present);
        EXPECT_EQ(d.version, c.version);
        EXPECT_EQ(d.encoding, c.encoding);
        EXPECT_EQ(d.standalone, c.standalone);
    }
}

TEST(ParserContext, CallerDataFromTheLibxmlContext)
{
    // Only the address matters: it is compared with the pointer that comes back out of the libxml2
    // context.
    int callerData = 0;
    EventRecorder recorder;
    recorder.onEvent = [&](const QString& line) {
        if (!line.startsWith(u"<b "))
            return;
        // Inside an expansion libxml2 works on a nested context; it leads to the same data.
        xmlParserCtxtPtr document = recorder.context->context();
        EXPECT_EQ(ParserContext::fromContext(document), recorder.context);
        EXPECT_EQ(ParserContext::userData(document), &recorder);
        EXPECT_EQ(ParserContext::quorvelData(document), &callerData);
        EXPECT_EQ(ParserContext::documentURL(document), QStringLiteral("file:///doc.xml"));
        EXPECT_EQ(ParserContext::characterConsumed(document), recorder.context->characterConsumed());
    };
    // Set up by hand instead of through recorder.parse, because the caller's data and the URL must
    // be in place before the parse starts. The recorder is passed as user data, and its context
    // pointer must be set before the first event.
    recorder.owned = ParserContext::createPushParser(EventRecorder::table(), &recorder);
    recorder.context = recorder.owned.get();
    recorder.context->setQuorvelData(&callerData);
    recorder.context->setDocumentURL(QStringLiteral("file:///doc.xml"));
    recorder.context->parse(QStringLiteral("<!DOCTYPE r [<!ENTITY e \"<b/>\">]><r>&e;</r>"));
    // The checks above run only inside the callback for b, so this line proves that they ran, and
    // ran once.
    EXPECT_TRUE(recorder.lines.filter(QStringLiteral("<b ")).size() == 1);

    // A context that ParserContext did not create has no owner to find, so the lookups must answer
    // null and -1 instead of reading unrelated data.
    xmlParserCtxtPtr foreign = xmlNewParserCtxt();
    EXPECT_EQ(ParserContext::fromContext(foreign), nullptr);
    EXPECT_EQ(ParserContext::characterConsumed(foreign), -1);
    xmlFreeParserCtxt(foreign);
}

TEST(ParserContext, ReaderCarriesQuorvelDataToItsErrorHandler)
{
    struct Seen {
        int errors = 0;
        void* data = nullptr;
    } seen;
    auto reader = ParserContext::createReader();
    reader->setQuorvelData(&seen);
    // libxml2 takes a plain function pointer, so the lambda can capture nothing and finds seen
    // through the context stored in the error.
    reader->context()->sax->serror = [](void*, xmlErrorPtr error) {
        auto* s = static_cast<Seen*>(ParserContext::quorvelData(error->ctxt));
        if (s) {
            ++s->errors;
            s->data = s;
        }
    };
    // The text is 10 bytes long and leaves a unclosed, which raises the error the handler waits
    // for. The result may be null, which xmlFreeDoc accepts.
    xmlDocPtr document = xmlCtxtReadMemory(reader->context(), "<r><a></r>", 10, "mem.xml", nullptr, XML_PARSE_IGNORE_ENC);
    xmlFreeDoc(document);
    EXPECT_GT(seen.errors, 0);
    EXPECT_EQ(seen.data, &seen);
}

TEST(ParserContext, ErrorsOfOtherContextsGoToTheHandlerInstalledBefore)
{
    // A callback that reads another document: that parse's errors are not the parse's own.
    static int foreignErrors = 0;
    // Installed before the outer parse so that it is the earlier handler at that time. The counter
    // is static because a lambda used as a C callback cannot capture it.
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) { ++foreignErrors; });
    EventRecorder recorder;
    recorder.onEvent = [&](const QString& line) {
        // The unclosed x raises errors on a context of its own while the outer parse is still
        // inside its callback.
        if (line.startsWith(u"<a "))
            xmlFreeDoc(xmlReadMemory("<x>", 3, "other.xml", nullptr, 0));
    };
    const QStringList lines = recorder.parse(QStringLiteral("<r><a/></r>"));
    // Takes the counting handler off again so that later tests on this thread do not reach it.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    EXPECT_GT(foreignErrors, 0);
    EXPECT_TRUE(lines.filter(QStringLiteral("error")).isEmpty()) << lines.join(u'\n').toStdString();
}

TEST(ParserContext, DTDParsedAloneThroughTheCallbacks)
{
    // The brackets mark the ranges and the carets the consumed positions that the expected lines
    // refer to by number, from 0. Caret 1 follows the reference to p: element q comes from the
    // entity's text, so it has no range in the document and is placed where the reference ends.
    const LibxmlTest::Annotated dtd(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "⟦<!ENTITY % p \"<!ELEMENT q ANY>\"‸>⟧\n"
        "⟦<!ELEMENT é (#PCDATA)>⟧\n"
        "%p;‸\n"
        "⟦<!ATTLIST é a CDATA #IMPLIED‸>⟧"));
    EventRecorder recorder;
    const QStringList lines = recorder.parseDTD(dtd.text());
    EXPECT_EQ(lines.join(u'\n'),
              dtd.expand(QStringLiteral("entity p #0 @^0\n"
                                        "element é #1 @%1\n"
                                        "element q {-} @^1\n"  // from the parameter entity's text
                                        "attlist é a #2 @^2")));
    EXPECT_EQ(recorder.context->declaration().encoding, QStringLiteral("ISO-8859-1"));
    EXPECT_STREQ(reinterpret_cast<const char*>(recorder.context->context()->encoding), "ISO-8859-1");

    auto context = ParserContext::createDTDParser(EventRecorder::table(), &recorder);
    // The content model breaks off after the comma, and a DTD that fails to parse is answered with
    // null.
    context->setText(QStringLiteral("<!ELEMENT a (b,>"));
    EXPECT_EQ(context->parseDTD(), nullptr);
}

TEST(ParserContext, HTMLIsReadAsUTF8WhateverItsMetaSays)
{
    const QString html = QStringLiteral("<html><head><meta charset=\"iso-8859-1\"></head><body><p>été</p></body></html>");
    auto context = ParserContext::createHTMLPushParser(treeTable(), nullptr);
    context->parse(html, HTML_PARSE_RECOVER | HTML_PARSE_NONET);
    xmlDocPtr document = context->takeDocument();
    ASSERT_TRUE(document);
    // The last child of html is body, and its first child is p.
    xmlNodePtr p = xmlDocGetRootElement(document)->last->children;
    ASSERT_TRUE(p);
    xmlChar* content = xmlNodeGetContent(p);
    // Obeying the meta element would turn each é into two characters, since its two UTF-8 bytes
    // would be read as Latin-1.
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(content)), QStringLiteral("été"));
    xmlFree(content);
    xmlFreeDoc(document);
}

}  // namespace

namespace {

TEST(ParserContext, ParseInsideACallbackKeepsBothParsesApart)
{
    // A declaration callback that reads another document, as loading an external DTD does.
    EventRecorder inner;
    EventRecorder outer;
    outer.onEvent = [&](const QString& line) {
        // The inner text has exactly one error, y closed by x, and its own positions, so any
        // mixing of the two parses shows in one of the recorders.
        if (line.startsWith(u"<a "))
            inner.parse(QStringLiteral("<x>\n<y></x>"));
    };
    const QStringList lines = outer.parse(QStringLiteral("<r><a/><b/></r>"));
    EXPECT_TRUE(lines.filter(QStringLiteral("error")).isEmpty()) << lines.join(u'\n').toStdString();
    // The tags of r and a take 3 and 4 characters, so the empty b starts at 7, is 4 long and ends
    // at 11, as if no other parse had run in between.
    EXPECT_TRUE(lines.contains(QStringLiteral("</b {7,4} @11"))) << lines.join(u'\n').toStdString();
    EXPECT_EQ(inner.lines.filter(QStringLiteral("error")).size(), 1) << inner.lines.join(u'\n').toStdString();
}

TEST(ParserContext, UnclosedElementsEndWithEverythingRead)
{
    EventRecorder recorder;
    const QString text = QStringLiteral("<r><a>t\u00e9xt");
    const QStringList lines = recorder.parse(text);
    EXPECT_EQ(lines.last(), QStringLiteral("end-document")) << lines.join(u'\n').toStdString();
    // Positions count UTF-16 units, not bytes: the text has 10 units but 11 bytes in UTF-8 because
    // of the é.
    EXPECT_EQ(recorder.context->characterConsumed(), text.size());
}

TEST(ParserContext, LibraryIsAcceptedAtStartUp)
{
    QString problem;
    EXPECT_TRUE(platform::libxml::Library::initialize(&problem)) << problem.toStdString();
    // libxml2 numbers a version as major times 10000 plus minor times 100 plus micro, so 20914
    // means 2.9.14.
    EXPECT_GE(platform::libxml::Library::runtimeVersion(), 20914);
}

}  // namespace

namespace {

// Without positions: no ranges, the declared encoding still kept, and a reference reported
// once, after its (here empty) replacement text, as stock libxml2 reports it.
TEST(ParserContext, ParseWithoutPositions)
{
    EventRecorder recorder;
    recorder.owned = ParserContext::createPushParser(EventRecorder::table(), &recorder);
    recorder.context = recorder.owned.get();
    // Has to come before the parse, since it decides how the input is read and reported.
    recorder.context->setReportsPositions(false);
    recorder.context->parse(QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>"
                                           "<!DOCTYPE r [<!ENTITY e ''>]><r a='1'>x&e;<!--c--></r>"));
    EXPECT_STREQ(reinterpret_cast<const char*>(recorder.context->context()->encoding), "ISO-8859-1");
    const QString events = recorder.lines.join('\n');
    EXPECT_FALSE(events.contains(QStringLiteral("begin"))) << events.toStdString();
    EXPECT_TRUE(events.contains(QStringLiteral("<r"))) << events.toStdString();
    EXPECT_EQ(events.count(QStringLiteral("ref e")), 1) << events.toStdString();
    // Only tags, text and comments are checked for the empty range; other kinds of line are passed
    // over.
    for (const QString& line : recorder.lines) {
        if (line.startsWith(u'<') || line.startsWith(QStringLiteral("text")) || line.startsWith(QStringLiteral("comment"))) {
            EXPECT_TRUE(line.contains(QStringLiteral("{-}"))) << line.toStdString();
        }
    }
}

}  // namespace

namespace {

// Fed in pieces (here a few characters each, cut anywhere but inside a character), a parse
// without positions gives the events and problems of the whole UTF-8 (how far it has read is
// not kept); with positions it is refused.
TEST(ParserContext, PiecesOfUTF8GiveTheEventsOfTheWhole)
{
    // Holds a two-byte é, an emoji that is a surrogate pair in UTF-16, and an unfinished tag after
    // the root, so cuts meet multi-byte characters and the error path is compared too.
    const QString text =
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE r [<!ENTITY e 'v'>]>\n"
                       "<r a='\u00e9'><!-- c --><x>\U0001F600 &e; <![CDATA[<y>]]></x><z/><?p d?></r>\n<!-- e --><bad");
    // Parses the same text whole or in pieces with a fresh recorder each time, giving the parser's
    // result through the pointer and the events as the return value.
    auto parse = [&](bool pieces, int* result) {
        EventRecorder recorder;
        recorder.owned = ParserContext::createPushParser(EventRecorder::table(), &recorder);
        recorder.context = recorder.owned.get();
        recorder.context->setReportsPositions(false);
        qsizetype at = 0;
        *result = pieces ? recorder.context->parseUTF8Pieces(text,
                                                             [&] {
                                                                 // Takes up to five UTF-16 units. If the next unit is
                                                                 // a low surrogate, the cut would split a pair and
                                                                 // neither half could be converted to UTF-8, so the
                                                                 // piece grows to six.
                                                                 qsizetype end = std::min(text.size(), at + 5);
                                                                 if (end < text.size() && text[end].isLowSurrogate())
                                                                     ++end;
                                                                 const QByteArray piece =
                                                                     QStringView(text).mid(at, end - at).toUtf8();
                                                                 // Once at reaches the end of the text, every further
                                                                 // piece is empty, which is how the source shows that
                                                                 // it has run out.
                                                                 at = end;
                                                                 return piece;
                                                             })
                         : recorder.context->parseUTF8(text, text.toUtf8());
        QStringList lines;
        // Keeps the part before the consumed position, which may differ between the two ways of
        // feeding.
        for (const QString& line : recorder.lines)
            lines << line.section(QStringLiteral(" @"), 0, 0);
        return lines;
    };
    int wholeResult = 0;
    int piecesResult = 0;
    const QStringList whole = parse(false, &wholeResult);
    // Makes sure the comparison below covers a reported problem and not just matching events.
    EXPECT_TRUE(whole.contains(QStringLiteral("error 5"))) << whole.join('\n').toStdString();
    EXPECT_EQ(parse(true, &piecesResult), whole);
    EXPECT_EQ(piecesResult, wholeResult);

    EventRecorder positions;
    positions.owned = ParserContext::createPushParser(EventRecorder::table(), &positions);
    // setReportsPositions is not called on this context, so it still keeps positions and must
    // answer -1 for input in pieces.
    EXPECT_EQ(positions.owned->parseUTF8Pieces(text, [] { return QByteArray(); }), -1);
}

}  // namespace
