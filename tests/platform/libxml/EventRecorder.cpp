/*
 * Turns the callbacks of the libxml2 layer into lines of text, so that tests can compare a whole
 * run of events, with their positions, as strings. EventRecorder::table() lists the callbacks;
 * their user data is the recorder, and through its `context` they ask for the event's range and
 * the characters consumed. That pointer must therefore be set before a parse begins, as parse()
 * and parseDTD() do. Lines collect in `lines`, which neither method empties, so a second parse
 * with the same recorder appends to the first. Entity declarations are also passed on to libxml2's
 * own SAX2 functions, so that later references can be resolved.
 */
#include "EventRecorder.h"

#include "Annotated.h"

#include <libxml/SAX2.h>

#include <cstring>

using platform::libxml::AttributeRange;
using platform::libxml::CallbackTable;
using platform::libxml::ParserContext;

namespace LibxmlTest {

namespace {

EventRecorder& recorder(void* userData)
{
    return *static_cast<EventRecorder*>(userData);
}

QString name(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QStringLiteral("(null)");
}

// A range that was not found is handed on as location -1, which the expected lines show as "{-}".
QString eventRange(EventRecorder& r)
{
    const platform::Range range = r.context->eventRange();
    return rangeText(range.isNotFound() ? -1 : qint64(range.location), qint64(range.length));
}

QString consumed(EventRecorder& r)
{
    return QStringLiteral(" @%1").arg(r.context->characterConsumed());
}

// The argument positions, flagged when the context's event range tells otherwise.
QString argumentRange(EventRecorder& r, qint64 location, qint64 length)
{
    // The same position comes by two ways, as arguments and from the context. When they differ,
    // both go into the line, as in "{0,3} !range{0,4}", and the comparison with the expected line
    // fails.
    const QString arguments = rangeText(location, length);
    const QString event = eventRange(r);
    return event == arguments ? arguments : arguments + QStringLiteral(" !range") + event;
}

// The parser may deliver one run of text in several calls. A chunk that starts where the last
// line's range ends is joined to it: after "text 'ab' {3,2} @3", a chunk "c" at {5,1} gives "text
// 'abc' {3,3} @3", since 3 + 2 = 5. The consumed position stays that of the first chunk.
void addText(EventRecorder& r, const QString& kind, const xmlChar* chars, int length)
{
    const QString text = visible(chars, length);
    const platform::Range range = r.context->eventRange();
    // Merge with the previous text line when this chunk continues it in the source.
    static const QString prefix = QStringLiteral("text '");
    // CDATA is never joined, so neighbouring sections stay separate lines. Nor is text without a
    // range, as inside replacement text, where nothing shows that two chunks touch.
    if (kind == u"text" && !r.lines.isEmpty() && r.lines.last().startsWith(prefix) && !range.isNotFound()) {
        QString& last = r.lines.last();
        // The text itself may hold quotes, commas and braces. The last quote closes it, because
        // only the range and the position follow, so the searches for these start from there.
        const qsizetype quoteEnd = last.lastIndexOf(u'\'');
        const qsizetype open = last.indexOf(u'{', quoteEnd);
        const qsizetype comma = last.indexOf(u',', open);
        const qsizetype close = last.indexOf(u'}', comma);
        // Fails for a previous line with "{-}", which has no comma; the chunk then gets a line of
        // its own.
        if (open > 0 && comma > open && close > comma) {
            const qint64 location = last.mid(open + 1, comma - open - 1).toLongLong();
            const qint64 length = last.mid(comma + 1, close - comma - 1).toLongLong();
            if (location + length == qint64(range.location)) {
                last = prefix + last.mid(prefix.size(), quoteEnd - prefix.size()) + text + QStringLiteral("' ")
                    + rangeText(location, length + qint64(range.length)) + last.mid(close + 1);
                // Skips add(), so onEvent is not called for a chunk that was joined to an earlier
                // line.
                return;
            }
        }
    }
    r.add(QStringLiteral("%1 '%2' %3%4").arg(kind, text, eventRange(r), consumed(r)));
}

void internalSubset(void* u, const xmlChar* n, const xmlChar*, const xmlChar*)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("doctype %1 %2%3").arg(name(n), eventRange(r), consumed(r)));
}

