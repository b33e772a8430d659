// Character data: text, CDATA sections, entity references and the replacement text of
// expanded entities are gathered into one pending text with its range, which becomes one
// text node when the next tag, comment, processing instruction or CDATA section begins.
#include "QVXML/Parser/QVParserLibXML.h"

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNodeFactory.h"
#include "QVXML/Model/QVXMLTextNode.h"
#include "platform/UTF8Text.h"
#include "platform/libxml/ParserContext.h"

#include <libxml/SAX2.h>

#include <utility>

using platform::Range;

namespace {

// UTF-16 code units of valid UTF-8 text: one per character, two for a 4-byte sequence.
qint64 utf16Length(QByteArrayView text)
{
    qint64 units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

// XML's white space (#x20, #x9, #xA, #xD), the only characters a text is trimmed of: other
// spaces (U+00A0, U+3000, ...) are the text's content.
bool isXMLSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The smallest range that holds both; either may be {NotFound, 0}.
Range unionOf(Range a, Range b)
{
    if (a.isNotFound())
        return b;
    if (b.isNotFound())
        return a;
    const quint64 start = qMin(a.location, b.location);
    return Range{start, qMax(a.end(), b.end()) - start};
}

}  // namespace

void QVParserLibXML::characters(void* userData, const xmlChar* chars, int length)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        if (parser->versionCheckPasses())
            parser->appendElementText(chars, length);
    });
}

void QVParserLibXML::beginPendingText(bool atReference)
{
    if (m_hasCurrentElementText)
        return;
    m_hasCurrentElementText = true;
    m_pendingText.truncate(0);  // keeps its room for the next text
    m_currentElementTextRange = Range{platform::NotFound, 0};
    m_pendingLayout = PendingLayout{};
    m_pendingLayout.replacementLeads = insideExpansion() && !atReference;
    m_pendingTextInGroup = false;
}

// Which white space at the two ends of a text is layout, which a flush trims away (unless
// spaces are preserved), and which is content:
//   - white space written in the text is layout;
//   - what a character or predefined-entity reference gives ("&#10;", "&#160;") is content;
//   - an entity's replacement text is layout where it meets markup of the same replacement
//     text (an entity that holds indented elements), content elsewhere ("&RE;" standing for
//     a line feed, as stylesheets use it).
void QVParserLibXML::notePendingLayout(QByteArrayView chunk, qsizetype at, ChunkKind kind)
{
    PendingLayout& layout = m_pendingLayout;
    const qsizetype n = chunk.size();
    qsizetype lead = 0;
    while (lead < n && isXMLSpace(chunk[lead]))
        ++lead;
    qsizetype trail = n;
    while (trail > 0 && isXMLSpace(chunk[trail - 1]))
        --trail;
    if (!layout.leadingDone) {
        const bool layoutAtStart =
            kind == ChunkKind::Written || (kind == ChunkKind::Replacement && layout.replacementLeads);
        layout.leadingEnd += layoutAtStart ? lead : 0;
        layout.leadingDone = !layoutAtStart || lead < n;
    }
    const auto noteEnd = [&](qsizetype& trailingStart, bool layoutAtEnd) {
        if (!layoutAtEnd)
            trailingStart = at + n;
        else if (trail > 0)
            trailingStart = at + trail;
    };
    noteEnd(layout.trailingStart, kind == ChunkKind::Written);
    noteEnd(layout.trailingStartInReplacement, kind != ChunkKind::Referenced);
}

QVParserLibXML::ChunkKind QVParserLibXML::chunkKind() const
{
    if (insideExpansion())
        return ChunkKind::Replacement;
    const Range source = eventRange();
    const bool reference = !source.isNotFound() && source.location < quint64(m_XMLString.size())
        && m_XMLString[qsizetype(source.location)] == u'&';
    return reference ? ChunkKind::Referenced : ChunkKind::Written;
}

void QVParserLibXML::appendElementText(const xmlChar* chars, int length)
{
    const QByteArrayView text(reinterpret_cast<const char*>(chars), length);
    beginPendingText(false);
    if (atReferenceLevel()) {
        placeReference(true);
        m_pendingTextInGroup = true;
    }
    notePendingLayout(text, m_pendingText.size(), chunkKind());
    m_pendingText.append(text);
    if (insideExpansion()) {
        // Replacement text adds characters, the reference adds the range.
        const bool within = m_expandedCharacters <= expansionLimit();
        m_expandedCharacters += utf16Length(text);
        if (within && m_expandedCharacters > expansionLimit())
            reportExcessiveExpansion(m_outerEntityReferenceLocation);
        return;
    }
    const Range source = eventRange();
    if (!source.isNotFound()) {
        extendPendingRange(source);
    } else {
        // No source range from the layer: from the position where the chunk was read, as long
        // as its characters.
        Range& range = m_currentElementTextRange;
        if (range.isNotFound())
            range = Range{quint64(qMax<qint64>(consumedPosition(), 0)), 0};
        range.length += quint64(utf16Length(text));
    }
    limitPendingRange();
}

