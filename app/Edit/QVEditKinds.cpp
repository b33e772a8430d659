// The overrides of the edit classes: how each builds the text to parse, which live node it
// concerns, whether the parsed node counts as that node, how the parsed ranges are moved,
// and whether the window must mark the document up.
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "app/Edit/QVEditRanges.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Edit/QVEditClosingTag.h"
#include "app/Edit/QVEditDTD.h"
#include "app/Edit/QVEditExistingElement.h"
#include "app/Edit/QVEditNewElementOpeningTag.h"
#include "app/Edit/QVEditNewElementWithClosingTag.h"
#include "app/Edit/QVEditNewSelfClosingElement.h"
#include "app/Edit/QVEditWhitespace.h"
#include "app/Editor/QVTextView.h"

#include <QSet>

using platform::NotFound;
using platform::Range;
using namespace QVEditRanges;

namespace {




// The ampersand is replaced first, otherwise the ampersands that the two later replacements put in
// would be escaped again. The value a'<b becomes a&apos;&lt;b. Double quotes may stay, since
// dummyOpeningTagForSpaces writes the value between single quotes.
QString escapedAttributeValue(QString value)
{
    value.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    value.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    value.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return value;
}

}  // namespace

// --- QVEditGeneric ----------------------------------------------------------------------------

QString QVEditGeneric::dummyOpeningTagForSpaces(bool preservesSpaces) const
{
    // The tag stays open here so that namespace declarations can be appended to it; the return
    // statement adds the closing bracket.
    QString tag = QStringLiteral("<dummy xml:space='%1'").arg(preservesSpaces ? QStringLiteral("preserve")
                                                                               : QStringLiteral("default"));
    // The namespaces in scope, the nearest declaration of a prefix winning.
    QSet<QString> declared;
    const QVXMLNodePtr& N = existingNode();
    // The walk starts at the existing node if that is an element, else at its parent. Without an
    // existing node the loop does not run and the wrapper carries xml:space alone.
    QVXMLNodePtr element = N && N->kind() == QVXMLNodeKind::Element ? N : (N ? N->parent() : nullptr);
    for (; element && element->kind() == QVXMLNodeKind::Element; element = element->parent()) {
        for (const QVXMLNodePtr& aNamespace : static_cast<QVXMLElement&>(*element).namespaceNodes()) {
            const QString prefix = aNamespace->name();
            // Going outwards, the first declaration met for a prefix is the one in force, and a
            // second one would put the same attribute twice in the wrapper, which a parser
            // rejects. The default namespace takes part with its empty prefix. The xml prefix is
            // bound without a declaration.
            if (declared.contains(prefix) || prefix == QLatin1String("xml"))
                continue;
            declared.insert(prefix);
            tag += (prefix.isEmpty() ? QStringLiteral(" xmlns='") : QStringLiteral(" xmlns:") + prefix + QStringLiteral("='"))
                   + escapedAttributeValue(aNamespace->stringValue()) + QLatin1Char('\'');
        }
    }
    return tag + QLatin1Char('>');
}

QString QVEditGeneric::parsableDocument(bool preservesSpaces)
{
    // The wrapper tag has to be stored along with the text that uses it, because shiftNodeRanges
    // later subtracts its length. With xml:space='default' and no namespaces it is 27 characters
    // long, so for a fragment at 100 the offset is 73 and parsed position 27 becomes 100.
    setDummyOpeningTag(dummyOpeningTagForSpaces(preservesSpaces));
    return dummyOpeningTag() + fragmentText() + dummyClosingTag();
}

QVXMLRef<QVXMLElement> QVEditGeneric::correctedNodeForElementTagAtLocation(quint64 location) const
{
    // An opening tag wins over a closing tag. The closing tag is looked at if no opening tag holds
    // the location.
    if (auto element = correctedNodeForElementOpeningTagAtLocation(location))
        return element;
    return correctedNodeForElementClosingTagAtLocation(location);
}

QVXMLRef<QVXMLElement> QVEditGeneric::correctedNodeForElementOpeningTagAtLocation(quint64 location) const
{
    const QVXMLNodePtr node = QVAttributedStringExtensions::nodeAt(*textStorage(), location);
    if (!node)
        return nullptr;
    // The node found at the location is taken as the one around the tag: its direct children are
    // tested, not the node itself nor anything deeper. Children that are not elements come out of
    // the cast as null and are skipped.
    for (quint64 i = 0; i < node->childCount(); ++i) {
        auto child = QVXMLDynamicCast<QVXMLElement>(node->childAtIndex(i));
        if (child && contains(child->openingTagRange(), location))
            return child;
    }
    return nullptr;
}

