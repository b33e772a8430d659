// The regular-expression half of QVTextSearch: ICU's matcher over the buffer's chunks through a
// UText (no whole-text copy), and a scan for patterns that start with a literal.
//
// Every match of a pattern such as "QuorvelNeedle[W]ord" starts with its leading literal, so
// the scan looks for the literal's first character straight in the chunks (eight units at a
// time) and lets ICU try only the places that start like the literal, each in the same region
// as a whole-range search: anchors and look-arounds are ICU's own. Backwards, the matches are
// chained from the range's start as findNext chains them, and the last one is taken.
#include "app/Window/QVTextSearch.h"

#include "platform/text/TextBuffer.h"

#include <QScopeGuard>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <unicode/uregex.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

using platform::NotFound;
using platform::Range;

// Named apart: the build may join this file with the plain search's into one unit.
namespace {
namespace regexscan {

// --- A UText over the buffer's text ---------------------------------------------------------

// What one UText (or a clone of it) owns: the buffer (not owned) and the block it shows.
struct BufferText {
    const platform::TextBuffer* text;
    QString block;
};

constexpr qint64 BlockSize = 32 * 1024;
const UChar EmptyBlock[1] = {0};

BufferText& bufferText(UText* ut)
{
    return *static_cast<BufferText*>(const_cast<void*>(ut->p));
}

UBool accessBlock(UText* ut, int64_t index, UBool forward)
{
    BufferText& b = bufferText(ut);
    const qint64 length = qint64(b.text->length());
    index = std::clamp<int64_t>(index, 0, length);
    const bool inside = forward ? (index >= ut->chunkNativeStart && index < ut->chunkNativeLimit)
                                : (index > ut->chunkNativeStart && index <= ut->chunkNativeLimit);
    if (inside) {
        ut->chunkOffset = int32_t(index - ut->chunkNativeStart);
        return true;
    }
    // The block that holds the character after (forwards) or before (backwards) the index.
    qint64 anchor = forward ? index : index - 1;
    anchor = std::clamp<qint64>(anchor, 0, std::max<qint64>(length - 1, 0));
    qint64 start = anchor / BlockSize * BlockSize;
    qint64 end = std::min(length, start + BlockSize);
    // A block never cuts a surrogate pair: it takes the whole pair at either edge.
    if (b.text->splitsSurrogatePair(quint64(start)))
        --start;
    if (b.text->splitsSurrogatePair(quint64(end)))
        ++end;
    b.block = b.text->mid(start, end - start);
    ut->chunkContents = b.block.isEmpty() ? EmptyBlock : reinterpret_cast<const UChar*>(b.block.utf16());
    ut->chunkLength = int32_t(end - start);
    ut->chunkNativeStart = start;
    ut->chunkNativeLimit = end;
    ut->nativeIndexingLimit = ut->chunkLength;
    ut->chunkOffset = int32_t(index - start);
    return forward ? index < length : index > 0;
}

int64_t nativeLength(UText* ut)
{
    return int64_t(bufferText(ut).text->length());
}

int32_t extract(UText* ut, int64_t start, int64_t limit, UChar* dest, int32_t capacity, UErrorCode* status)
{
    if (U_FAILURE(*status))
        return 0;
    const qint64 length = qint64(bufferText(ut).text->length());
    start = std::clamp<int64_t>(start, 0, length);
    limit = std::clamp<int64_t>(limit, start, length);
    const QString part = bufferText(ut).text->mid(start, limit - start);
    const int32_t n = int32_t(part.size());
    std::copy_n(reinterpret_cast<const UChar*>(part.utf16()), std::min(n, capacity), dest);
    if (n < capacity)
        dest[n] = 0;
    else if (n == capacity)
        *status = U_STRING_NOT_TERMINATED_WARNING;
    else
        *status = U_BUFFER_OVERFLOW_ERROR;
    accessBlock(ut, limit, true);
    return n;
}

int64_t mapOffsetToNative(const UText* ut)
{
    return ut->chunkNativeStart + ut->chunkOffset;
}
int32_t mapNativeIndexToUTF16(const UText* ut, int64_t index)
{
    return int32_t(index - ut->chunkNativeStart);
}

void closeText(UText* ut)
{
    delete static_cast<BufferText*>(const_cast<void*>(ut->p));
    ut->p = nullptr;
}

UText* cloneText(UText* dest, const UText* src, UBool deep, UErrorCode* status);

const UTextFuncs BufferTextFuncs = {
    sizeof(UTextFuncs), 0,       0,       0,       cloneText,         nativeLength,
    accessBlock,        extract, nullptr, nullptr, mapOffsetToNative, mapNativeIndexToUTF16,
    closeText,          nullptr, nullptr, nullptr,
};

UText* openBufferText(UText* ut, const platform::TextBuffer& text, UErrorCode* status)
{
    ut = utext_setup(ut, 0, status);
    if (U_FAILURE(*status))
        return ut;
    ut->pFuncs = &BufferTextFuncs;
    ut->p = new BufferText{&text, QString()};
    ut->chunkContents = EmptyBlock;
    ut->chunkLength = 0;
    ut->chunkNativeStart = ut->chunkNativeLimit = -1;  // nothing loaded yet
    accessBlock(ut, 0, true);
    return ut;
}

UText* cloneText(UText* dest, const UText* src, UBool deep, UErrorCode* status)
{
    if (U_FAILURE(*status))
        return dest;
    if (deep) {
        *status = U_UNSUPPORTED_ERROR;
        return dest;
    }
    UText* clone = openBufferText(dest, *static_cast<const BufferText*>(src->p)->text, status);
    if (U_SUCCESS(*status))
        accessBlock(clone, src->chunkNativeStart + src->chunkOffset, true);
    return clone;
}

struct RegexCloser {
    void operator()(URegularExpression* regex) const { uregex_close(regex); }
};
using Regex = std::unique_ptr<URegularExpression, RegexCloser>;

Regex compile(const QString& pattern, bool caseInsensitive)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const uint32_t flags = QVTextSearch::MultiLineFlag | (caseInsensitive ? QVTextSearch::CaseInsensitiveFlag : 0);
    Regex regex(uregex_open(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()), flags,
                            &parseError, &status));
    if (U_FAILURE(status))
        return nullptr;
    return regex;
}