// libxml2 catches entity loops and the exponential "billion laughs", but not a large entity
// referenced many times (a 30 KB text can expand to gigabytes). The replacement text of a
// parse may be ten times the document, and at least ten million characters. Each character
// of it counts once, however deep the reference that gave it.
qint64 QVParserLibXML::expansionLimit() const
{
    return qMax<qint64>(10'000'000, qint64(m_XMLString.size()) * 10);
}

void QVParserLibXML::reportExcessiveExpansion(quint64 location)
{
    qint64 line = -1;
    qint64 column = -1;
    if (!lineColumnForRange(&line, &column, Range{location, 0}))
        line = column = -1;
    const QString file = m_URL.absoluteString();
    addParseErrorWithKindFileLineColumnMessage(
        QStringLiteral("Parse Error"), file.isEmpty() ? QString() : file, line, column,
        QStringLiteral("Entity expansion stopped: the replacement text exceeds %1 characters").arg(expansionLimit()));
    dropPendingText();
    if (m_context)
        m_context->stop();
}

// The pending range runs from its first source to the end of `source`: it covers the text
// as written (CR LF pairs, references), so text ranges meet the ranges of the markup around.
void QVParserLibXML::extendPendingRange(const Range& source)
{
    Range& range = m_currentElementTextRange;
    if (range.isNotFound())
        range = source;
    else if (source.end() > range.location)
        range.length = source.end() - range.location;
}

void QVParserLibXML::limitPendingRange()
{
    Range& range = m_currentElementTextRange;
    const quint64 size = quint64(m_XMLString.size());
    if (range.isNotFound())
        return;
    if (range.location > size)
        range = Range{platform::NotFound, 0};
    else if (range.end() > size)
        range.length = 0;
}

bool QVParserLibXML::flushElementText()
{
    if (!versionCheckPasses())
        return false;
    if (!m_hasCurrentElementText)
        return true;
    const Range range = m_currentElementTextRange;
    const bool isCDATA = m_currentElementTextIsCDATA;
    const bool inGroup = std::exchange(m_pendingTextInGroup, false);
    dropPendingText();  // the characters stay in m_pendingText until the next text starts
    // A text of the group that ends outside its reference's replacement text (after it, or
    // where the next reference begins with markup) is the group's last node.
    const bool closesGroup = inGroup && !(insideExpansion() && m_unplacedReference.isNotFound());
    const auto finish = [&] {
        if (closesGroup)
            closeGroup();
        return true;
    };
    QByteArrayView text(m_pendingText);
    if (!text.isEmpty() && !(m_parent && m_parent->preservesSpaces())) {
        // Markup of an entity's replacement text follows when the flush comes inside it.
        const qsizetype trailingStart = insideExpansion() ? m_pendingLayout.trailingStartInReplacement
                                                          : m_pendingLayout.trailingStart;
        const qsizetype start = qMin(m_pendingLayout.leadingEnd, text.size());
        text = text.sliced(start, qMax(start, qMin(trailingStart, text.size())) - start);
    }
    if (text.isEmpty())
        return finish();
    // Leading and trailing white space stay in the range: it covers the source.
    QVXMLRef<QVXMLTextNode> node = QVXMLNodeFactory(m_document.get()).text(text.data(), text.size());
    if (!node)
        return finish();
    node->setIsCDATA(isCDATA);
    node->setRangeUnadjustedForDocument(range, m_document.get());
    addChildToParent(node);
    ++m_nodeCount;
    if (inGroup) {
        m_group.nodes.push_back(node);
        m_group.range = unionOf(m_group.range, range);
    }
    return finish();
}

void QVParserLibXML::cdata_block(void* userData, const xmlChar* chars, int length)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        if (!parser->versionCheckPasses() || !parser->flushElementText())
            return;
        // The layer gives the whole section; without it the content starts at the consumed
        // position and the range grows by "<![CDATA[" and "]]>".
        const bool wholeSection = !parser->eventRange().isNotFound();
        parser->appendElementText(chars, length);
        Range& range = parser->m_currentElementTextRange;
        if (!parser->insideExpansion() && !wholeSection && !range.isNotFound() && range.location >= 9) {
            range.location -= 9;
            range.length += 12;
            parser->limitPendingRange();
        }
        parser->m_currentElementTextIsCDATA = true;
        parser->flushElementText();
    });
}

