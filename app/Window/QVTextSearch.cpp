#include "app/Window/QVTextSearch.h"

#include "platform/text/TextBuffer.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <unicode/uchar.h>
#include <unicode/uregex.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

using platform::NotFound;
using platform::Range;

namespace {

// --- Simple case folding ------------------------------------------------------------------

// The fold of every BMP code unit; surrogates map to themselves (pairs are folded apart).
const std::array<char16_t, 0x10000>& foldTable()
{
    static const auto table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (UChar32 c = 0; c < 0x10000; ++c) {
            const UChar32 folded = U16_IS_SURROGATE(c) ? c : u_foldCase(c, U_FOLD_CASE_DEFAULT);
            // Simple folding stays in the BMP; keep the unit should a version ever disagree.
            (*t)[size_t(c)] = char16_t(folded <= 0xFFFF ? folded : c);
        }
        return t;
    }();
    return *table;
}

// Folds `n` units of `in` into `out` (same length). Case pairs beyond the BMP share their
// lead surrogate, so a pair folds to a pair.
void foldUnits(const QChar* in, qsizetype n, QChar* out)
{
    const std::array<char16_t, 0x10000>& table = foldTable();
    bool surrogates = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        out[i] = QChar(table[c]);
        surrogates |= (c & 0xF800) == 0xD800;
    }
    if (!surrogates)
        return;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (!in[i].isHighSurrogate() || !in[i + 1].isLowSurrogate())
            continue;
        const UChar32 folded = u_foldCase(QChar::surrogateToUcs4(in[i], in[i + 1]), U_FOLD_CASE_DEFAULT);
        if (folded > 0xFFFF) {
            out[i] = QChar(QChar::highSurrogate(char32_t(folded)));
            out[i + 1] = QChar(QChar::lowSurrogate(char32_t(folded)));
        }
        ++i;
    }
}

bool splitsPair(const platform::TextBuffer& text, quint64 at)
{
    return at > 0 && at < text.length() && text.at(qsizetype(at - 1)).isHighSurrogate()
        && text.at(qsizetype(at)).isLowSurrogate();
}

// The text of [start, end) folded (or as it is), in `out`.
void windowText(const platform::TextBuffer& text, quint64 start, quint64 end, bool fold, QString& out)
{
    const QString raw = text.mid(qsizetype(start), qsizetype(end - start));
    if (!fold) {
        out = raw;
        return;
    }
    out.resize(raw.size());
    foldUnits(raw.constData(), raw.size(), out.data());
}

// How much of the text one pass reads and folds: small at first (a match is often near, and
// a filtered search makes many short steps), doubling up to the largest.
constexpr quint64 FirstWindowSize = 2 * 1024;
constexpr quint64 WindowSize = 64 * 1024;

// --- A UText over the buffer's text ---------------------------------------------------------

// What one UText (or a clone of it) owns: the buffer (not owned) and the block it shows.
struct BufferText {
    const platform::TextBuffer* text;
    QString block;
};

constexpr qint64 BlockSize = 32 * 1024;
const UChar EmptyBlock[1] = {0};

BufferText& bufferText(UText* ut) { return *static_cast<BufferText*>(const_cast<void*>(ut->p)); }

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
    if (splitsPair(*b.text, quint64(start)))
        --start;
    if (splitsPair(*b.text, quint64(end)))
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

int64_t nativeLength(UText* ut) { return int64_t(bufferText(ut).text->length()); }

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

int64_t mapOffsetToNative(const UText* ut) { return ut->chunkNativeStart + ut->chunkOffset; }
int32_t mapNativeIndexToUTF16(const UText* ut, int64_t index) { return int32_t(index - ut->chunkNativeStart); }

void closeText(UText* ut)
{
    delete static_cast<BufferText*>(const_cast<void*>(ut->p));
    ut->p = nullptr;
}

UText* cloneText(UText* dest, const UText* src, UBool deep, UErrorCode* status);