// The compiled pattern of the last call on this thread: a filtered search asks again for every
// rejected match.
URegularExpression* compiled(const QString& pattern, bool caseInsensitive)
{
    struct Last {
        QString pattern;
        bool caseInsensitive = false;
        Regex regex;
    };
    thread_local Last last;
    if (!last.regex || last.pattern != pattern || last.caseInsensitive != caseInsensitive) {
        last.regex = compile(pattern, caseInsensitive);
        last.pattern = pattern;
        last.caseInsensitive = caseInsensitive;
    }
    return last.regex.get();
}

// --- Patterns that start with a literal -------------------------------------------------------

// Characters that stand for themselves in a pattern (outside a set) and that ICU's full case
// folding relates to ASCII characters only.
bool isLiteralCharacter(char16_t u)
{
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    return u != 0 && u < 0x80 && std::char_traits<char>::find(" <>=\"'/:;,_@!%&~-", 17, char(u)) != nullptr;
}

char16_t asciiLower(char16_t u)
{
    return u >= 'A' && u <= 'Z' ? char16_t(u + 0x20) : u;
}

// The literal every match starts with (a leading caret is zero-width), folded when asked;
// empty when there is none to rely on.
QString leadingLiteral(const QString& pattern, bool caseInsensitive)
{
    // An alternative may start a match with anything; \G depends on the previous match.
    if (pattern.contains(u'|') || pattern.contains(QLatin1String("\\G")))
        return QString();
    const qsizetype first = pattern.startsWith(u'^') ? 1 : 0;
    qsizetype end = first;
    while (end < pattern.size() && isLiteralCharacter(pattern[end].unicode()))
        ++end;
    // A quantifier binds the literal's last character alone.
    if (end > first && end < pattern.size() && QStringView(u"*+?{").contains(pattern[end]))
        --end;
    QString literal = pattern.mid(first, end - first);
    if (caseInsensitive)
        for (QChar& c : literal)
            c = QChar(asciiLower(c.unicode()));
    return literal;
}

