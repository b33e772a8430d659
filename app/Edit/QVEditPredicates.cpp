// QVEdit: the predicates of the factory and the element matching rule.
#include "app/Edit/QVEdit.h"

#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "platform/text/TextBuffer.h"
#include "platform/text/TextStorage.h"
#include "platform/xml/XMLTypes.h"

using platform::NotFound;
using platform::Range;
using platform::TextBuffer;
using platform::TextStorage;

namespace {

// E is the range after the change and C the growth, so E.length - C characters were replaced: with
// E.length 5, a C of 5 means none and a C of 3 means two. A negative C is ruled out first, since
// the cast would turn it into a huge number.
bool isPureInsertion(Range E, qint64 C)
{
    return C >= 0 && quint64(C) == E.length;
}

// Subtracts instead of adding, so that a huge length cannot wrap around and pass. The predicates
// ask this before they read T[E]. An empty range at the very end of T passes.
bool liesWithin(Range E, const TextBuffer& T)
{
    return E.location != NotFound && E.location <= T.length() && E.length <= T.length() - E.location;
}

// T[E] without white space and newlines at either end.
QString trimmedEdit(Range E, const TextBuffer& T)
{
    return T.substring(E).trimmed();
}

// "<...>" ending in "/>".
bool hasSelfClosingShape(const QString& S)
{
    // Four characters, as in "<a/>", are the least and keep the index size - 2 valid. Only the
    // ends are examined.
    return S.size() >= 4 && S.front() == u'<' && S.at(S.size() - 2) == u'/' && S.back() == u'>';
}

// "<...>" directly followed by "</", whose next ">" ends S.
bool hasNewElementShape(const QString& S)
{
    if (S.size() < 7 || S.front() != u'<' || S.back() != u'>')
        return false;
    const qsizetype firstClose = S.indexOf(u'>');
    // In "<a></a>" firstClose is 2, "</" follows at 3 and the next ">" at 6 is the last character.
    // Text between the tags makes this fail.
    if (firstClose == S.size() - 1 || QStringView(S).mid(firstClose + 1, 2) != u"</")
        return false;
    return S.indexOf(u'>', firstClose + 1) == S.size() - 1;
}

}  // namespace

bool QVEdit::editWithChangeInLengthAddsNewSelfClosingElementToString(Range E, qint64 C, const TextBuffer& T)
{
    return E.length >= 4 && isPureInsertion(E, C) && liesWithin(E, T) && hasSelfClosingShape(trimmedEdit(E, T));
}

bool QVEdit::editWithChangeInLengthAddsNewElementToString(Range E, qint64 C, const TextBuffer& T)
{
    return E.length >= 7 && isPureInsertion(E, C) && liesWithin(E, T) && hasNewElementShape(trimmedEdit(E, T));
}

bool QVEdit::editWithChangeInLengthAddsNewElementClosingTagToString(Range E, qint64 C, const TextBuffer& T)
{
    if (E.length < 4 || !isPureInsertion(E, C) || !liesWithin(E, T))
        return false;
    const QString S = trimmedEdit(E, T);
    // The size is tested again because E.length also counted the white space that trimming
    // removed.
    return S.size() >= 4 && S.startsWith(u"</") && S.back() == u'>';
}

bool QVEdit::editWithChangeInLengthChangesElementToSelfClosingInAttributedString(Range E, qint64,
                                                                                 const TextStorage& T)
{
    if (!liesWithin(E, T.string()))
        return false;
    // An element's "<" is tagged with the preceding text node or the parent, so the lookup starts
    // one character further in, where the element's own tag begins.
    const QVXMLRef<QVXMLElement> X = QVAttributedStringExtensions::elementAt(T, E.location + 1);
    if (!X || X->isSelfClosing())
        return false;
    const Range opening = X->openingTagRange();
    // The edit must cover the whole tag and be one slash longer than the range X holds: "<a>" of 3
    // needs an edit of 4.
    if (opening.location != E.location || E.length < 4 || E.length != opening.length + 1)
        return false;
    const QString S = trimmedEdit(E, T.string());
    return hasSelfClosingShape(S) && elementWithXMLStringMatchesElement(S, *X);
}

