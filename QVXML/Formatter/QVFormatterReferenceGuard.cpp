#include "QVXML/Formatter/QVFormatterReferenceGuard.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace {

// The private-use area of the Basic Multilingual Plane: single UTF-16 units that are valid
// XML characters and that no converter changes.
constexpr char16_t FirstCandidate = 0xE000;
constexpr char16_t LastCandidate = 0xF8FF;
constexpr int CandidateCount = LastCandidate - FirstCandidate + 1;

char16_t unusedSentinel(const QString& text)
{
    // Most texts hold no private-use character at all: the highest unit of each block tells
    // (a loop the compiler vectorises); only a block that reaches the area is looked into.
    const auto* const units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    bool any = false;
    constexpr qsizetype Block = 4096;
    for (qsizetype from = 0; from < size && !any; from += Block) {
        const qsizetype to = std::min(size, from + Block);
        char16_t highest = 0;
        for (qsizetype i = from; i < to; ++i)
            highest = std::max(highest, units[i]);
        if (highest < FirstCandidate)
            continue;
        for (qsizetype i = from; i < to; ++i)
            any |= char16_t(units[i] - FirstCandidate) < CandidateCount;
    }
    if (!any)
        return FirstCandidate;
    std::bitset<CandidateCount> used;
    for (const QChar c : text) {
        if (c.unicode() >= FirstCandidate && c.unicode() <= LastCandidate)
            used.set(c.unicode() - FirstCandidate);
    }
    for (int i = 0; i < CandidateCount; ++i) {
        if (!used.test(i))
            return char16_t(FirstCandidate + i);
    }
    return 0;
}

bool isASCIIDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isASCIIDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Close to XML's name characters; anything from U+00C0 up (surrogates included) counts, as
// the ranges of non-ASCII name characters are wide and libxml2 checks the names anyway.
bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0xC0;
}

bool isNameCharacter(char16_t c)
{
    return isNameStart(c) || isASCIIDigit(c) || c == u'-' || c == u'.' || c == 0xB7;
}

// Whether `c` is a character XML allows.
bool isXMLCharacter(qint64 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The code point of the character reference "&#...;" at `i` and its length in `length`;
// -1 when none starts there. Values beyond Unicode read as -1 too.
qint64 characterReference(const QString& text, qsizetype i, qsizetype* length)
{
    const qsizetype size = text.size();
    if (i + 3 >= size || text[i + 1] != u'#')
        return -1;
    qsizetype j = i + 2;
    const bool hex = text[j] == u'x';
    if (hex)
        ++j;
    qint64 value = 0;
    const qsizetype digits = j;
    for (; j < size; ++j) {
        const char16_t c = text[j].unicode();
        if (hex && isHexDigit(c))
            value = value * 16 + (isASCIIDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10);
        else if (!hex && isASCIIDigit(c))
            value = value * 10 + (c - u'0');
        else
            break;
        if (value > 0x10FFFF)
            return -1;
    }
    if (j == digits || j >= size || text[j] != u';')
        return -1;
    *length = j + 1 - i;
    return value;
}

// The length of the well-formed reference that starts with the "&" at `i`, or 0 when none
// does (libxml2 then reports the malformed one).
qsizetype referenceLength(const QString& text, qsizetype i)
{
    const qsizetype size = text.size();
    if (i + 1 < size && text[i + 1] == u'#') {
        qsizetype length = 0;
        return isXMLCharacter(characterReference(text, i, &length)) ? length : 0;
    }
    qsizetype j = i + 1;
    if (j >= size || !isNameStart(text[j].unicode()))
        return 0;
    while (j < size && isNameCharacter(text[j].unicode()))
        ++j;
    return j < size && text[j] == u';' ? j + 1 - i : 0;
}

}  // namespace

