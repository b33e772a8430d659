#include "platform/text/ViewText.h"

#include "platform/text/LineEnds.h"
#include "platform/text/TextBuffer.h"

namespace platform {

namespace {

// Writes the view text of `piece` at `out` and answers the end; `pendingCR` carries a CR at
// the end of the previous piece (its separator is written once the next code unit shows
// whether an LF pairs with it). `out` has room for one code unit per model code unit.
QChar* writeViewText(QChar* out, QStringView piece, bool& pendingCR)
{
    for (const QChar c : piece) {
        if (pendingCR) {
            *out++ = ViewParagraphSeparator;
            pendingCR = false;
            if (c == u'\n')
                continue;
        }
        if (c == u'\r')
            pendingCR = true;
        else if (isLineEnd(c.unicode()))
            *out++ = ViewParagraphSeparator;
        else
            *out++ = viewCharacterForModelCharacter(c);
    }
    return out;
}

QString finished(QString& out, QChar* end, bool pendingCR)
{
    if (pendingCR)
        *end++ = ViewParagraphSeparator;
    out.truncate(end - out.constData());
    return out;
}

}  // namespace

QString viewTextForModelText(QStringView model)
{
    QString out(model.size(), Qt::Uninitialized);
    bool pendingCR = false;
    QChar* const end = writeViewText(out.data(), model, pendingCR);
    return finished(out, end, pendingCR);
}

QString viewTextForModelText(const TextBuffer& model, Range range)
{
    QString out(qsizetype(std::min(range.length, model.length())), Qt::Uninitialized);
    bool pendingCR = false;
    QChar* end = out.data();
    model.forEachPiece(range, [&](QStringView piece, quint64) {
        end = writeViewText(end, piece, pendingCR);
        return true;
    });
    return finished(out, end, pendingCR);
}

QString modelTextForViewText(QStringView view)
{
    QString out = view.toString();
    out.replace(ViewParagraphSeparator, QLatin1Char('\n'));
    return out;
}

Range alignedToLineEnds(const TextBuffer& model, Range range)
{
    const quint64 length = model.length();
    quint64 from = std::min(range.location, length);
    quint64 to = std::min(range.end(), length);
    if (from > 0 && model.at(qsizetype(from - 1)) == u'\r')
        --from;
    if (to < length && model.at(qsizetype(to)) == u'\n')
        ++to;
    return Range{from, to - from};
}

}  // namespace platform
