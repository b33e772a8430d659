// The reader's side of the parse: one text through the platform's push parser, and its events.
#include "Converter/Base/TRConstants.h"
#include "Converter/Inference/TRInferHandler.h"
#include "Converter/Reader/TRUTF8Chunker.h"
#include "QVServices/QVSLog.h"
#include "platform/libxml/NamespacePushParser.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

const char inferXSINamespaceBytes[] = "http://www.w3.org/2001/XMLSchema-instance";

// XML's four white space characters are all ASCII, and no byte of a longer UTF-8 sequence is below
// 0x80, so text can be tested byte by byte without decoding it.
bool isInferBlankByte(unsigned char byte)
{
    return byte == 0x20 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
}

}  // namespace

// The parser's events handed to the reader's own members.
class TRInferHandlerEvents : public platform::libxml::NamespacePushParser::Receiver {
public:
    explicit TRInferHandlerEvents(TRInferHandler& reader) : m_reader(reader) {}

    void startElement(const unsigned char* localName, const unsigned char* URI, int namespaceCount,
                      const unsigned char** namespaces, int attributeCount, const unsigned char** attributes) override
    {
        m_reader.startElement(localName, URI, namespaceCount, namespaces, attributeCount, attributes);
    }
    void endElement(const unsigned char* URI) override { m_reader.endElement(URI); }
    void characters(const unsigned char* bytes, int length) override { m_reader.characters(bytes, length); }

private:
    TRInferHandler& m_reader;
};

void TRInferHandler::parseText(const QString& text)
{
    parseUTF8([&](const auto& push) {
        TRUTF8Chunker::forEachChunk(text, TRUTF8Chunker::DefaultChunkLength, [&](const QByteArray& bytes) {
            return push(bytes.constData(), int(bytes.size()));
        });
    });
}

void TRInferHandler::parseData(QByteArrayView utf8)
{
    // The parser copies what it is given into its own buffer: chunks keep that buffer small.
    constexpr qsizetype chunkLength = 256 * 1024;
    parseUTF8([&](const auto& push) {
        for (qsizetype position = 0; position < utf8.size(); position += chunkLength) {
            // No length exceeds 262144, so the cast to int below cannot overflow. For example,
            // 600000 bytes go out as 262144, 262144 and 75712; empty data pushes nothing.
            const qsizetype length = std::min(chunkLength, utf8.size() - position);
            if (!push(utf8.data() + position, int(length)))
                return;
        }
    });
}

void TRInferHandler::parseUTF8(const UTF8Feeder& feed)
{
    TRInferHandlerEvents events(*this);
    platform::libxml::NamespacePushParser parser(events);
    feed([&](const char* bytes, int length) { return parser.push(bytes, length); });
    // This runs even when a push was refused. The parser's exception has to be taken over before
    // returning, because the parser is local to this call.
    parser.finish();
    if (!m_pendingException)
        m_pendingException = parser.exception();
    // The next document's parser may reuse these addresses for other names.
    m_entryByAddress.clear();
}