void externalSubset(void* u, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("doctype-end %1%2").arg(eventRange(r), consumed(r)));
}

// The SAX2 function expects the parser context as its user data, not the recorder. It finds the
// entities that entityDecl() stored in the context's document.
xmlEntityPtr getEntity(void* u, const xmlChar* n)
{
    return xmlSAX2GetEntity(recorder(u).context->context(), n);
}

void entityDecl(void* u, const xmlChar* n, int type, const xmlChar* p, const xmlChar* s, xmlChar* content)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("entity %1 %2%3").arg(name(n), eventRange(r), consumed(r)));
    xmlParserCtxtPtr ctxt = r.context->context();
    // xmlSAX2EntityDecl adds the entity to the document's internal subset. The recorder's
    // startDocument() and internalSubset() only write lines and build neither, so both are created
    // here when missing.
    if (!ctxt->myDoc)
        ctxt->myDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!ctxt->myDoc->intSubset)
        xmlCreateIntSubset(ctxt->myDoc, reinterpret_cast<const xmlChar*>("r"), nullptr, nullptr);
    xmlSAX2EntityDecl(ctxt, n, type, p, s, content);
}

void notationDecl(void* u, const xmlChar* n, const xmlChar*, const xmlChar*)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("notation %1 %2%3").arg(name(n), eventRange(r), consumed(r)));
}

void attributeDecl(void* u, const xmlChar* e, const xmlChar* n, int, int, const xmlChar*, xmlEnumerationPtr tree)
{
    auto& r = recorder(u);
    // libxml2 leaves the enumeration to the handler to free. It is null for attribute types
    // without a list of values, which the call accepts.
    xmlFreeEnumeration(tree);
    r.add(QStringLiteral("attlist %1 %2 %3%4").arg(name(e), name(n), eventRange(r), consumed(r)));
}

// The content model is not freed here, unlike the enumeration above: the parser releases it itself
// when the handler has not taken it over.
void elementDecl(void* u, const xmlChar* n, int, xmlElementContentPtr)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("element %1 %2%3").arg(name(n), eventRange(r), consumed(r)));
}

void startDocument(void* u)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("start-document %1%2").arg(eventRange(r), consumed(r)));
}

void endDocument(void* u)
{
    recorder(u).add(QStringLiteral("end-document"));
}

void startElement(void* u, const xmlChar* n, qint64 location, qint64 length, const xmlChar** attributes,
                  const AttributeRange* ranges)
{
    auto& r = recorder(u);
    QString line = QStringLiteral("<%1 %2").arg(name(n), argumentRange(r, location, length));
    // Names and values alternate up to a closing null, and the array itself is null for a tag
    // without attributes. There is one range for each pair: the third name is attributes[4] and
    // its range ranges[2]. Values are not recorded.
    for (int i = 0; attributes && attributes[i]; i += 2) {
        const AttributeRange range = ranges ? ranges[i / 2] : AttributeRange{};
        line += QStringLiteral(" %1%2").arg(name(attributes[i]), rangeText(range.location, range.length));
    }
    r.add(line + consumed(r));
}

void endElement(void* u, const xmlChar* n, qint64 location, qint64 length)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("</%1 %2%3").arg(name(n), argumentRange(r, location, length), consumed(r)));
}

void reference(void* u, const xmlChar* n)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("ref %1 %2%3").arg(name(n), eventRange(r), consumed(r)));
}

void characters(void* u, const xmlChar* chars, int length)
{
    addText(recorder(u), QStringLiteral("text"), chars, length);
}