bool QVEdit::editWithChangeInLengthChangesSelfClosingElementToHaveClosingTagInAttributedString(Range E, qint64,
                                                                                               const TextStorage& T)
{
    if (!liesWithin(E, T.string()))
        return false;
    const QVXMLRef<QVXMLElement> X = QVAttributedStringExtensions::elementAt(T, E.location + 1);
    if (!X || !X->isSelfClosing())
        return false;
    const Range range = X->range();
    // The slash goes and "</", the name and ">" come, a net gain of the name's length plus 2:
    // "<a/>" of 4 becomes "<a></a>" of 4 + 1 + 2 = 7.
    if (range.location != E.location || E.length < 7 || E.length != range.length + quint64(X->name().size()) + 2)
        return false;
    const QString S = trimmedEdit(E, T.string());
    return hasNewElementShape(S) && elementWithXMLStringMatchesElement(S, *X);
}

bool QVEdit::editWithChangeInLengthAddsNewCommentToString(Range E, qint64 C, const TextBuffer& T)
{
    if (E.length < 7 || !isPureInsertion(E, C) || !liesWithin(E, T))
        return false;
    const QString S = trimmedEdit(E, T);
    // The first "-->" must also end S, so two comments inserted at once fail: in
    // "<!--a--><!--b-->" it is found at 5, not 13. The minimum of 7 keeps the two delimiters from
    // sharing dashes, as they would in "<!--->".
    return S.size() >= 7 && S.startsWith(u"<!--") && S.endsWith(u"-->") && S.indexOf(u"-->") >= S.size() - 3;
}

bool QVEdit::editWithChangeInLengthAddsNewElementOpeningTagToString(Range E, qint64 C, const TextBuffer& T)
{
    if (E.length < 3 || !isPureInsertion(E, C) || !liesWithin(E, T))
        return false;
    const QString S = trimmedEdit(E, T);
    // "<a/>" and "</a>" pass as well, so a caller that tells them apart has to ask the narrower
    // predicates first.
    return S.size() >= 3 && S.front() == u'<' && S.back() == u'>' && S.indexOf(u'<', 1) < 0
           && S.indexOf(u'>') == S.size() - 1;
}

bool QVEdit::editWithChangeInLengthIsWithinCommentNodeInAttributedString(Range E, qint64, const TextStorage& T)
{
    if (!liesWithin(E, T.string()))
        return false;
    const QVXMLRef<QVXMLNode> node = QVAttributedStringExtensions::nodeAt(T, E.location);
    if (!node || node->kind() != QVXMLNodeKind::Comment)
        return false;
    const Range comment = node->range();
    // Touching either end counts as within: for a comment at 10 of length 12, an edit may end at
    // 22 but not at 23.
    return !comment.isNotFound() && E.location >= comment.location && E.end() <= comment.end();
}

bool QVEdit::elementWithXMLStringMatchesElement(const QString& S, const QVXMLElement& X)
{
    // The wrapper declares the prefixes X's markup may use without declaring them itself.
    const QVXMLRef<QVXMLElement> dummy = QVXMLElement::elementWithName(QStringLiteral("dummy"));
    if (!dummy)
        return false;
    auto declare = [&](const QVXMLNode& node) {
        const QString prefix = node.prefix();
        if (prefix.isEmpty())
            return;
        if (const QVXMLNodePtr aNamespace = QVXMLNode::namespaceWithNameStringValue(prefix, node.URI()))
            dummy->addNamespace(aNamespace);
    };
    declare(X);
    for (const QVXMLNodePtr& attribute : X.attributeNodes()) {
        if (attribute)
            declare(*attribute);
    }
    // The expanded form guarantees a "></" to insert at, which "<dummy/>" would lack. With S
    // "<a/>" the text becomes "<dummy><a/></dummy>".
    QString text = dummy->XMLStringWithOptions(platform::XMLNodeOptions::ExpandEmptyElement);
    const qsizetype join = text.indexOf(QStringLiteral("></"));
    if (join < 0)
        return false;
    text.insert(join + 1, S);
    platform::Error error;
    const QVXMLRef<QVXMLElement> parsed = QVXMLElement::elementWithXMLStringError(text, &error);
    if (!parsed || parsed->childCount() == 0)
        return false;
    // Only the first child is compared with X; anything S holds after it has no say in the answer.
    const QVXMLNodePtr child = parsed->childAtIndex(0);
    return child && child->isEquivalentTo(X);
}
