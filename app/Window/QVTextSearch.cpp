#include "app/Window/QVTextSearch.h"

#include "platform/text/TextBuffer.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <unicode/uchar.h>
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
            if (text.splitsSurrogatePair(end))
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
        if (text.splitsSurrogatePair(start))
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

