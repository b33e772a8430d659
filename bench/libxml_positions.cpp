// Times a SAX pass through the libxml2 layer (every slot filled, positions computed for
// every event) against `xmllint --noout` on the same file, and prints the ratio.
//
//   libxml_positions [file.xml]      a real document, or a generated one of about 50 MB
//   libxml_positions --size MB       a generated document of that size
//
// The layer's time includes turning the text into UTF-8, as the parser does for each parse.
#include "platform/libxml/CallbackTable.h"
#include "platform/libxml/ParserContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstring>

using platform::libxml::AttributeRange;
using platform::libxml::CallbackTable;
using platform::libxml::ParserContext;

namespace {

// A document of records with attributes, text, references, comments, CDATA and some CR LF
// line ends and non-ASCII text, about `megabytes` long.
QByteArray generate(int megabytes)
{
    // The internal subset declares one entity whose value itself contains a reference, so a parse
    // of this document goes through the entity declaration and lookup callbacks as well as the
    // element ones.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE records [\n<!ENTITY co \"Quorvel &amp; co\">\n]>\n<records>\n";
    // Widened before multiplying: 2048 MB is already 2^31 bytes, one more than an int holds.
    const qint64 target = qint64(megabytes) * 1024 * 1024;
    // The size is tested before each record, so the result passes the target by less than one
    // record plus the closing tag. A size of zero or less gives a well-formed document with no
    // records.
    for (int i = 0; xml.size() < target; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Records 0, 4, 8 and so on end their lines with CR LF, the others with LF. The parser
        // reports both as a single LF, so positions in the source cannot be had by counting
        // reported characters.
        const char* eol = i % 4 == 0 ? "\r\n" : "\n";
        xml += "  <record id=\"" + n + "\" type='" + (i % 3 ? "plain" : "special") + "' note=\"a &gt; b\">" + eol;
        xml += "    <name>Name " + n + " \xc3\xa9l\xc3\xa8ve</name>" + eol;
        // In UTF-8 the two-byte character is one UTF-16 unit and the four-byte one is two, so byte
        // offsets and QString offsets drift further apart with each record.
        xml += "    <text>Some words of text &amp; an entity, \xc3\xbc and \xf0\x9f\x98\x80, with more words "
               "to make a line of ordinary length " + n + ".</text>" + eol;
        if (i % 10 == 0)
            xml += "    <owner>&co;</owner>" + QByteArray(eol);
        xml += "    <!-- comment " + n + " -->" + eol;
        // The tag inside the CDATA section is plain text and must not raise a start event.
        xml += "    <data><![CDATA[raw <data> " + n + "]]></data><empty attr=\"v\"/>" + eol;
        xml += "  </record>" + QByteArray(eol);
    }
    return xml + "</records>\n";
}

// Every slot filled with a callback that reads the positions of its event.
struct Sink {
    // Set by layerPass once the parser exists and before parse is called; touch dereferences it
    // without a check.
    ParserContext* context = nullptr;
    qint64 sum = 0;
    // Asks the context for both positions and folds them into the sum, so their cost is part of
    // the timing and the results are used. Only the lowest bit of the event's location is added,
    // which is 0 or 1.
    void touch(qint64 a, qint64 b = 0) { sum += a + b + context->characterConsumed() + qint64(context->eventRange().location & 1); }
};

// The user pointer must be the Sink given to createPushParser; the cast is unchecked.
Sink& sink(void* u) { return *static_cast<Sink*>(u); }

void ignoreMessage(void*, const char*, ...) {}

// The callbacks capture nothing, so that they convert to plain function pointers; all their state
// comes through the user pointer. The slots that only answer a question return a constant and
// leave the sum alone.
CallbackTable fullTable()
{
    CallbackTable t;
    t.internalSubset = [](void* u, const xmlChar*, const xmlChar*, const xmlChar*) { sink(u).touch(1); };
    t.isStandalone = [](void*) { return 0; };
    t.hasInternalSubset = [](void*) { return 0; };
    t.hasExternalSubset = [](void*) { return 0; };
    t.resolveEntity = [](void*, const xmlChar*, const xmlChar*) -> xmlParserInputPtr { return nullptr; };
    // libxml2's own handlers expect a parser context as their first argument, while the user
    // pointer here is the Sink, so the context is fetched from it.
    t.getEntity = [](void* u, const xmlChar* name) { return xmlSAX2GetEntity(sink(u).context->context(), name); };
    // xmlSAX2EntityDecl stores the entity in the internal subset of the context's document. The
    // internalSubset callback above creates neither, so both are made here at the first
    // declaration; without them getEntity would find nothing to expand a reference with.
    t.entityDecl = [](void* u, const xmlChar* name, int type, const xmlChar* p, const xmlChar* s, xmlChar* content) {
        xmlParserCtxtPtr ctxt = sink(u).context->context();
        if (!ctxt->myDoc)
            ctxt->myDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        if (!ctxt->myDoc->intSubset)
            xmlCreateIntSubset(ctxt->myDoc, reinterpret_cast<const xmlChar*>("records"), nullptr, nullptr);
        xmlSAX2EntityDecl(ctxt, name, type, p, s, content);
        sink(u).touch(2);
    };
    t.notationDecl = [](void* u, const xmlChar*, const xmlChar*, const xmlChar*) { sink(u).touch(3); };
    t.attributeDecl = [](void* u, const xmlChar*, const xmlChar*, int, int, const xmlChar*, xmlEnumerationPtr tree) {
        // The enumeration belongs to the callback, which has to free it or it leaks with each
        // enumerated attribute.
        xmlFreeEnumeration(tree);
        sink(u).touch(4);
    };
    t.elementDecl = [](void* u, const xmlChar*, int, xmlElementContentPtr) { sink(u).touch(5); };
    t.unparsedEntityDecl = [](void* u, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) { sink(u).touch(6); };
    t.setDocumentLocator = [](void*, xmlSAXLocatorPtr) {};
    t.startDocument = [](void* u) { sink(u).touch(7); };
    t.endDocument = [](void* u) { sink(u).touch(8); };
    t.startElement = [](void* u, const xmlChar*, qint64 location, qint64 length, const xmlChar** attributes,
                        const AttributeRange* ranges) {
        // Names and values alternate up to a null name, while there is one range for each pair:
        // the second attribute is at index 2 and its range at 1. An element without attributes may
        // pass null.
        for (int i = 0; attributes && ranges && attributes[i]; i += 2)
            sink(u).touch(ranges[i / 2].location, ranges[i / 2].length);
        sink(u).touch(location, length);
    };
    t.endElement = [](void* u, const xmlChar*, qint64 location, qint64 length) { sink(u).touch(location, length); };
    t.reference = [](void* u, const xmlChar*) { sink(u).touch(9); };
    t.characters = [](void* u, const xmlChar*, int length) { sink(u).touch(length); };
    t.ignorableWhitespace = t.characters;
    t.processingInstruction = [](void* u, const xmlChar*, const xmlChar*) { sink(u).touch(10); };
    t.comment = [](void* u, const xmlChar*, qint64 location, qint64 length) { sink(u).touch(location, length); };
    t.warning = ignoreMessage;
    t.error = ignoreMessage;
    t.fatalError = ignoreMessage;
    t.getParameterEntity = [](void* u, const xmlChar* name) {
        return xmlSAX2GetParameterEntity(sink(u).context->context(), name);
    };
    t.cdataBlock = [](void* u, const xmlChar*, int length) { sink(u).touch(length); };
    t.externalSubset = [](void* u, const xmlChar*, const xmlChar*, const xmlChar*) { sink(u).touch(11); };
    // libxml2 calls serror only for a table that carries this magic number.
    t.initialized = XML_SAX2_MAGIC;
    t.serror = [](void* u, xmlErrorPtr e) {
        // Errors are counted in the checksum too. The message brings its own line end.
        sink(u).touch(12);
        std::fprintf(stderr, "layer pass: %s", e->message);
    };
    t.startEntityExpansion = [](void* u) { sink(u).touch(13); };
    t.endEntityExpansion = [](void* u) { sink(u).touch(14); };
    return t;
}

double layerPass(const QString& text, qint64* checksum)
{
    QElapsedTimer timer;
    timer.start();
    // Declared before the context, so it is destroyed after it and the user pointer stays valid
    // for the parser's whole life.
    Sink s;
    auto context = ParserContext::createPushParser(fullTable(), &s, QStringLiteral("file:///bench.xml"));
    s.context = context.get();
    const int result = context->parse(text);
    // Read before any message is printed and before the context is destroyed, so the time covers
    // filling the table, creating the parser and parsing.
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result != 0)
        std::fprintf(stderr, "layer pass: libxml2 reported %d\n", result);
    *checksum = s.sum;
    return seconds;
}

