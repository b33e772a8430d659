/*
 * Logs replacements in call order and answers a query by undoing them newest first, splitting the
 * asked range as it goes. Each logged position counts in the text left by the changes before it,
 * so a skipped or reordered call shifts later answers.
 */
#include "app/Edit/QVMarkupMirror.h"

#include "QVXML/Markup/QVMarkedUpText.h"

using platform::Range;

void QVMarkupMirror::reset(std::shared_ptr<const QVMarkedUpText> text)
{
    // Old positions mean nothing in the new text, so the log goes with the old one.
    m_text = std::move(text);
    m_edits.clear();
}

void QVMarkupMirror::replaceCharacters(Range replaced, quint64 newLength)
{
    if (!m_text || replaced.location == platform::NotFound)
        return;
    m_edits.push_back({replaced.location, replaced.length, newLength});
}

std::vector<QVMarkupMirror::Piece> QVMarkupMirror::piecesForRange(Range range) const
{
    if (!m_text || range.location == platform::NotFound || range.length == 0)
        return {};
    // Walk the changes back from the newest: a piece in the text after a change maps to the
    // text before it, except what the change put in (gone) and what follows it (shifted).
    struct Mapped {
        quint64 current, location, length;
    };
    std::vector<Mapped> pieces{{range.location, range.location, range.length}};
    std::vector<Mapped> next;
    for (auto edit = m_edits.rbegin(); edit != m_edits.rend() && !pieces.empty(); ++edit) {
        next.clear();
        const quint64 start = edit->location, end = edit->location + edit->newLength;
        for (const Mapped& p : pieces) {
            const quint64 pEnd = p.location + p.length;
            if (p.location < start) {
                const quint64 before = std::min(pEnd, start) - p.location;
                next.push_back({p.current, p.location, before});
            }
            // With 2 units at 10 replaced by 5, live 8 to 20 yields 8 to 10 unchanged, and 15 to
            // 20 mapped to 12 to 17; a piece wholly inside 10 to 15 vanishes.
            if (pEnd > end) {
                const quint64 from = std::max(p.location, end);
                next.push_back({p.current + (from - p.location), from - edit->newLength + edit->oldLength, pEnd - from});
            }
        }
        pieces.swap(next);
    }
    std::vector<Piece> answer;
    const quint64 length = m_text->length();
    for (const Mapped& p : pieces) {
        // Locations are now in the result's text; whatever lies past its end is dropped or cut.
        if (p.location >= length)
            continue;
        answer.push_back({Range{p.current, std::min(p.length, length - p.location)}, p.location});
    }
    return answer;
}