void cdataBlock(void* u, const xmlChar* chars, int length)
{
    addText(recorder(u), QStringLiteral("cdata"), chars, length);
}

void processingInstruction(void* u, const xmlChar* target, const xmlChar* data)
{
    auto& r = recorder(u);
    // Missing data and empty data stay apart: "<?q?>" gives '(null)', while "<?p ?>" gives ''.
    r.add(QStringLiteral("pi %1 '%2' %3%4").arg(name(target), data ? visible(data) : QStringLiteral("(null)"),
                                                 eventRange(r), consumed(r)));
}

void comment(void* u, const xmlChar* text, qint64 location, qint64 length)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("comment '%1' %2%3").arg(visible(text), argumentRange(r, location, length), consumed(r)));
}

xmlEntityPtr getParameterEntity(void* u, const xmlChar* n)
{
    return xmlSAX2GetParameterEntity(recorder(u).context->context(), n);
}

// Records the code alone, in its place among the events. An error between two chunks of text also
// keeps them from being joined, as the last line is then no text line.
void structuredError(void* u, xmlErrorPtr error)
{
    recorder(u).add(QStringLiteral("error %1").arg(error->code));
}

void beginExpansion(void* u)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("begin %1%2").arg(eventRange(r), consumed(r)));
}

void endExpansion(void* u)
{
    auto& r = recorder(u);
    r.add(QStringLiteral("end %1%2").arg(eventRange(r), consumed(r)));
}

}  // namespace

// A negative length means that the text ends at its null byte; otherwise it counts bytes, not
// characters. Line ends are written as escapes so that one event stays one line when the lines are
// joined.
QString visible(const unsigned char* text, int length)
{
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(text),
                                  length < 0 ? qsizetype(std::strlen(reinterpret_cast<const char*>(text))) : length);
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'\n', QStringLiteral("\\n"));
    return s;
}

CallbackTable EventRecorder::table()
{
    CallbackTable t;
    t.internalSubset = internalSubset;
    t.getEntity = getEntity;
    t.entityDecl = entityDecl;
    t.notationDecl = notationDecl;
    t.attributeDecl = attributeDecl;
    t.elementDecl = elementDecl;
    t.startDocument = startDocument;
    t.endDocument = endDocument;
    t.startElement = startElement;
    t.endElement = endElement;
    t.reference = reference;
    t.characters = characters;
    // White space that the parser calls ignorable is recorded as ordinary text, so it can join the
    // chunks around it.
    t.ignorableWhitespace = characters;
    t.processingInstruction = processingInstruction;
    t.comment = comment;
    t.getParameterEntity = getParameterEntity;
    t.cdataBlock = cdataBlock;
    t.externalSubset = externalSubset;
    t.initialized = XML_SAX2_MAGIC;
    t.serror = structuredError;
    t.startEntityExpansion = beginExpansion;
    t.endEntityExpansion = endExpansion;
    return t;
}

void EventRecorder::add(QString line)
{
    lines.append(line);
    // Called after the line is stored, so the handler finds it in `lines` and may act on the
    // running parse, for example stop it.
    if (onEvent)
        onEvent(lines.last());
}

QStringList EventRecorder::parse(const QString& text, int options)
{
    // The context stays owned by the recorder after the return, so a test can still question it;
    // the next parse replaces it.
    owned = ParserContext::createPushParser(table(), this, QStringLiteral("file:///test/doc.xml"));
    context = owned.get();
    context->parse(text, options);
    return lines;
}

QStringList EventRecorder::parseDTD(const QString& text)
{
    owned = ParserContext::createDTDParser(table(), this);
    context = owned.get();
    context->setText(text);
    // Only the events matter here, so the DTD is freed at once. A failed parse returns null and
    // leaves just the lines gathered so far.
    if (xmlDtdPtr dtd = context->parseDTD())
        xmlFreeDtd(dtd);
    return lines;
}

}  // namespace LibxmlTest