QVXMLRef<QVXMLElement> QVEditGeneric::correctedNodeForElementClosingTagAtLocation(quint64 location) const
{
    const QVXMLNodePtr node = QVAttributedStringExtensions::nodeAt(*textStorage(), location);
    // One candidate is tried, the node that follows the one at the location, and it counts if its
    // closing tag really spans the location.
    auto next = QVXMLDynamicCast<QVXMLElement>(node ? node->nextNode() : nullptr);
    return next && contains(next->closingTagRange(), location) ? next : nullptr;
}

void QVEditGeneric::fixExistingAttributesPriorToProcessing()
{
    const Range fragment = range(), E = editedRange();
    // The edit must start right behind the "<" and end within the fragment: for a fragment at 10
    // of length 8 it starts at 11 and ends at 18 at the latest. The bounds test stands before the
    // character test because at() needs a position inside the text.
    if (!undoManagerIsUndoingOrRedoing() || fragment.location == NotFound || fragment.length < 2
        || E.location != fragment.location + 1 || rangeEnd(E) > rangeEnd(fragment) || rangeEnd(fragment) > textStorage()->length()
        || textStorage()->string().at(qsizetype(fragment.location)) != QLatin1Char('<'))
        return;
    // The lookup uses the "<" itself, which lies before the edited range and so was not put back
    // by this undo or redo.
    const auto Y = correctedNodeForElementTagAtLocation(fragment.location);
    if (!Y)
        QVLog(QVLogLevelInformation, "unable to determine correct node for element tag at location %lu", fragment.location);
    // A pure deletion leaves an empty edited range and nothing to tag. If no element was found,
    // the characters are tagged with a null node and a default link, and the existing node stays
    // as it was.
    if (E.length)
        addTextAttributeValueRange(QVXMLNodeAttributeName,
                                   QVariant::fromValue(QVXMLStringAttribute::stringAttributeWithNodeLink(
                                       Y, Y ? Y->attributeLink() : QVXMLStringAttributeLink())),
                                   E);
    if (Y)
        setExistingNode(Y);
}

// --- QVEditText, QVEditWhitespace -------------------------------------------------------------

void QVEditText::checkFragmentRangeAgainstExistingNode()
{
    const Range fragment = range();
    if (fragment.location == NotFound)
        return;
    const QVXMLNodePtr node = QVAttributedStringExtensions::nodeAt(*textStorage(), fragment.location);
    if (!node || node->kind() != QVXMLNodeKind::Text)
        return;
    // The node may also reach past the fragment: a parse joins character data across entity
    // and character references into one text node ("a &amp; b"), while the fragment stops at
    // the "&". The whole node is re-parsed, so that the parsed text is the node.
    const Range r = node->range();
    // A node that starts behind the fragment is not taken, and one that starts with it and ends no
    // later is already covered. Otherwise the fragment grows and never shrinks: fragment 10 to 14
    // with a node from 6 to 12 gives location 6 and length 8, up to the later of the two ends.
    if (r.location == NotFound || r.location > fragment.location || rangeEnd(r) > textStorage()->length()
        || (r.location == fragment.location && rangeEnd(r) <= rangeEnd(fragment)))
        return;
    setFragmentRange(Range{r.location, std::max(rangeEnd(r), rangeEnd(fragment)) - r.location});
}

bool QVEditWhitespace::shouldMarkupDocument() const
{
    // The space may stand right after a child element (whose tag the new character took):
    // the element it lies in then decides as well.
    const QVXMLNodePtr& node = m_initialExistingNode;
    const QVXMLNodePtr parent = node ? node->parent() : nullptr;
    // Where neither the node nor its parent preserves spaces, the answer is no without asking
    // further. A missing node also ends here, since it has no parent to ask.
    if (!(node && node->preservesSpaces()) && !(parent && parent->preservesSpaces()))
        return false;
    return QVEditText::shouldMarkupDocument();
}

// --- QVEditDTD --------------------------------------------------------------------------------

QVEditDTD::QVEditDTD(Range fragmentRange, QVEditSource* source, QVEditDelegate* delegate)
    : QVEdit(fragmentRange, source, delegate)
{
    m_dummyOpeningTag = QString(QLatin1String(""));
    m_dummyClosingTag = QString(QLatin1String(""));
}

QString QVEditDTD::parsableDocument(bool)
{
    // The fragment is parsed without a wrapper, since a document type declaration may not stand
    // inside an element. The spaces argument therefore has nowhere to go.
    return fragmentText();
}

// --- QVEditClosingTag -------------------------------------------------------------------------

QVEditClosingTag::QVEditClosingTag(Range fragmentRange, QVEditSource* source, QVEditDelegate* delegate)
    : QVEditGeneric(fragmentRange, source, delegate)
{
    if (textStorage()) {
        // The same lookup as in existingNodeAtLocation, so that the node set here and one looked
        // up later are found by the same rule.
        const auto element = QVAttributedStringExtensions::elementForAutoCloseAt(*textStorage(), fragmentRange.location);
        setExistingNode(element);
    }
    // This flag makes updateElementWithElement carry a new name over to the opening tag instead of
    // the closing tag, and move out children that the element no longer encloses.
    m_fragmentIsClosingTag = true;
}