void QVFormatterReferenceGuard::find(const QString& text, std::vector<bool>* protects)
{
    if (!text.contains(u'&'))
        return;
    m_sentinel = unusedSentinel(text);
    if (!m_sentinel)
        return;
    // A reference holds no "&", so skipping past it skips none.
    const qsizetype size = text.size();
    for (qsizetype i = text.indexOf(u'&'); i >= 0 && i < size; i = text.indexOf(u'&', i + 1)) {
        const qsizetype length = referenceLength(text, i);
        if (protects)
            protects->push_back(length > 0);
        if (length == 0)
            continue;
        ++m_protectedCount;
        i += length - 1;
    }
}

QVFormatterReferenceGuard::QVFormatterReferenceGuard(const QString& text)
{
    find(text, nullptr);
}

QVFormatterReferenceGuard::QVFormatterReferenceGuard(const QString& text, QByteArray& utf8)
{
    // Whether each "&" opens a well-formed reference, in order: the k-th "&" of the text is
    // the k-th "&" byte of its UTF-8 (no other byte of UTF-8 is 0x26).
    std::vector<bool> protects;
    find(text, &protects);
    if (m_protectedCount == 0)
        return;
    const QByteArray sentinel = QString(QChar(m_sentinel)).toUtf8();
    const qsizetype oldSize = utf8.size();
    utf8.resize(oldSize + m_protectedCount * (sentinel.size() - 1));
    // From the back, each stretch between two "&" moves right by the growth before it.
    char* const data = utf8.data();
    qsizetype read = oldSize;
    qsizetype write = utf8.size();
    for (auto k = qsizetype(protects.size()); k > 0 && read > 0;) {
        const void* found = memrchr(data, '&', size_t(read));
        if (!found)
            break;
        const qsizetype at = static_cast<const char*>(found) - data;
        const qsizetype tail = read - at - 1;
        write -= tail;
        std::memmove(data + write, data + at + 1, size_t(tail));
        if (protects[size_t(--k)]) {
            write -= sentinel.size();
            std::memcpy(data + write, sentinel.constData(), size_t(sentinel.size()));
        } else {
            data[--write] = '&';
        }
        read = at;
    }
    Q_ASSERT(write == read);
}

QString QVFormatterReferenceGuard::protectedPart(QStringView part) const
{
    QString text = part.toString();
    if (!m_sentinel || m_protectedCount == 0)
        return text;
    const qsizetype size = text.size();
    for (qsizetype i = text.indexOf(u'&'); i >= 0 && i < size; i = text.indexOf(u'&', i + 1)) {
        const qsizetype length = referenceLength(text, i);
        if (length == 0)
            continue;
        text[i] = QChar(m_sentinel);
        i += length - 1;
    }
    return text;
}

qint64 QVFormatterReferenceGuard::restore(QString& text) const
{
    if (!m_sentinel || m_protectedCount == 0)
        return 0;
    // Character references in a dump come only from an encoding that cannot hold a character
    // (the sentinel among them); mostly there are none, and the sentinel stands as itself.
    bool characterReferences = false;
    for (qsizetype i = text.indexOf(u'&'); i >= 0 && !characterReferences; i = text.indexOf(u'&', i + 1))
        characterReferences = i + 1 < text.size() && text[i + 1] == u'#';
    qint64 count = 0;
    if (!characterReferences) {
        // Found by the vectorised search: sentinels are few in a long text.
        QChar* const data = text.data();
        for (qsizetype i = text.indexOf(QChar(m_sentinel)); i >= 0; i = text.indexOf(QChar(m_sentinel), i + 1)) {
            data[i] = u'&';
            ++count;
        }
        return count;
    }
    const qsizetype size = text.size();
    QChar* const data = text.data();
    // In place: every form is at least as long as the "&" it stands for.
    qsizetype write = 0;
    for (qsizetype read = 0; read < size; ++read) {
        const char16_t c = data[read].unicode();
        qsizetype length = 1;
        if (c == m_sentinel || (c == u'&' && characterReference(text, read, &length) == m_sentinel)) {
            data[write++] = u'&';
            ++count;
            read += length - 1;
        } else {
            data[write++] = c;
        }
    }
    text.truncate(write);
    return count;
}
