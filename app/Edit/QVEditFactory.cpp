// QVEdit: the factory. The rules are tried in this order; the first that applies decides.
//   1. no edited range: no edit;
//   2. completing: QVEditCompletion without a fragment;
//   3. inside a CDATA section: QVEdit without a fragment;
//   4. more than one character holding "<" or ">": the new-markup predicates, fragment E;
//   5. otherwise the last "<", ">", "&" or ";" before the change decides: none, no fragment;
//      "&" (inside a reference), no fragment; "<" the tag rule; ">" the text rule; ";" the
//      last "<" or ">" decides in its place (none: the text rule).
#include "app/Edit/QVEdit.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLNode.h"
#include "app/Edit/QVEditCDATA.h"
#include "app/Edit/QVEditClosingTag.h"
#include "app/Edit/QVEditComment.h"
#include "app/Edit/QVEditCompletion.h"
#include "app/Edit/QVEditDTD.h"
#include "app/Edit/QVEditExistingElement.h"
#include "app/Edit/QVEditNewComment.h"
#include "app/Edit/QVEditNewElementOpeningTag.h"
#include "app/Edit/QVEditNewElementWithClosingTag.h"
#include "app/Edit/QVEditNewSelfClosingElement.h"
#include "app/Edit/QVEditSource.h"
#include "app/Edit/QVEditWhitespace.h"
#include "app/Editor/QVTextView.h"

using platform::NotFound;
using platform::Range;
using platform::TextBuffer;
using platform::TextStorage;

namespace {

// Its location is exactly NotFound, the one huge value the QVEdit constructor accepts without
// reporting an overflow.
constexpr Range NoFragment{NotFound, 0};

// A failed consistency check: reported, and the change goes to a full markup.
struct InvalidState {
    QString detail;
};

// The classification of one change, before the edit object is made.
struct Decision {
    // Plain and Completion come with NoFragment; Generic comes with or without one. A new kind
    // also needs a case in makeEdit, or it ends up as a plain QVEdit without a fragment.
    enum Class {
        Plain,
        Completion,
        DTD,
        Generic,
        Text,
        Whitespace,
        ClosingTag,
        Comment,
        CDATA,
        NewComment,
        NewElementWithClosingTag,
        NewSelfClosingElement,
        ExistingElement,
        NewElementOpeningTag
    } kind;
    Range fragment;
};

// Reads the change once and sorts it by looking at the text on both sides. It keeps references to
// the view, the storage and the storage's text, so it must not outlive them or be used after the
// text changes again.
class Classifier {
public:
    // n is computed from T, so T has to stay declared ahead of n: members are initialised in
    // declaration order.
    Classifier(const QVTextView& view, const TextStorage& storage)
        : m_view(view), m_storage(storage), T(storage.string()), n(T.length()), E(storage.editedRange()),
          C(storage.changeInLength())
    {
    }

    Decision decide() const
    {
        // Tested ahead of everything else, so whatever brackets the completion inserts, its
        // changes never reach the markup rules.
        if (m_view.isCompleting())
            return {Decision::Completion, NoFragment};
        // Within CDATA "<" and "&" are ordinary characters, so the bracket searches below would
        // misjudge the change.
        if (m_view.locationIsInCDATANodeAt(E.location))
            return {Decision::Plain, NoFragment};
        // A single typed "<" or ">" fails the length test and goes on to the search below; a
        // pasted "<b/>" has length 4 and passes. Once here the change is settled by newMarkup,
        // which answers no fragment when no predicate holds.
        if (E.length > 1 && E.location < n && T.indexOfAny(u"<>", qsizetype(E.location), qsizetype(end(E))) >= 0)
            return newMarkup();
        const quint64 L = std::min(n, E.location);
        const qsizetype p = T.lastIndexOfAny(u"<>&;", qsizetype(L));
        if (p < 0)
            return {Decision::Generic, NoFragment};
        switch (T.at(p).unicode()) {
        case u'&':
            return {Decision::Plain, NoFragment};
        case u'>':
            return textRule(L);
        case u'<':
            return tagRule(p);
        default: {  // ';': the end of a reference
            // A reference can stand in an attribute value or in character data, and the bracket
            // before it tells which. After the ";" of <a t="&amp;x"> the last bracket is "<", so
            // the tag rule applies; in <p>&amp;x it is ">", so the text rule does.
            const qsizetype bracket = T.lastIndexOfAny(u"<>", qsizetype(L));
            if (bracket >= 0 && T.at(bracket) == u'<')
                return tagRule(bracket);
            return textRule(L);
        }
        }
    }

private:
    // Clips to the text's length, so the search in decide never runs past the last character.
    quint64 end(Range range) const { return std::min(range.end(), n); }