// The same bytes through a stock SAX1 handler with empty callbacks, for the layer's own cost.
double stockPass(const QByteArray& utf8)
{
    xmlSAXHandler handler{};
    // Any value other than the SAX2 magic selects the SAX1 callbacks, which take names and
    // attributes without namespace handling.
    handler.initialized = 1;
    handler.startElement = [](void*, const xmlChar*, const xmlChar**) {};
    handler.endElement = [](void*, const xmlChar*) {};
    handler.characters = [](void*, const xmlChar*, int) {};
    // With one function in both slots libxml2 need not work out whether blank text is ignorable.
    handler.ignorableWhitespace = handler.characters;
    handler.getEntity = [](void* ctx, const xmlChar* name) { return xmlSAX2GetEntity(ctx, name); };
    handler.entityDecl = [](void* ctx, const xmlChar* name, int type, const xmlChar* p, const xmlChar* s, xmlChar* c) {
        auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
        if (!ctxt->myDoc) {
            ctxt->myDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
            xmlCreateIntSubset(ctxt->myDoc, reinterpret_cast<const xmlChar*>("records"), nullptr, nullptr);
        }
        xmlSAX2EntityDecl(ctx, name, type, p, s, c);
    };
    QElapsedTimer timer;
    timer.start();
    // With a null user pointer the callbacks receive the parser context itself, which is what the
    // two entity callbacks above rely on.
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, "bench.xml");
    // Chunks as the layer feeds them (one chunk over 10 MB exceeds libxml2's lookup limit).
    for (qint64 from = 0; from < utf8.size();) {
        qint64 end = utf8.size();
        // A chunk is cut just after the last '>' at or before 4 MB from its start, so it is at
        // most 4 MB and one byte and its length fits an int. A rest of 4 MB or less goes as one
        // chunk, with the terminate flag set. For example, 10 MB of short records takes three
        // chunks.
        if (from + (qint64(4) << 20) < end)
            end = utf8.lastIndexOf('>', from + (qint64(4) << 20)) + 1;
        if (xmlParseChunk(context, utf8.constData() + from, int(end - from), end == utf8.size()) != 0)
            std::fprintf(stderr, "stock pass: libxml2 reported %d\n", context->errNo);
        from = end;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Freeing the context does not free its document, so that goes first, while the pointer can
    // still be read. It is null when no entity was declared, which xmlFreeDoc accepts.
    xmlFreeDoc(context->myDoc);
    xmlFreeParserCtxt(context);
    return seconds;
}