void QVParserLibXML::entity_reference(void* userData, const xmlChar* name)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        if (!parser->versionCheckPasses())
            return;
        parser->beginPendingText(parser->m_entityReferenceDepth == 1);
        // Only the outermost reference has a range, as written ("&name;"); so does a
        // reference that is not expanded, which joins the pending text. Its characters reach
        // the text only through the replacement text's own events.
        if (parser->m_entityReferenceDepth > 1)
            return;
        Range source = parser->eventRange();
        if (source.isNotFound() && parser->m_entityReferenceDepth == 1
            && parser->m_outerEntityReferenceLocation != platform::NotFound)
            source = Range{parser->m_outerEntityReferenceLocation, quint64(platform::stringFromUTF8(name).size() + 2)};
        if (parser->m_entityReferenceDepth == 1) {
            // Whose it is shows when the replacement text's first event reaches this level:
            // markup takes it for a group of its own, text for the group of the pending text.
            parser->m_unplacedReference = source;
            return;
        }
        if (!source.isNotFound())
            parser->extendPendingRange(source);
        parser->limitPendingRange();
    });
}

void QVParserLibXML::begin_entity_expansion(void* userData)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        if (!parser->versionCheckPasses())
            return;
        if (++parser->m_entityReferenceDepth == 1) {
            // The layer stands at the reference's "&" while an outermost expansion begins.
            const Range reference = parser->eventRange();
            const qint64 location = reference.isNotFound() ? parser->consumedPosition() : qint64(reference.location);
            parser->m_outerEntityReferenceLocation = location < 0 ? platform::NotFound : quint64(location);
            parser->m_referenceParent = parser->m_parent;
            parser->m_unplacedReference = Range{platform::NotFound, 0};
        }
    });
}

void QVParserLibXML::end_entity_expansion(void* userData)
{
    guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) {
        if (!parser->versionCheckPasses())
            return;
        if (--parser->m_entityReferenceDepth <= 0) {
            parser->m_entityReferenceDepth = 0;
            parser->m_outerEntityReferenceLocation = platform::NotFound;
            parser->m_referenceParent = nullptr;
            // An empty replacement text: its reference joins the pending text.
            if (!parser->m_unplacedReference.isNotFound()) {
                parser->beginPendingText(true);
                parser->extendPendingRange(std::exchange(parser->m_unplacedReference, Range{platform::NotFound, 0}));
                parser->limitPendingRange();
            }
            // An expansion that gave no characters leaves an empty pending text behind only
            // for its reference's range: text that follows joins it ("&empty;a" is one text
            // over both), and a flush with nothing more drops it.
            if (parser->m_hasCurrentElementText && parser->m_pendingText.isEmpty()
                && parser->m_currentElementTextRange.isNotFound())
                parser->dropPendingText();
            if (!parser->m_pendingTextInGroup)
                parser->closeGroup();
        }
    });
}

void QVParserLibXML::placeReference(bool continuesPendingText)
{
    if (m_unplacedReference.isNotFound())
        return;
    const Range reference = std::exchange(m_unplacedReference, Range{platform::NotFound, 0});
    if (continuesPendingText && m_pendingTextInGroup && !m_group.range.isNotFound()) {
        m_group.range = unionOf(m_group.range, reference);
        return;
    }
    closeGroup();
    m_group.parent = m_parent;
    m_group.range = reference;
}

void QVParserLibXML::addToGroup(const QVXMLRef<QVXMLNode>& node)
{
    placeReference(false);
    if (m_group.range.isNotFound() || m_group.parent != m_parent)
        return;
    m_group.nodes.push_back(node);
}

// The group's range is final once it closes: its nodes take it then, each once.
void QVParserLibXML::closeGroup()
{
    if (!m_group.range.isNotFound()) {
        for (const QVXMLRef<QVXMLNode>& node : m_group.nodes)
            node->setRangeUnadjustedForDocument(m_group.range, m_document.get());
    }
    m_group.parent = nullptr;
    m_group.range = Range{platform::NotFound, 0};
    m_group.nodes.clear();
}

xmlEntityPtr QVParserLibXML::get_parameter_entity(void* userData, const xmlChar* name)
{
    return guarded(userData, OnException::StopParse, [&](QVParserLibXML* parser) -> xmlEntityPtr {
        return parser->m_context ? xmlSAX2GetParameterEntity(parser->m_context->context(), name) : nullptr;
    });
}
