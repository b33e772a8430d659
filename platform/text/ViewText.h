// How the model text reads in the view's QTextDocument, and back.
//
// The view's document cannot hold some texts as they are: it folds CR LF into one position,
// turns CR and LF into paragraph separators, keeps NEL and LS inside a paragraph (one shows no
// break, the other a wrap), takes U+FDD0 and U+FDD1 for its own frame markers and drops U+FEFF
// at its start. So the view holds a folded copy of the model text, one view character for
// each model character except that a CR LF pair gives one, and every line end of the rule
// (LineEnds.h) starts a block, so that a line of the text is a block of the view:
//
//   model                         view
//   CR LF, lone CR, lone LF       U+2029 (one paragraph separator; a pair's belongs to its CR)
//   NEL, LS, PS                   U+2029
//   U+FDD0, U+FDD1                U+FFFD
//   U+FEFF                        U+2060 (also zero-width and non-breaking)
//   any other code unit           the same code unit
//
// The model text is what the document is: the view is never read back into it except for
// the characters a view-side edit inserted (modelTextForViewText).
#pragma once

#include "platform/Range.h"

#include <QChar>
#include <QString>
#include <QStringView>

namespace platform {

class TextBuffer;

inline constexpr QChar ViewParagraphSeparator = QChar(0x2029);

// The view character of a model code unit that is not part of a line end.
constexpr QChar viewCharacterForModelCharacter(QChar c)
{
    switch (c.unicode()) {
    case 0xFDD0:
    case 0xFDD1:
        return QChar(0xFFFD);
    case 0xFEFF:
        return QChar(0x2060);
    default:
        return c;
    }
}

// The view text of `model`, a whole text or a piece of one that neither begins with the LF
// nor ends with the CR of a CR LF pair (see alignedToLineEnds).
QString viewTextForModelText(QStringView model);
// The same for `range` of a model text (aligned as above).
QString viewTextForModelText(const TextBuffer& model, Range range);

// The model text of characters typed or pasted into the view: each paragraph separator
// becomes LF; the stand-in characters above stay what they are (they were typed as such).
QString modelTextForViewText(QStringView view);

// `range` of `model` widened so that it neither splits a CR LF pair nor starts right after a
// CR or ends right before an LF: the smallest window whose view text is affected by a
// replacement of `range`.
Range alignedToLineEnds(const TextBuffer& model, Range range);

}  // namespace platform