double xmllintPass(const QString& path)
{
    QElapsedTimer timer;
    // Process start and xmllint's own reading of the file are counted here, whereas the other two
    // passes start from data already in memory.
    timer.start();
    QProcess process;
    process.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // -1 waits without limit; the default of 30 seconds could cut off a large document.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::fprintf(stderr, "xmllint failed: %s\n", process.readAllStandardError().left(400).constData());
    return timer.nsecsElapsed() / 1e9;
}

template <typename F>
double best(int runs, F&& f)
{
    // Larger than any real time, so the first run replaces it. Times of 1.9, 1.7 and 1.8 give 1.7:
    // the fastest run is the one least disturbed by other work.
    double result = 1e100;
    for (int i = 0; i < runs; ++i)
        result = std::min(result, f());
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int megabytes = 50;
    QString path;
    // Deletes its contents when main returns, so it has to outlive every pass that reads the
    // generated file.
    QTemporaryDir folder;
    if (arguments.size() >= 2 && arguments[0] == u"--size")
        megabytes = arguments[1].toInt();
    else if (!arguments.isEmpty())
        path = arguments[0];
    if (path.isEmpty()) {
        path = folder.filePath(QStringLiteral("generated.xml"));
        // The inner scope closes the file, which flushes it before it is read back below and by
        // xmllint.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generate(megabytes)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    // Decodes as UTF-8 whatever encoding the document declares, so the layer and the stock parser
    // see the same text only for a UTF-8 document.
    const QString text = QString::fromUtf8(bytes);
    // Done before the timings, so that the first pass does not pay for libxml2's global setup.
    xmlInitParser();

    constexpr int runs = 3;
    qint64 checksum = 0;
    const double xmllint = best(runs, [&] { return xmllintPass(path); });
    const double stock = best(runs, [&] { return stockPass(bytes); });
    // Each run overwrites the checksum, so the one printed is from the last run, not a total.
    const double layer = best(runs, [&] { return layerPass(text, &checksum); });
    std::printf("document            %s (%.1f MB, %lld UTF-16 units)\n", qPrintable(path), bytes.size() / 1048576.0,
                static_cast<long long>(text.size()));
    std::printf("xmllint --noout     %8.3f s\n", xmllint);
    std::printf("stock SAX1, empty   %8.3f s\n", stock);
    std::printf("layer, positions    %8.3f s   (checksum %lld)\n", layer, static_cast<long long>(checksum));
    // Below 1 the layer is faster than xmllint: 1.2 s against 1.0 s prints 1.20, within the goal.
    std::printf("ratio layer/xmllint %8.2f   (goal <= 1.5)\n", layer / xmllint);
    std::printf("ratio layer/stock   %8.2f\n", layer / stock);
    return 0;
}