void TRInferHandler::startElement(const unsigned char* localName, const unsigned char* namespaceURI, int namespaceCount,
                                  const unsigned char** namespaces, int attributeCount,
                                  const unsigned char** attributes)
{
    // Entries are held through unique_ptr, so this reference and the pointers kept in
    // m_attributeValues stay valid while the entryForName() calls below add more entries.
    NameEntry& element = entryForName(namespaceURI, localName);
    if (element.inXSINamespace)
        return;
    // The stack is empty for a root element, and also for a child of an invisible root, because
    // invisible elements are not pushed.
    if (m_openElements.empty()) {
        m_startSet.insert(element.name);
    } else {
        TRElementDeclarationInferrer* parent = m_openElements.back();
        // All open elements share one buffer, so the parent's text must leave it before the
        // child's begins, or it would become part of the child's value. Blank text before a child
        // is dropped; other text is reported ahead of the child.
        if (!m_textBuffer.isEmpty()) {
            if (!TRDatatypeInferrer::isWhiteSpace(m_textBuffer))
                parent->addText();
            m_textBuffer.resize(0);
        }
        parent->addElement(element.name);
    }
    for (int i = 0; i < namespaceCount; ++i)
        namespaceDeclaration(namespaces[2 * i], namespaces[2 * i + 1]);

    m_attributeNames.clear();
    m_attributeValues.clear();
    for (int i = 0; i < attributeCount; ++i) {
        // libxml2 passes five pointers per attribute: local name, prefix, namespace URI, value
        // start and value end. For i = 2 the record begins at index 10 and its value at 13. The
        // value is not NUL-terminated, so its length comes from the last two pointers.
        const unsigned char* const* attribute = attributes + 5 * i;
        const NameEntry& entry = entryForName(attribute[2], attribute[0]);
        if (entry.inXSINamespace)
            continue;
        const auto* value = reinterpret_cast<const char*>(attribute[3]);
        const auto* end = reinterpret_cast<const char*>(attribute[4]);
        m_attributeNames.push_back(entry.name);
        m_attributeValues.emplace_back(&entry, QString::fromUtf8(value, end - value));
    }
    // A new inferrer is built from the tag's complete list of attribute names, which is why names
    // and values were gathered first. The map takes ownership; the raw pointer stays valid because
    // moving a unique_ptr does not move its object.
    if (!element.inferrer) {
        auto inferrer = TRElementDeclarationInferrer::elementDeclarationInferrerWithDatatypeRepertoireAttributeNames(
            m_datatypes, m_attributeNames);
        element.inferrer = inferrer.get();
        m_inferrerMap.insertOrAssign(element.name, std::move(inferrer));
    } else {
        element.inferrer->addAttributeNames(m_attributeNames);
    }
    for (const auto& [entry, value] : m_attributeValues)
        element.inferrer->addAttributeWithNameValue(entry->name, value);
    m_attributeValues.clear();
    element.inferrer->beginOccurrence();
    // An element nested in itself puts the same inferrer on the stack twice, once for each
    // occurrence still open.
    m_openElements.push_back(element.inferrer);
}

// The first declaration wins on both sides. After p is bound to u1, binding q to u1 changes
// nothing, and rebinding p to u2 leaves u2 without a prefix until some declaration offers it an
// unused one.
void TRInferHandler::namespaceDeclaration(const unsigned char* prefix, const unsigned char* namespaceURI)
{
    // The default namespace never gets a prefix; a prefix is never given to "no namespace".
    if (!prefix || !*prefix || !namespaceURI || !*namespaceURI)
        return;
    const QString uri = internedStringForString(QString::fromUtf8(reinterpret_cast<const char*>(namespaceURI)));
    if (m_schema->prefixMap().contains(uri))
        return;
    const QString name = internedStringForString(QString::fromUtf8(reinterpret_cast<const char*>(prefix)));
    if (!m_assignedPrefixes.insert(name))
        return;
    m_schema->prefixMap().insertOrAssign(uri, name);
}

void TRInferHandler::endElement(const unsigned char* namespaceURI)
{
    // Invisible elements were not pushed, so popping for one would close its parent instead.
    if (namespaceURI && std::strcmp(reinterpret_cast<const char*>(namespaceURI), inferXSINamespaceBytes) == 0)
        return;
    if (m_openElements.empty())
        return;
    TRElementDeclarationInferrer* open = m_openElements.back();
    // An element without any text still contributes a value here, the empty string.
    if (open->wantValue()) {
        open->addValue(m_textBuffer);
        m_textBuffer.resize(0);
    } else {
        open->endSequence();
    }
    open->endOccurrence();
    m_openElements.pop_back();
}

void TRInferHandler::characters(const unsigned char* bytes, int length)
{
    if (m_openElements.empty() || length <= 0)
        return;
    TRElementDeclarationInferrer* open = m_openElements.back();
    if (open->wantValue()) {
        // Decoded straight into the buffer: libxml2 never splits a character between calls.
        const qsizetype used = m_textBuffer.size();
        // UTF-8 never decodes to more UTF-16 units than it has bytes (two bytes give one unit,
        // four give two), so this is room enough. The buffer is cut back to the decoded end
        // afterwards.
        m_textBuffer.resize(used + length);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar* end = decoder.appendToBuffer(m_textBuffer.data() + used,
                                            QByteArrayView(reinterpret_cast<const char*>(bytes), length));
        m_textBuffer.resize(end - m_textBuffer.constData());
        return;
    }
    // Here it only matters whether there is text at all, so the first non-blank byte settles it
    // and nothing is decoded or buffered.
    for (int i = 0; i < length; ++i) {
        if (!isInferBlankByte(bytes[i])) {
            open->addText();
            return;
        }
    }
}