// The first unit of `u`'s full case folding, remembered per thread (a text may hold many).
char16_t fullFoldStart(char16_t u)
{
    thread_local std::unique_ptr<std::array<char16_t, 0x10000>> known;
    if (!known)
        known = std::make_unique<std::array<char16_t, 0x10000>>();
    char16_t& start = (*known)[u];
    if (start == 0) {
        const UChar in[1] = {u};
        UChar out[4];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(out, 4, in, 1, U_FOLD_CASE_DEFAULT, &status);
        start = U_SUCCESS(status) && n > 0 ? out[0] : u;
    }
    return start;
}

// The first index in [0, n) that may start the literal by its first unit `c` (a superset:
// any non-ASCII unit when folding, for the few that fold to ASCII letters); -1 for none.
qsizetype firstLiteralCandidate(const char16_t* p, qsizetype n, char16_t c, bool caseInsensitive)
{
    const char16_t letterBit = caseInsensitive && c >= 'a' && c <= 'z' ? 0x20 : 0;
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(short(c));
    const __m128i bit = _mm_set1_epi16(short(letterBit));
    const __m128i high = _mm_set1_epi16(short(caseInsensitive ? 0xFF80 : 0));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_cmpeq_epi16(zero, zero);
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i same = _mm_cmpeq_epi16(_mm_or_si128(x, bit), wanted);
        const __m128i nonAscii = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(x, high), zero), ones);
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(same, nonAscii)))
            return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (char16_t(p[i] | letterBit) == c || (caseInsensitive && p[i] >= 0x80))
            return i;
    return -1;
}

// Whether the text at `at` may start a match of the literal that ends by `limit`. ASCII text
// is compared unit by unit; at the first non-ASCII unit (which may fold to several ASCII
// letters) ICU decides. `piece` starts at `pieceStart` and holds `at`.
bool startsLikeLiteral(const platform::TextBuffer& text, QStringView piece, quint64 pieceStart, quint64 at,
                       quint64 limit, const QString& literal, bool caseInsensitive)
{
    const char16_t u = piece[qsizetype(at - pieceStart)].unicode();
    if (u >= 0x80)
        return caseInsensitive && !QChar::isSurrogate(u) && fullFoldStart(u) == literal.front().unicode();
    for (qsizetype k = 0; k < literal.size(); ++k) {
        const quint64 i = at + quint64(k);
        if (i >= limit)
            return false;
        const char16_t t = i - pieceStart < quint64(piece.size()) ? piece[qsizetype(i - pieceStart)].unicode()
                                                                  : text.at(qsizetype(i)).unicode();
        if (t >= 0x80)
            return caseInsensitive;
        if ((caseInsensitive ? asciiLower(t) : t) != literal[k].unicode())
            return false;
    }
    return true;
}

// ICU's find is let try at the one place asked about only (`context` holds it): a place that
// starts like the literal but does not match would otherwise leave ICU scanning the rest.
UBool U_CALLCONV onlyAt(const void* context, int64_t matchIndex)
{
    return matchIndex <= *static_cast<const int64_t*>(context);
}

// The first place at or after `cursor` (before `limit`) that may start a match; NotFound for none.
quint64 nextCandidate(const platform::TextBuffer& text, const QString& literal, quint64 cursor, quint64 limit,
                      bool caseInsensitive)
{
    quint64 found = NotFound;
    const char16_t first = literal.front().unicode();
    text.forEachPiece(Range{cursor, limit - cursor}, [&](QStringView piece, quint64 pieceStart) {
        const char16_t* p = piece.utf16();
        for (qsizetype j = 0; j < piece.size(); ++j) {
            const qsizetype k = firstLiteralCandidate(p + j, piece.size() - j, first, caseInsensitive);
            if (k < 0)
                return true;
            j += k;
            const quint64 at = pieceStart + quint64(j);
            if (startsLikeLiteral(text, piece, pieceStart, at, limit, literal, caseInsensitive)) {
                found = at;
                return false;
            }
        }
        return true;
    });
    return found;
}