QVXMLNodePtr QVEditClosingTag::existingNodeAtLocation(quint64 location)
{
    return QVAttributedStringExtensions::elementForAutoCloseAt(*textStorage(), location);
}

bool QVEditClosingTag::fragmentIsNode(const QVXMLNodePtr& node)
{
    // Only a retyped closing tag of the element: a new closing tag, or one that an edit
    // split, is another element's or plain text.
    auto element = QVXMLDynamicCast<QVXMLElement>(node);
    // The ranges must agree in both location and length, and the node must be the very object held
    // as existing node, not an equal one.
    return element && node == existingNode() && element->closingTagRange() == range();
}

Range QVEditClosingTag::spanOfNode(const QVXMLNodePtr& node)
{
    // The edit concerns the closing tag alone, so the span leaves out the opening tag and the
    // content.
    return node ? node->closingTagRange() : Range{NotFound, 0};
}

QString QVEditClosingTag::parsableDocument(bool preservesSpaces)
{
    const QString t = fragmentText();
    // Three characters are the least a closing tag needs, "</" and ">". The text "</>" passes this
    // test but has an empty name and gives an empty document below.
    if (t.size() < 3) {
        QVReportInternalError("invalid state: [text length] (%lu) < 3!", quint64(t.size()));
        return QString();
    }
    // Drops the two leading characters and the last one: "</b>" has four characters, so one is
    // taken from index 2, giving "b".
    const QString name = t.mid(2, t.size() - 3);
    if (name.isEmpty())
        return QString();
    QString inserted;
    auto X = QVXMLDynamicCast<QVXMLElement>(existingNode());
    const Range opening = X ? X->openingTagRange() : Range{NotFound, 0};
    // A self-closing element has nothing to close: the tag is parsed on its own.
    if (X && !X->isSelfClosing() && opening.location != NotFound && rangeEnd(opening) <= textStorage()->length()
        && quint64(X->name().size()) + 1 <= opening.length) {
        // A closing tag cannot be parsed without a partner, so the live opening tag is copied in
        // front of it under the typed name. With "<a id='1'>" and "</b>" the copy reads "<b
        // id='1'>", which keeps the attributes in the parsed element. The live text is not touched
        // here.
        inserted = textStorage()->string().mid(qsizetype(opening.location), qsizetype(opening.length));
        inserted.replace(1, X->name().size(), name);
    } else {
        inserted = QStringLiteral("<%1>").arg(name);
    }
    setDummyOpeningTag(dummyOpeningTagForSpaces(preservesSpaces));
    // Given in the coordinates of the parsed text, right behind the wrapper tag. shiftNodeRanges
    // and deleteDummyTags need the length to take the inserted tag out of their reckoning.
    m_autoInsertedOpeningTagRange = Range{quint64(dummyOpeningTag().size()), quint64(inserted.size())};
    return dummyOpeningTag() + inserted + t + dummyClosingTag();
}

void QVEditClosingTag::shiftNodeRanges(const QVXMLNodePtr& M)
{
    auto element = QVXMLDynamicCast<QVXMLElement>(M);
    if (!element)
        return QVEditGeneric::shiftNodeRanges(M);
    auto X = QVXMLDynamicCast<QVXMLElement>(existingNode());
    // Two offsets are in play, because the inserted opening tag does not stand in front of the
    // closing tag in the document. With the fragment at 50, a wrapper of 27 and an inserted "<b>"
    // of 3, the closing tag is parsed at 30 and belongs at 30 + 23 - 3 = 50. The opening tag and
    // attributes instead move by the distance from the parsed element to the live one.
    const qint64 base = qint64(range().location) - qint64(dummyOpeningTag().size());
    const qint64 a = qint64(m_autoInsertedOpeningTagRange.length);
    const Range xRange = X ? X->range() : Range{NotFound, 0};
    const Range mRange = element->range();
    const qint64 offset = X && xRange.location != NotFound && mRange.location != NotFound
                              ? qint64(xRange.location) - qint64(mRange.location)
                              : base;
    if (!X)
        element->setRange(moved(mRange, offset));
    else if (xRange.location != NotFound)
        element->setRange(mRange.length ? Range{xRange.location, mRange.length} : Range{NotFound, 0});
    if (!X)
        element->setOpeningTagRange(moved(element->openingTagRange(), offset));
    else if (X->openingTagRange().location != NotFound)
        element->setOpeningTagRange(X->openingTagRange());
    const Range closing = element->closingTagRange();
    // A live closing tag keeps its location and takes the parsed length. Without one, the location
    // is worked out from the parsed text, less the inserted tag.
    if (X && X->closingTagRange().location != NotFound && X->closingTagRange().length != 0)
        element->setClosingTagRange(closing.length ? Range{X->closingTagRange().location, closing.length}
                                                   : Range{NotFound, 0});
    else
        element->setClosingTagRange(moved(closing, base - a));
    // The copied tag was parsed with the new name in it, so these positions fit the live tag once
    // that bears the new name too.
    for (const QVXMLNodePtr& attribute : element->attributeNodes())
        attribute->setRange(moved(attribute->range(), offset));
    for (const QVXMLNodePtr& aNamespace : element->namespaceNodes())
        aNamespace->setRange(moved(aNamespace->range(), offset));
}

