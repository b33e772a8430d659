#include "platform/text/ViewText.h"

#include "platform/text/TextBuffer.h"

namespace platform {

namespace {

// Appends the view text of `piece`; `pendingCR` carries a CR at the end of the previous piece
// (its separator is written once the next code unit shows whether an LF pairs with it).
void appendViewText(QString& out, QStringView piece, bool& pendingCR)
{
    for (const QChar c : piece) {
        if (pendingCR) {
            out.append(ViewParagraphSeparator);
            pendingCR = false;
            if (c == u'\n')
                continue;
        }
        if (c == u'\r')
            pendingCR = true;
        else if (c == u'\n')
            out.append(ViewParagraphSeparator);
        else
            out.append(viewCharacterForModelCharacter(c));
    }
}

}  // namespace

QString viewTextForModelText(QStringView model)
{
    QString out;
    out.reserve(model.size());
    bool pendingCR = false;
    appendViewText(out, model, pendingCR);
    if (pendingCR)
        out.append(ViewParagraphSeparator);
    return out;
}

QString viewTextForModelText(const TextBuffer& model, Range range)
{
    QString out;
    out.reserve(qsizetype(range.length));
    bool pendingCR = false;
    model.forEachPiece(range, [&](QStringView piece, quint64) {
        appendViewText(out, piece, pendingCR);
        return true;
    });
    if (pendingCR)
        out.append(ViewParagraphSeparator);
    return out;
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
