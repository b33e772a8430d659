#include "app/Window/QVTextSearch.h"

#include "platform/text/TextBuffer.h"

#include <unicode/uchar.h>
#include <unicode/uregex.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <memory>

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
    const quint64 m = quint64(string.size());
    from = std::min(from, length);
    if (m == 0)
        return {NotFound, 0};
    const QString pattern = caseInsensitive ? foldedString(string) : string;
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