// The first match starting at or after `cursor` in the regex's region [start, limit): ICU tries
// each place that starts like the literal (none other can match) in that region, so that the
// region's bounds mean what they mean to ICU.
Range nextByLiteral(URegularExpression* regex, const QString& literal, const platform::TextBuffer& text, quint64 start,
                    quint64 limit, quint64 cursor, bool caseInsensitive)
{
    int64_t place = 0;
    UErrorCode status = U_ZERO_ERROR;
    uregex_setFindProgressCallback(regex, onlyAt, &place, &status);
    while (U_SUCCESS(status) && cursor < limit) {
        const quint64 at = nextCandidate(text, literal, cursor, limit, caseInsensitive);
        if (at == NotFound)
            break;
        place = int64_t(at);
        uregex_setRegionAndStart(regex, int64_t(start), int64_t(limit), place, &status);
        if (U_SUCCESS(status) && uregex_findNext(regex, &status)) {
            const int64_t matchStart = uregex_start64(regex, 0, &status);
            const int64_t matchEnd = uregex_end64(regex, 0, &status);
            if (U_SUCCESS(status) && matchEnd > matchStart)
                return {quint64(matchStart), quint64(matchEnd - matchStart)};
            break;
        }
        // Stopped past the place: no match starts there; on to the next one.
        if (status != U_REGEX_STOPPED_BY_CALLER)
            break;
        status = U_ZERO_ERROR;
        cursor = at + 1;
    }
    return {NotFound, 0};
}

// Forwards the first match in [from, length); backwards the last of the matches chained from
// 0 in [0, from), as findNext chains them.
Range rangeByLiteral(URegularExpression* regex, const QString& literal, const platform::TextBuffer& text, quint64 from,
                     bool backwards, bool caseInsensitive)
{
    if (!backwards)
        return nextByLiteral(regex, literal, text, from, text.length(), from, caseInsensitive);
    Range last{NotFound, 0};
    for (quint64 cursor = 0;;) {
        const Range match = nextByLiteral(regex, literal, text, 0, from, cursor, caseInsensitive);
        if (match.isNotFound())
            return last;
        last = match;
        cursor = match.end();
    }
}

}  // namespace regexscan
}  // namespace

bool QVTextSearch::isValidRegularExpression(const QString& pattern)
{
    return regexscan::compiled(pattern, true) != nullptr;
}

Range QVTextSearch::rangeOfRegularExpression(const QString& pattern, const platform::TextBuffer& text, quint64 from,
                                             bool backwards, bool caseInsensitive)
{
    using namespace regexscan;
    URegularExpression* regex = compiled(pattern, caseInsensitive);
    if (!regex)
        return {NotFound, 0};
    const quint64 length = text.length();
    from = std::min(from, length);
    const QString literal = leadingLiteral(pattern, caseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    UText source = UTEXT_INITIALIZER;
    openBufferText(&source, text, &status);
    uregex_setUText(regex, &source, &status);
    // The regex holds its own clone of the UText; it lets go of it when done.
    utext_close(&source);
    const auto detach = qScopeGuard([regex] {
        UErrorCode ignored = U_ZERO_ERROR;
        uregex_setText(regex, EmptyBlock, 0, &ignored);
        uregex_setFindProgressCallback(regex, nullptr, nullptr, &ignored);
    });
    if (U_FAILURE(status))
        return {NotFound, 0};
    if (!literal.isEmpty())
        return rangeByLiteral(regex, literal, text, from, backwards, caseInsensitive);
    if (backwards)
        uregex_setRegion64(regex, 0, int64_t(from), &status);
    else
        uregex_setRegion64(regex, int64_t(from), int64_t(length), &status);
    Range match{NotFound, 0};
    while (U_SUCCESS(status) && uregex_findNext(regex, &status)) {
        const int64_t start = uregex_start64(regex, 0, &status);
        const int64_t end = uregex_end64(regex, 0, &status);
        if (U_FAILURE(status))
            break;
        match = {quint64(start), quint64(end - start)};
        // Forwards the first match decides; backwards the last one.
        if (!backwards)
            break;
    }
    if (U_FAILURE(status) || match.length == 0)
        return {NotFound, 0};
    return match;
}
