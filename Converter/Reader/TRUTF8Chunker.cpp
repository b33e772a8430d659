/*
 * Cuts a UTF-16 text into pieces of bounded length, converts each one to UTF-8 and passes it to a
 * callback. forEachChunk chooses the boundaries and utf8WithReplacement converts each piece
 * without knowing its neighbours. A boundary inside a surrogate pair would therefore turn one
 * character into two U+FFFD.
 */
#include "Converter/Reader/TRUTF8Chunker.h"

#include "Converter/Base/TRUTF16.h"

#include <QString>

#include <algorithm>

namespace {

bool textHasUnpairedSurrogate(QStringView text)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = text[i].unicode();
        if (!TRUTF16::isSurrogateCharacter(unit))
            continue;
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

}  // namespace

QByteArray TRUTF8Chunker::utf8WithReplacement(QStringView text)
{
    // The scan spares well-formed text the second UTF-16 copy that the repair below needs.
    if (!textHasUnpairedSurrogate(text))
        return text.toUtf8();
    QString repaired;
    repaired.reserve(text.size());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < length && text[i + 1].isLowSurrogate()) {
            repaired.append(unit);
            repaired.append(text[++i]);
        } else if (TRUTF16::isSurrogateCharacter(unit.unicode())) {
            repaired.append(QChar(QChar::ReplacementCharacter));
        } else {
            repaired.append(unit);
        }
    }
    return repaired.toUtf8();
}

bool TRUTF8Chunker::forEachChunk(QStringView text, qsizetype chunkLength,
                                 const std::function<bool(const QByteArray& bytes)>& consume)
{
    // With a length of 1, a chunk starting on a pair would be shortened to 0 and the loop would
    // never advance.
    chunkLength = std::max<qsizetype>(chunkLength, 2);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype length = std::min(chunkLength, text.size() - position);
        const qsizetype end = position + length;
        // With length 4 and "abc" followed by a pair, end is 4 and falls between the halves: this
        // chunk shrinks to 3 and the pair opens the next one.
        if (end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
            --length;
        if (!consume(utf8WithReplacement(text.mid(position, length))))
            return false;
        position += length;
    }
    return true;
}