const UTextFuncs BufferTextFuncs = {
    sizeof(UTextFuncs), 0, 0, 0, cloneText, nativeLength, accessBlock, extract, nullptr, nullptr,
    mapOffsetToNative, mapNativeIndexToUTF16, closeText, nullptr, nullptr, nullptr,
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

Range rangeByWindows(const QString& pattern, const platform::TextBuffer& text, quint64 from, bool backwards,
                     bool caseInsensitive)
{
    const quint64 length = text.length();
    const quint64 m = quint64(pattern.size());
    const quint64 largest = std::max(WindowSize, 4 * m);
    quint64 window = std::max(FirstWindowSize, 4 * m);
    QString part;
    if (!backwards) {
        // Windows over [from, length) overlapping by m - 1, so no match falls between two.
        for (quint64 start = from; start + m <= length; window = std::min(largest, window * 2)) {
            quint64 end = std::min(length, start + window);
            if (splitsPair(text, end))
                ++end;
            windowText(text, start, end, caseInsensitive, part);
            const qsizetype at = QStringView(part).indexOf(pattern);
            if (at >= 0)
                return {start + quint64(at), m};
            if (end == length)
                break;
            start = end - (m - 1);
        }
        return {NotFound, 0};
    }
    for (quint64 end = from; end >= m; window = std::min(largest, window * 2)) {
        quint64 start = end > window ? end - window : 0;
        if (splitsPair(text, start))
            --start;
        windowText(text, start, end, caseInsensitive, part);
        const qsizetype at = QStringView(part).lastIndexOf(pattern);
        if (at >= 0)
            return {start + quint64(at), m};
        if (start == 0)
            break;
        end = start + (m - 1);
    }
    return {NotFound, 0};
}

// --- Plain strings by their first character ------------------------------------------------
//
// Most steps look for a string whose first character has two or three case forms: the scan
// looks for those units straight in the buffer's chunks (eight at a time) and folds only the
// few places that start like the pattern. Any other string goes through folded windows.

struct CandidateUnits {
    char16_t units[3] = {0, 0, 0};
    int count = 0;  // 0: scan by windows instead
};

// The code units whose fold is `first` (at most three), or none to say "use windows".
CandidateUnits candidateUnits(char16_t first, bool caseInsensitive)
{
    CandidateUnits c;
    if (QChar::isSurrogate(first))
        return c;
    if (!caseInsensitive) {
        c.units[0] = c.units[1] = c.units[2] = first;
        c.count = 1;
        return c;
    }
    // A filtered search asks again for every rejected match: keep the last answer.
    thread_local char16_t lastFirst = 0;
    thread_local CandidateUnits last;
    if (last.count > 0 && lastFirst == first)
        return last;
    const std::array<char16_t, 0x10000>& table = foldTable();
    for (size_t u = 0; u < table.size(); ++u) {
        if (table[u] != first)
            continue;
        if (c.count == 3)
            return CandidateUnits{};
        c.units[c.count++] = char16_t(u);
    }
    for (int i = c.count; i < 3; ++i)
        c.units[i] = c.units[0];
    lastFirst = first;
    last = c;
    return c;
}

// The first (last) index in [0, n) of one of the candidate units; -1 for none.
qsizetype firstCandidate(const char16_t* p, qsizetype n, const CandidateUnits& c)
{
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi16(short(c.units[0]));
    const __m128i b = _mm_set1_epi16(short(c.units[1]));
    const __m128i d = _mm_set1_epi16(short(c.units[2]));
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, a), _mm_cmpeq_epi16(x, b)), _mm_cmpeq_epi16(x, d)));
        if (mask)
            return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == c.units[0] || p[i] == c.units[1] || p[i] == c.units[2])
            return i;
    return -1;
}

qsizetype lastCandidate(const char16_t* p, qsizetype n, const CandidateUnits& c)
{
    qsizetype i = n;
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi16(short(c.units[0]));
    const __m128i b = _mm_set1_epi16(short(c.units[1]));
    const __m128i d = _mm_set1_epi16(short(c.units[2]));
    for (; i >= 8; i -= 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 8));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, a), _mm_cmpeq_epi16(x, b)), _mm_cmpeq_epi16(x, d)));
        if (mask)
            return i - 8 + (31 - __builtin_clz(unsigned(mask))) / 2;
    }
#endif
    while (i-- > 0)
        if (p[i] == c.units[0] || p[i] == c.units[1] || p[i] == c.units[2])
            return i;
    return -1;
}

// Whether the text at `at` reads `pattern` (folded when asked); `piece` starts at `pieceStart`
// and usually holds the whole place.
bool matchesAt(const QString& pattern, const platform::TextBuffer& text, QStringView piece, quint64 pieceStart,
               quint64 at, bool caseInsensitive)
{
    const qsizetype m = pattern.size();
    const qsizetype j = qsizetype(at - pieceStart);
    if (j + m <= piece.size()) {
        const char16_t* p = piece.utf16() + j;
        const char16_t* q = reinterpret_cast<const char16_t*>(pattern.utf16());
        bool surrogates = false;
        qsizetype k = 0;
        if (caseInsensitive) {
            const std::array<char16_t, 0x10000>& table = foldTable();
            for (; k < m && table[p[k]] == q[k]; ++k)
                surrogates |= QChar::isSurrogate(p[k]);
        } else {
            for (; k < m && p[k] == q[k]; ++k) {
            }
        }
        if (k == m)
            return true;
        // Astral letters fold as pairs: only they need the exact comparison.
        if (!caseInsensitive || (!surrogates && !QChar::isSurrogate(p[k])))
            return false;
    }
    QString part;
    windowText(text, at, at + quint64(m), caseInsensitive, part);
    return part == pattern;
}