    // The first predicate that holds wins, so reordering these tests can change the class of an
    // edit. Each match uses E itself as the fragment, so surrounding text is not included in it.
    Decision newMarkup() const
    {
        const TextBuffer& text = T;
        if (QVEdit::editWithChangeInLengthAddsNewSelfClosingElementToString(E, C, text))
            return {Decision::NewSelfClosingElement, E};
        if (QVEdit::editWithChangeInLengthAddsNewElementToString(E, C, text))
            return {Decision::NewElementWithClosingTag, E};
        if (QVEdit::editWithChangeInLengthAddsNewElementClosingTagToString(E, C, text))
            return {Decision::ClosingTag, E};
        if (QVEdit::editWithChangeInLengthChangesElementToSelfClosingInAttributedString(E, C, m_storage))
            return {Decision::ExistingElement, E};
        if (QVEdit::editWithChangeInLengthChangesSelfClosingElementToHaveClosingTagInAttributedString(E, C, m_storage))
            return {Decision::ExistingElement, E};
        if (QVEdit::editWithChangeInLengthAddsNewCommentToString(E, C, text))
            return {Decision::NewComment, E};
        if (QVEdit::editWithChangeInLengthAddsNewElementOpeningTagToString(E, C, text))
            return {Decision::NewElementOpeningTag, E};
        return {Decision::Plain, NoFragment};
    }

    bool isWithinComment() const
    {
        return QVEdit::editWithChangeInLengthIsWithinCommentNodeInAttributedString(E, C, m_storage);
    }

    // The whole comment as it now stands: its stored range grown by the change.
    Decision commentRule() const
    {
        // Relies on isWithinComment having just answered true for the same change, since the node
        // is used without a null test. With a stored range of {10, 20} and three characters typed,
        // the fragment is {10, 23}.
        const QVXMLRef<QVXMLNode> comment = QVAttributedStringExtensions::nodeAt(m_storage, E.location);
        const Range range = comment->range();
        const qint64 length = qint64(range.length) + C;
        // The sum is signed so that a deletion longer than the stored range shows as negative:
        // length 5 with C = -9 gives -4, which is reported instead of wrapping to a huge length.
        if (length < 0 || range.location + quint64(length) > n)
            throw InvalidState{platform::format("invalid state: [string length] (%lu) < comment end (%lu)!", n,
                                                range.location + quint64(std::max<qint64>(length, 0)))};
        return {Decision::Comment, Range{range.location, quint64(length)}};
    }

    // The change follows the unclosed "<" at p.
    Decision tagRule(qsizetype p) const
    {
        const qsizetype q = T.indexOfAny(u"<>", qsizetype(std::min(E.location, n)), qsizetype(n));
        // No bracket follows, so the tag is still being typed and the fragment takes the rest of
        // the text: <p>hi<b cl has p = 5 and n = 10, giving {5, 5}.
        if (q < 0) {
            if (n < quint64(p))
                throw InvalidState{
                    platform::format("invalid state: [string length] (%lu) < startOfFragment.location (%lu)!", n, quint64(p))};
            return {Decision::Generic, Range{quint64(p), n - quint64(p)}};
        }
        // Has to come before the test for "<" at q, because a comment may hold a "<" of its own
        // and would otherwise lose its fragment.
        if (isWithinComment())
            return commentRule();
        // Another tag opens before this one closes, as in "<a <b>", so no single tag can be cut
        // out for parsing.
        if (T.at(q) == u'<')
            return {Decision::Plain, NoFragment};
        if (n < E.location)
            throw InvalidState{
                platform::format("invalid state: [string length] (%lu) < editedRange.location (%lu)!", n, E.location)};
        if (q + 1 < p)
            throw InvalidState{platform::format(
                "invalid state: (endOfFragment.location + 1) (%lu) < startOfFragment.location (%lu)!", quint64(q + 1),
                quint64(p))};
        // Both brackets are included: for "<a b>" at the start of the text, p = 0 and q = 4 give
        // {0, 5}.
        const Range fragment{quint64(p), quint64(q + 1 - p)};
        // The "<" and the whole opener must fit inside the fragment, so "!--" needs at least 4
        // characters and "![CDATA[" at least 9. This keeps the match from reading beyond the
        // closing bracket.
        const auto follows = [&](QStringView opener) {
            return fragment.length >= quint64(opener.size()) + 1 && T.mid(p + 1, opener.size()) == opener;
        };
        if (T.at(p + 1) == u'/')
            return {Decision::ClosingTag, fragment};
        if (follows(u"!--"))
            return {Decision::Comment, fragment};
        if (follows(u"![CDATA["))
            return {Decision::CDATA, fragment};
        // Must follow the comment and CDATA tests, whose openers also begin with "!"; placed
        // earlier it would claim both.
        if (T.at(p + 1) == u'!')
            return {Decision::DTD, fragment};
        return {Decision::Generic, fragment};
    }