bool QVEditClosingTag::deleteDummyTags(platform::AttributedString& F)
{
    const quint64 a = m_autoInsertedOpeningTagRange.length;
    // The length is tested before anything is deleted, so that wrapper and inserted tag are both
    // known to fit in the text.
    if (F.length() < quint64(dummyOpeningTag().size() + dummyClosingTag().size()) + a)
        return false;
    if (!QVEditGeneric::deleteDummyTags(F))
        return false;
    // The opening tag that was parsed is the inserted copy, which is about to be deleted, so the
    // fragment has no opening tag of its own.
    moveFragmentOpeningTagRange(Range{NotFound, 0});
    Range closing = fragmentClosingTagRange();
    if (closing.location != NotFound) {
        // The copied opening tag closed itself (its text was just made self-closing): the
        // typed closing tag was not parsed as its partner, and the edit is left unhandled.
        if (closing.location < a)
            return false;
        {
            // For "<b></b>" the inserted tag is 3 long and the closing tag moves from 3 to 0.
            closing.location -= a;
        }
        moveFragmentClosingTagRange(closing);
    }
    // The wrapper is gone by now, so the inserted tag starts at 0. Deleting it earlier would take
    // characters of the wrapper instead.
    F.deleteCharacters(Range{0, a});
    return true;
}

// --- QVEditElement and the new elements -------------------------------------------------------

void QVEditElement::shiftElementRangesByOffsetForElement(qint64 offset, QVXMLElement& M)
{
    // One offset serves both tags and the live node is not consulted. QVEdit's own version
    // differs: where there is a live element, it takes the closing tag's place from that.
    const Range opening = M.openingTagRange(), closing = M.closingTagRange();
    M.setOpeningTagRange(moved(opening, offset));
    M.setClosingTagRange(moved(closing, offset));
    shiftAttributeRangesByOffsetForElement(offset, M);
    shiftNamespaceRangesByOffsetForElement(offset, M);
}

bool QVEditNewElementWithClosingTag::fragmentIsNode(const QVXMLNodePtr& node)
{
    // The node the edit started from is ruled out before the general test is asked, because a new
    // element is an addition and must not be merged into that node. The two classes below keep the
    // same rule.
    return node != existingNode() && QVEditElement::fragmentIsNode(node);
}

bool QVEditNewSelfClosingElement::fragmentIsNode(const QVXMLNodePtr& node)
{
    return node != existingNode() && QVEditElement::fragmentIsNode(node);
}

bool QVEditNewElementOpeningTag::fragmentIsNode(const QVXMLNodePtr& node)
{
    return node != existingNode() && QVEditElement::fragmentIsNode(node);
}

// --- QVEditExistingElement --------------------------------------------------------------------

QVEditExistingElement::QVEditExistingElement(Range fragmentRange, QVEditSource* source, QVEditDelegate* delegate)
    : QVEditElement(fragmentRange, source, delegate)
{
    if (!textStorage())
        return;
    // existingNodeAtLocation uses the same lookup. A position without a node is not reported; the
    // existing node is then null, and fragmentIsNode answers false as long as it stays so.
    const QVXMLNodePtr node = QVAttributedStringExtensions::nodeForCharacterAt(*textStorage(), fragmentRange.location);
    if (node && node->kind() != QVXMLNodeKind::Element)
        QVReportInternalError("QVEditExistingElement created for non-element (%s/%lu) node %@: %@!", node->className(),
                              quint64(node->kind()), node->XPath(), node->QVXMLNodeDescription());
    setExistingNode(node);
}

QVXMLNodePtr QVEditExistingElement::existingNodeAtLocation(quint64 location)
{
    return QVAttributedStringExtensions::nodeForCharacterAt(*textStorage(), location);
}

bool QVEditExistingElement::fragmentIsNode(const QVXMLNodePtr& node)
{
    // The reverse of the new elements: just the existing node, compared by identity, counts.
    return node && node == existingNode();
}