Range firstByCandidates(const QString& pattern, const platform::TextBuffer& text, quint64 from,
                        const CandidateUnits& first, bool caseInsensitive)
{
    const quint64 length = text.length();
    const quint64 m = quint64(pattern.size());
    Range found{NotFound, 0};
    if (from + m > length)
        return found;
    text.forEachPiece(Range{from, length - from}, [&](QStringView piece, quint64 pieceStart) {
        const char16_t* p = piece.utf16();
        for (qsizetype j = 0; j < piece.size(); ++j) {
            const qsizetype k = firstCandidate(p + j, piece.size() - j, first);
            if (k < 0)
                return true;
            j += k;
            const quint64 at = pieceStart + quint64(j);
            if (at + m > length)
                return false;
            if (matchesAt(pattern, text, piece, pieceStart, at, caseInsensitive)) {
                found = {at, m};
                return false;
            }
        }
        return true;
    });
    return found;
}

Range lastByCandidates(const QString& pattern, const platform::TextBuffer& text, quint64 from,
                       const CandidateUnits& first, bool caseInsensitive)
{
    const quint64 m = quint64(pattern.size());
    if (from < m)
        return {NotFound, 0};
    // Blocks of places where a match may start, from the last one back; each block's pieces
    // are scanned from their ends.
    quint64 block = FirstWindowSize;
    std::vector<std::pair<QStringView, quint64>> pieces;
    for (quint64 end = from - m + 1; end > 0; block = std::min(WindowSize, block * 2)) {
        const quint64 start = end > block ? end - block : 0;
        pieces.clear();
        text.forEachPiece(Range{start, end - start}, [&](QStringView piece, quint64 pieceStart) {
            pieces.emplace_back(piece, pieceStart);
            return true;
        });
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            const auto [piece, pieceStart] = *it;
            for (qsizetype limit = piece.size(); limit > 0;) {
                const qsizetype k = lastCandidate(piece.utf16(), limit, first);
                if (k < 0)
                    break;
                const quint64 at = pieceStart + quint64(k);
                // The piece from the place on, so that the comparison can read on past the block.
                bool matched = false;
                text.forEachPiece(Range{at, text.length() - at}, [&](QStringView whole, quint64 wholeStart) {
                    matched = matchesAt(pattern, text, whole, wholeStart, at, caseInsensitive);
                    return false;
                });
                if (matched)
                    return {at, m};
                limit = k;
            }
        }
        end = start;
    }
    return {NotFound, 0};
}

}  // namespace

QString QVTextSearch::foldedString(const QString& string)
{
    QString folded(string.size(), Qt::Uninitialized);
    foldUnits(string.constData(), string.size(), folded.data());
    return folded;
}

Range QVTextSearch::rangeOfString(const QString& string, const platform::TextBuffer& text, quint64 from,
                                  bool backwards, bool caseInsensitive)
{
    const quint64 length = text.length();
    from = std::min(from, length);
    if (string.isEmpty())
        return {NotFound, 0};
    const QString pattern = caseInsensitive ? foldedString(string) : string;
    const CandidateUnits first = candidateUnits(pattern.front().unicode(), caseInsensitive);
    if (first.count == 0)
        return rangeByWindows(pattern, text, from, backwards, caseInsensitive);
    return backwards ? lastByCandidates(pattern, text, from, first, caseInsensitive)
                     : firstByCandidates(pattern, text, from, first, caseInsensitive);
}

bool QVTextSearch::isValidRegularExpression(const QString& pattern) { return compile(pattern, true) != nullptr; }

Range QVTextSearch::rangeOfRegularExpression(const QString& pattern, const platform::TextBuffer& text, quint64 from,
                                             bool backwards, bool caseInsensitive)
{
    const Regex regex = compile(pattern, caseInsensitive);
    if (!regex)
        return {NotFound, 0};
    const quint64 length = text.length();
    from = std::min(from, length);
    UErrorCode status = U_ZERO_ERROR;
    UText source = UTEXT_INITIALIZER;
    openBufferText(&source, text, &status);
    uregex_setUText(regex.get(), &source, &status);
    // The regex holds its own clone of the UText.
    utext_close(&source);
    if (backwards)
        uregex_setRegion64(regex.get(), 0, int64_t(from), &status);
    else
        uregex_setRegion64(regex.get(), int64_t(from), int64_t(length), &status);
    Range match{NotFound, 0};
    while (U_SUCCESS(status) && uregex_findNext(regex.get(), &status)) {
        const int64_t start = uregex_start64(regex.get(), 0, &status);
        const int64_t end = uregex_end64(regex.get(), 0, &status);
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