    // The change follows a ">" or a reference's ";": character data up to the next "<" or "&".
    Decision textRule(quint64 L) const
    {
        if (isWithinComment())
            return commentRule();
        const qsizetype s = T.lastIndexOfAny(u"<>&;", qsizetype(L));
        // The search begins at the start of the edited range, so markup characters inside the new
        // text also end the fragment.
        const qsizetype r = T.indexOfAny(u"<&", qsizetype(std::min(E.location, n)), qsizetype(n));
        if (n < E.location)
            throw InvalidState{
                platform::format("invalid state: [string length] (%lu) < editedRange.location (%lu)!", n, E.location)};
        const quint64 start = quint64(s + 1);
        Range fragment;
        // When the new text itself starts with "<" or "&", the fragment runs to the end: typing
        // "&" to get <p>a&</p> gives {3, 6}. After a deletion E is empty and the same position is
        // just the neighbouring markup: <p>a</p> with E = {4, 0} stops at r = 4, giving {3, 1}.
        if (r < 0 || (E.length > 0 && quint64(r) == E.location)) {
            if (s >= 0 && n <= quint64(s))
                throw InvalidState{platform::format(
                    "invalid state: [string length] (%lu) <= startOfFragment.location (%lu)!", n, quint64(s))};
            fragment = Range{start, n - start};
        } else {
            // r equal to s + 1 is allowed and gives an empty fragment, as when all the text of
            // <p></p> has been deleted; anything smaller would wrap the unsigned length.
            if (r < s + 1)
                throw InvalidState{platform::format(
                    "invalid state: endOfFragment.location (%lu) < (startOfFragment.location + 1) (%lu)!", quint64(r),
                    start)};
            fragment = Range{start, quint64(r) - start};
        }
        // The sign is tested first because a negative C cast to unsigned becomes huge. Replacing
        // "ab" by a space has E.length 1 and C = -1, so it is a Text edit. The whole fragment must
        // be blank, not just the insertion: a space typed into "ab" is Text too.
        const bool pureInsertion = C >= 0 && quint64(C) == E.length;
        return {pureInsertion && isBlank(fragment) ? Decision::Whitespace : Decision::Text, fragment};
    }

    // Stops at the first character that is not white space.
    bool isBlank(Range range) const
    {
        // An empty range counts as blank.
        bool blank = true;
        T.forEachPiece(range, [&](QStringView piece, quint64) {
            for (const QChar c : piece) {
                if (!c.isSpace()) {
                    blank = false;
                    break;
                }
            }
            // The break leaves only the current piece; this result ends the walk over the
            // remaining ones.
            return blank;
        });
        return blank;
    }

    const QVTextView& m_view;
    const TextStorage& m_storage;
    const TextBuffer& T;
    const quint64 n;
    const Range E;
    const qint64 C;
};

// Turns the decision into its class. The edit reads the edited range from the storage again in its
// constructor, so the storage must not change between classifying and this call.
std::unique_ptr<QVEdit> makeEdit(const Decision& decision, QVEditSource* source, QVEditDelegate* delegate)
{
    const Range f = decision.fragment;
    switch (decision.kind) {
    case Decision::Plain:
        return std::make_unique<QVEdit>(f, source, delegate);
    case Decision::Completion:
        return std::make_unique<QVEditCompletion>(f, source, delegate);
    case Decision::DTD:
        return std::make_unique<QVEditDTD>(f, source, delegate);
    case Decision::Generic:
        return std::make_unique<QVEditGeneric>(f, source, delegate);
    case Decision::Text:
        return std::make_unique<QVEditText>(f, source, delegate);
    case Decision::Whitespace:
        return std::make_unique<QVEditWhitespace>(f, source, delegate);
    case Decision::ClosingTag:
        return std::make_unique<QVEditClosingTag>(f, source, delegate);
    case Decision::Comment:
        return std::make_unique<QVEditComment>(f, source, delegate);
    case Decision::CDATA:
        return std::make_unique<QVEditCDATA>(f, source, delegate);
    case Decision::NewComment:
        return std::make_unique<QVEditNewComment>(f, source, delegate);
    case Decision::NewElementWithClosingTag:
        return std::make_unique<QVEditNewElementWithClosingTag>(f, source, delegate);
    case Decision::NewSelfClosingElement:
        return std::make_unique<QVEditNewSelfClosingElement>(f, source, delegate);
    case Decision::ExistingElement:
        return std::make_unique<QVEditExistingElement>(f, source, delegate);
    case Decision::NewElementOpeningTag:
        return std::make_unique<QVEditNewElementOpeningTag>(f, source, delegate);
    }
    // Reached only by a value outside the enumerators, which then falls back to an edit without a
    // fragment.
    return std::make_unique<QVEdit>(NoFragment, source, delegate);
}

}  // namespace

// A null source or view gives no edit, just as a missing edited range does, so callers must test
// the result.
std::unique_ptr<QVEdit> QVEdit::editForEditSourceDelegate(QVEditSource* source, QVEditDelegate* delegate)
{
    QVTextView* view = source ? source->textView() : nullptr;
    if (!view)
        return nullptr;
    const TextStorage& storage = view->textStorage();
    if (storage.editedRange().location == NotFound)
        return nullptr;
    Decision decision{Decision::Plain, NoFragment};
    try {
        decision = Classifier(*view, storage).decide();
    } catch (const InvalidState& failure) {
        // The detail is passed as an argument rather than as the format, so a percent sign in it
        // is not read as a placeholder.
        QVReportInternalError("%@", failure.detail);
        decision = Decision{Decision::Plain, NoFragment};
    }
    return makeEdit(decision, source, delegate);
}
