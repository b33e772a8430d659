// Attribute values as they read. Without entity substitution libxml2 hands a value over with
// "&#38;" for each ampersand (so that a later pass could tell it from a reference) and with
// references to the document's own entities left as written. The tree holds what the value
// means: ampersands as themselves and references replaced by their replacement text, whose
// white space characters become spaces (XML 1.0, 3.3.3).
#include "QVXML/Parser/QVParserLibXML.h"

#include <libxml/entities.h>
#include <libxml/parserInternals.h>

#include <cstring>

namespace {

// Entities within entities deeper than this are left as written; libxml2 has already refused
// loops and runaway growth while it read the value.
constexpr int MaxReferenceDepth = 40;

// The code point of "#38" or "#x26" (the reference's text between "&" and ";"); 0 when it
// names none.
char32_t codePointOf(QByteArrayView reference)
{
    const bool hex = reference.size() > 2 && reference[1] == 'x';
    const QByteArrayView digits = reference.sliced(hex ? 2 : 1);
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    bool ok = false;
    const uint code = QByteArray(digits.data(), digits.size()).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return char32_t(code);
}

void appendUTF8(QByteArray& out, char32_t code)
{
    xmlChar bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), xmlCopyCharMultiByte(bytes, int(code)));
}

}  // namespace

const char* QVParserLibXML::attributeValue(const char* value, QByteArray& decoded)
{
    if (!std::strchr(value, '&'))
        return value;
    // libxml2 checks what an entity in an attribute value would give only once per entity,
    // and never expands it: the replacement text added here counts against the parse's
    // limit, as that of references in content does, so that a large entity named in many
    // attribute values cannot blow the tree up either.
    const qint64 literal = qint64(std::strlen(value));
    const qint64 limit = literal + qMax<qint64>(0, expansionLimit() - m_expandedCharacters) + 1;
    decoded.truncate(0);
    decodeAttributeValue(decoded, value, false, 0, limit);
    const bool within = m_expandedCharacters <= expansionLimit();
    m_expandedCharacters += qMax<qint64>(0, decoded.size() - literal);
    if (within && m_expandedCharacters > expansionLimit())
        reportExcessiveExpansion(consumedPosition());
    return decoded.constData();
}

// Stops adding once `out` holds `limit` bytes.
void QVParserLibXML::decodeAttributeValue(QByteArray& out, const char* text, bool isReplacementText, int depth,
                                          qint64 limit)
{
    for (const char* p = text; *p && out.size() < limit;) {
        const char c = *p;
        if (c != '&') {
            // libxml2 has normalised the value itself; replacement text is normalised here.
            out += isReplacementText && (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
            ++p;
            continue;
        }
        const char* const semicolon = std::strchr(p, ';');
        if (!semicolon) {
            out += p;
            break;
        }
        const QByteArrayView reference(p + 1, semicolon - p - 1);
        const QByteArrayView asWritten(p, semicolon + 1 - p);
        p = semicolon + 1;
        if (reference.startsWith('#')) {
            if (const char32_t code = codePointOf(reference))
                appendUTF8(out, code);
            else
                out += asWritten;
            continue;
        }
        const xmlEntityPtr entity = depth < MaxReferenceDepth && !reference.isEmpty()
                                        ? getEntity(reinterpret_cast<const xmlChar*>(reference.toByteArray().constData()))
                                        : nullptr;
        const char* const content = entity ? reinterpret_cast<const char*>(entity->content) : nullptr;
        if (content && entity->etype == XML_INTERNAL_PREDEFINED_ENTITY)
            out += content;
        else if (content && entity->etype == XML_INTERNAL_GENERAL_ENTITY)
            decodeAttributeValue(out, content, true, depth + 1, limit);
        else
            out += asWritten;  // unknown or external: libxml2 has reported it
    }
}
