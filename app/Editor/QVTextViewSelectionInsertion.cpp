// QVTextView: inserting XML constructs for the user. Each command finds where its construct
// may go (the locations for new nodes), writes fixed text around the names it is given and
// selects what the user most likely types over next. A command is one undo step: it ends the
// undo group before its first change and after its last.
//
// Every change goes through the view's one path (changeTextInRange...), so a refused change
// inserts nothing; the edit engine tags the new characters. The caret moves only after the
// change, so that undoing a command brings back the selection it started from.
#include "app/Editor/QVTextView.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Completion/QVXMLCompletionContextView.h"
#include "QVXML/Completion/QVXMLCompletionUtilities.h"
#include "QVXML/Completion/QVXMLCompletions.h"
#include "QVXML/Completion/QVXMLTemplate.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/Window/QVBeep.h"

using platform::NotFound;
using platform::Range;

namespace QVTextViewInsertion {

// The answer of an insertion that changed nothing, so a caller can test it with isNotFound().
constexpr Range NoRange{NotFound, 0};

// The element a caret in one of its attributes or namespaces belongs to, else the node.
QVXMLNodePtr elementForAttribute(QVXMLNodePtr node)
{
    // A null node passes straight through, so a failed lookup can be handed over without a test of
    // its own.
    if (node && (node->kind() == QVXMLNodeKind::Attribute || node->kind() == QVXMLNodeKind::Namespace))
        return node->parent();
    return node;
}

QString prefixOf(const QString& name)
{
    // Only a colon after at least one character makes a prefix: "xs:element" gives "xs", while
    // ":a" and "a" give an empty string.
    const qsizetype colon = name.indexOf(u':');
    return colon > 0 ? name.left(colon) : QString();
}

// The name's range in a tag whose name starts at `nameStart`: only the local name.
Range localNameRange(const QString& name, quint64 nameStart)
{
    const QString prefix = prefixOf(name);
    // The colon is skipped along with the prefix. For "xs:element" starting at 11, skip is 3 and
    // the range is {14, 7}; without a prefix the whole name is covered.
    const quint64 skip = prefix.isEmpty() ? 0 : quint64(prefix.size()) + 1;
    return Range{nameStart + skip, quint64(name.size()) - skip};
}

// The document of the view's node tree (none before the first markup).
QVXMLRef<QVXMLDocument> documentOf(const QVTextView& view)
{
    // The caret is tried first and the start of the text second, so a caret where no node is found
    // can still lead to the document.
    for (const quint64 location : {view.selectedRange().location, quint64(0)})
        if (const QVXMLNodePtr node = view.nodeAt(location))
            if (auto document = node->rootDocument())
                return document;
    return nullptr;
}

// The view as the completion engine reads it, for the names the grammar offers at the
// caret. The pop-up's own request has the same adaptor, with a lighter attributed text; this
// one hands the engine the whole tagged text, which an insertion command asks for once.
class CompletionContext : public QVXMLCompletionContextView {
public:
    // Keeps a reference and owns nothing, so the view has to outlive the context.
    // offeredCompletions makes one on the stack for a single request.
    explicit CompletionContext(QVTextView& view) : m_view(view) {}

    QString string() const override { return m_view.string(); }
    Range selectedRange() const override { return m_view.selectedRange(); }
    Range rangeForAttributeOrNamespaceValue(const QVXMLNodePtr& node) const override
    {
        return m_view.rangeForAttributeOrNamespaceValue(node.get());
    }
    std::shared_ptr<const platform::AttributedString> attributedString() const override
    {
        // Each call builds a new attributed string over the full length of the storage, so the
        // cost grows with the text.
        return std::make_shared<platform::AttributedString>(
            m_view.textStorage().attributedSubstring(Range{0, m_view.textStorage().length()}));
    }
    QVXMLNodePtr nodeAt(quint64 location) const override { return m_view.nodeAt(location); }
    QVXMLRef<QVXMLElement> elementAt(quint64 location) const override { return m_view.elementAt(location); }
    QVXMLNodePtr CDATANodeAt(quint64 location) const override { return m_view.CDATANodeAt(location); }
    QVXMLNodePtr nodeAtCursor() const override { return m_view.nodeAtCursor(); }
    QVXMLRef<QVXMLElement> elementAtCursor() const override { return m_view.elementAtCursor(); }
    QVXMLNodePtr nodeForCharacterAt(quint64 location) const override { return m_view.nodeForCharacterAt(location); }
    QVXMLRef<QVXMLElement> elementForCharacterAt(quint64 location) const override
    {
        return m_view.elementForCharacterAt(location);
    }
    QVXMLNodePtr nodeAtPoint(const QPointF& point) const override { return m_view.nodeAtPoint(point); }
    Range completionFilterRange() const override { return m_view.completionFilterRange(); }
    // This and the other setters write through to the view, so ranges set during a request are
    // still there once the context is gone.
    void setCompletionFilterRange(Range range) override { m_view.setCompletionFilterRange(range); }
    Range completionReplacementRange() const override { return m_view.completionReplacementRange(); }
    void setCompletionReplacementRange(Range range) override { m_view.setCompletionReplacementRange(range); }
    Range completionPreviousReplacementRange() const override { return m_view.completionPreviousReplacementRange(); }
    void setCompletionPreviousReplacementRange(Range range) override
    {
        m_view.setCompletionPreviousReplacementRange(range);
    }
    const std::optional<platform::AttributedString>& completionOriginalAttributedString() const override
    {
        return m_view.completionOriginalAttributedString();
    }
    void setCompletionOriginalAttributedString(std::optional<platform::AttributedString> text) override
    {
        m_view.setCompletionOriginalAttributedString(std::move(text));
    }

private:
    QVTextView& m_view;
};

// The engine's items at the caret whose node is of `kind`. Element insertions keep the others
// too and report them, as the engine should not answer them there.
struct OfferedNames {
    QVXMLCompletionArray completions;
    // The filter and the carry-over string are taken from the engine along with the completions,
    // because the pop-up needs all three together.
    std::optional<QString> filter;
    std::optional<QString> carryOver;
};

// Asks the engine at the view's current selection, so a caller that wants names for another place
// has to move the selection there first and put it back if nothing comes of it.
OfferedNames offeredCompletions(QVTextView& view, bool includeAttributeValues, bool insertLeadingWhitespace,
                                bool elementsAreSelfClosing, QVXMLNodeKind kind)
{
    // Stays default-constructed when there is no document yet or the document has no original URL;
    // otherwise it is the folder that holds the document.
    platform::URL baseURL;
    if (const auto document = documentOf(view); document && !document->originalURL().isNull())
        baseURL = NSURLExtensions::URLByDeletingLastPathComponentQV(document->originalURL());
    CompletionContext context(view);
    const auto engine = QVXMLCompletionUtilities::completionsForTextViewBaseURL(context, baseURL);
    OfferedNames offered;
    for (const auto& completion :
         engine->completionsIncludingAttributeValuesInsertLeadingWhitespaceIfNecessaryElementsAreSelfClosing(
             includeAttributeValues, insertLeadingWhitespace, elementsAreSelfClosing)) {
        const QVXMLNodePtr node = completion ? completion->node() : nullptr;
        // Completions without a node are dropped here, which lets callers use node() of a returned
        // completion without testing it for null.
        if (!node)
            continue;
        if (node->kind() != kind) {
            // The request does not tell the engine which kind is wanted, so attributes and
            // namespaces can come back mixed; the ones not asked for are passed over silently.
            if (kind != QVXMLNodeKind::Element)
                continue;
            QVReportInternalError("Unexpected class for completion %@: %@", completion->string(), node->kindLabel());
        }
        offered.completions.push_back(completion);
    }
    offered.filter = engine->filter();
    offered.carryOver = engine->carryOverNamespacesAndAttributesString();
    return offered;
}

}  // namespace QVTextViewInsertion

namespace insertion = QVTextViewInsertion;

// Returns false only for an empty list, which tells the caller to fall back on a fixed name. True
// means the request was taken care of, not that text has changed: with several completions the
// pop-up is shown and the choice is still open.
bool QVTextView::insertOfferedCompletions(const QVXMLCompletionArray& completions, const std::optional<QString>& filter,
                                          const std::optional<QString>& carryOver)
{
    if (completions.empty())
        return false;
    if (completions.size() == 1) {
        // A range that is already set is kept; only a missing one is filled in from the selection.
        if (m_completionReplacementRange.isNotFound())
            m_completionReplacementRange = selectedRange();
        // Has to follow the replacement range, as it is derived from it: a replacement range of
        // {40, 5} gives the empty filter range {40, 0}.
        if (m_completionFilterRange.isNotFound())
            m_completionFilterRange = Range{m_completionReplacementRange.location, 0};
        qvCompletion(completions.front());
    } else {
        showCompletionsSelectingIndexFilterCarryOverNamespacesAndAttributes(completions, 1, filter, carryOver);
    }
    return true;
}

// --- Elements ------------------------------------------------------------------------------------

Range QVTextView::insertElementNamedAttributesInsertClosingTagSelfClosingAtRangeBreakUndoCoalescing(
    const QString& name, const QString& attributes, bool insertClosingTag, bool selfClosing, Range range,
    bool breakUndo)
{
    // The node is looked up at the range passed in, not at the selection. It decides between four
    // cases: rename from the opening tag, rename from the closing tag, wrap the range, or insert a
    // new element. A NotFound range leaves the node null and so ends in the last case.
    const QVXMLNodePtr node = range.isNotFound() ? nullptr : nodeAtCursor(range);
    const QVXMLElement* element = node ? node->asElement() : nullptr;
    // A caller that passes false keeps the insertion inside an undo group of its own.
    if (breakUndo)
        breakUndoCoalescing();
    Range answer = insertion::NoRange;
    quint64 nameStart = NotFound;
    if (element && element->locationIsInOpeningTag(range.location)) {
        // Rename the tag; namespace declarations and xml/xs/xsi attributes stay with it.
        QString carried;
        // Collected before the change, because the replacement covers everything between the
        // brackets. Renaming <a id="1" xml:lang="en"> to b gives <b xml:lang="en">: the attribute
        // without one of the three prefixes goes.
        for (const QVXMLNodePtr& aNamespace : element->namespaceNodes())
            carried += u' ' + aNamespace->XMLString();
        for (const QVXMLNodePtr& attribute : element->attributeNodes()) {
            const QString prefix = attribute->prefix();
            if (prefix == QLatin1String("xml") || prefix == QLatin1String("xs") || prefix == QLatin1String("xsi"))
                carried += u' ' + attribute->XMLString();
        }
        // The attributes are appended as they are, so the string has to be empty or begin with its
        // own space.
        const QString text = name + carried + attributes;
        const Range opening = element->openingTagRange();
        // Read before the change, since the step after it depends on how the tag was closed until
        // then.
        const bool wasSelfClosing = element->isSelfClosing();
        // Counts the characters left standing around the replaced text: "<" and ">" make 2, and a
        // "/" that is to stay makes 3. When a self-closing tag is to be opened up, the 2 lets the
        // replacement remove the slash as well.
        const quint64 keep = selfClosing && wasSelfClosing ? 3 : 2;
        // The length test comes first because the subtraction is unsigned and would wrap around
        // for a tag shorter than the kept characters.
        if (opening.length < keep
            || !changeTextInRangeReplacementString(Range{opening.location + 1, opening.length - keep}, text))
            return insertion::NoRange;
        answer = Range{opening.location + 1, quint64(text.size())};
        nameStart = opening.location + 1;
        // The new text ends just before ">", so one further is the place right after the tag. For
        // <br/> at 10 renamed to p, the answer is {11, 1}, ">" is at 12 and </p> goes in at 13.
        if (wasSelfClosing && !selfClosing)
            changeTextInRangeReplacementString(Range{answer.end() + 1, 0}, QStringLiteral("</%1>").arg(name));
    } else if (element && element->locationIsInClosingTag(range.location)) {
        const Range closing = element->closingTagRange();
        // Needed after the change to work out how far the closing tag has moved.
        const quint64 lengthBefore = m_textStorage->length();
        // "</" and ">" make the 3 characters that stay: in </item>, of length 7, the 4 characters
        // from the third on are replaced.
        if (closing.length < 3
            || !changeTextInRangeReplacementString(Range{closing.location + 2, closing.length - 3}, name))
            return insertion::NoRange;
        // The edit engine renames the opening tag too, before this one: the name moved by
        // what that change added.
        const qint64 shift =
            qint64(m_textStorage->length()) - qint64(lengthBefore) - (qint64(name.size()) - qint64(closing.length - 3));
        // Renaming <a></a> at 0 to item: the closing tag was at 3, the text grows from 7 to 13,
        // and 3 of those 6 characters belong to the closing tag itself. The shift is 3 and the
        // name starts at 3 + 3 + 2 = 8. The sum is signed because a shorter name moves the tag
        // back.
        answer = Range{quint64(qint64(closing.location) + shift) + 2, quint64(name.size())};
        nameStart = answer.location;
    } else if (!range.isNotFound() && !selfClosing && node) {
        // Wrap the range: both tags in one change (one text for an empty range, whose two
        // insertions would share a location).
        const QString opening = QStringLiteral("<%1%2>").arg(name, attributes);
        // Stays empty when no closing tag is wanted; the opening tag is then all that is inserted.
        const QString closing = insertClosingTag ? QStringLiteral("</%1>").arg(name) : QString();
        std::vector<Range> at{Range{range.location, 0}};
        QStringList texts{range.length == 0 ? opening + closing : opening};
        if (range.length > 0 && insertClosingTag) {
            // Both places are given in the text as it was before the change: wrapping {5, 3} in b
            // puts <b> at 5 and </b> at 8, with no allowance for the first insertion.
            at.push_back(Range{range.end(), 0});
            texts << closing;
        }
        if (!changeTextInRangesReplacementStrings(at, texts))
            return insertion::NoRange;
        // Covers the opening tag alone, even if a closing tag went in too, whereas the case below
        // answers with all the text it inserted.
        answer = Range{range.location, quint64(opening.size())};
        nameStart = range.location + 1;
    } else {
        // Reached without a range, for a self-closing element, which has no content to wrap, or
        // where no node is found at the range. A given range supplies only its start; its length
        // is not used.
        const quint64 location = range.isNotFound() ? nextPotentialNodeLocation() : range.location;
        if (location == NotFound) {
            qvBeep();
            return insertion::NoRange;
        }
        // Name and attributes are filled in by one arg() call, so a "%1" inside the attributes
        // stays plain text instead of being replaced in a second pass.
        const QString text = selfClosing ? QStringLiteral("<%1%2/>").arg(name, attributes)
            : insertClosingTag           ? QStringLiteral("<%1%2></%1>").arg(name, attributes)
                                         : QStringLiteral("<%1%2>").arg(name, attributes);
        if (!changeTextInRangeReplacementString(Range{location, 0}, text))
            return insertion::NoRange;
        answer = Range{location, quint64(text.size())};
        nameStart = location + 1;
    }
    // Set only after the change has succeeded, since nameStart is a position in the new text. A
    // prefix stays outside the selection, so typing replaces the local name and keeps the prefix.
    setSelectedRange(insertion::localNameRange(name, nameStart));
    ensureCursorVisible();
    if (breakUndo)
        breakUndoCoalescing();
    return answer;
}

// With the caret in a tag, the command converts that element. Elsewhere it settles on a place,
// offers the grammar's names unless the template name was asked for, and falls back on a plain
// "element" when there are none.
void QVTextView::qvInsertElementUseTemplateElementNameSelfClosing(bool templateName, bool selfClosing)
{
    const Range selection = selectedRange();
    breakUndoCoalescing();
    // A caret in an attribute or namespace counts as being in the tag of its element, so it leads
    // to the conversion below as well.
    const QVXMLNodePtr node =
        insertion::elementForAttribute(selection.isNotFound() ? nullptr : nodeAtCursor(selection));
    const QVXMLElement* element = node ? node->asElement() : nullptr;
    if (element
        && (element->locationIsInOpeningTag(selection.location)
            || element->locationIsInClosingTag(selection.location))) {
        // A new element cannot stand inside a tag, so here the command switches the existing one
        // between the forms <a/> and <a></a>.
        toggleSelfClosingOfElementAt(*element, selfClosing, selection.location);
        return;
    }
    Range place = selection;
    // Only an element with a closing tag can wrap the selection, and only where a node is found at
    // it. Otherwise the next place that can take a node is used, with nothing to wrap.
    if (selfClosing || selection.isNotFound() || !nodeAtCursor(selection)) {
        const quint64 location = nextPotentialNodeLocation();
        if (location == NotFound) {
            qvBeep();
            return;
        }
        place = Range{location, 0};
        // offeredCompletions reads the selection, so it has to be at the new place before the
        // grammar is asked.
        setSelectedRange(place);
    }
    if (!templateName) {
        insertion::OfferedNames offered =
            insertion::offeredCompletions(*this, false, false, selfClosing, QVXMLNodeKind::Element);
        // A bare form of an element that comes with attributes goes first.
        const QVXMLNodePtr first = offered.completions.empty() ? nullptr : offered.completions.front()->node();
        const QVXMLElement* element = first ? first->asElement() : nullptr;
        if (element && !element->attributeNodes().empty()) {
            // A fresh element with the same name and no attributes, made only to produce the text
            // of the completion.
            auto bare = QVXMLElement::elementWithNameChildrenAttributes(element->name(), {}, {});
            if (bare) {
                bare->setSelfClosing(selfClosing);
                const auto text = QVXMLTemplate::
                    attributedTemplateForElementIncludeAttributeValuesIncludeOpeningTagBracketsIncludeClosingTag(
                        bare, false, true, true);
                // The bare form is left out if the engine already offers the same text. Adding it
                // to a single completion makes two, so the user gets the pop-up instead of an
                // immediate insertion.
                if (text && !QVXMLCompletions::completionsContainsAttributedString(offered.completions, *text))
                    offered.completions.insert(offered.completions.begin(),
                                               QVXMLCompletion::completionWithAttributedString(*text));
            }
        }
        if (insertOfferedCompletions(offered.completions, offered.filter, offered.carryOver))
            return;
    }
    // Undo brings back the selection the command started from.
    setSelectedRange(selection);
    QString name = QStringLiteral("element");
    // The new element takes the prefix of the element it goes into: inside xs:schema the name
    // becomes "xs:element", of which only "element" is selected afterwards.
    if (const auto at = elementAt(place.location); at && !at->prefix().isEmpty())
        name = at->prefix() + u':' + name;
    // Passes the place found above rather than the selection, which by now is back where the user
    // had it.
    insertElementNamedAttributesInsertClosingTagSelfClosingAtRangeBreakUndoCoalescing(name, QString(), true,
                                                                                      selfClosing, place, true);
}

// Rewrites the whole element in the other form. It refuses with a beep, and leaves the text alone,
// if the element already has the form asked for or has a child that a self-closing tag could not
// hold.
void QVTextView::toggleSelfClosingOfElementAt(const QVXMLElement& element, bool selfClosing, quint64 caret)
{
    // Copied up front, as the messages and the new closing tag both use it.
    const QString name = element.name();
    if (element.isSelfClosing() == selfClosing) {
        if (m_documentWindowController)
            m_documentWindowController->displayTemporaryMessage(
                QStringLiteral("Element %1 %2")
                    .arg(name,
                         selfClosing ? QStringLiteral("is already self-closing")
                                     : QStringLiteral("already has a closing tag")));
        qvBeep();
        breakUndoCoalescing();
        return;
    }
    const Range range = element.range();
    QString text;
    if (element.isSelfClosing()) {
        text = m_textStorage->string().substring(range);
        // The node says the element is self-closing, but the text decides: without "/>" at its
        // end, chopping two characters would cut into something else.
        if (!text.endsWith(QLatin1String("/>"))) {
            qvBeep();
            return;
        }
        // <a x="1"/> loses its last two characters and gains ></a>, which gives <a x="1"></a> with
        // the attributes untouched.
        text.chop(2);
        text += QStringLiteral("></%1>").arg(name);
    } else {
        if (element.childCount() > 0) {
            if (m_documentWindowController)
                m_documentWindowController->displayTemporaryMessage(
                    QStringLiteral("Can't make element %1 self-closing, as it has a child node").arg(name));
            qvBeep();
            breakUndoCoalescing();
            return;
        }
        // Only the opening tag is copied while the whole element is replaced, which is how the
        // closing tag disappears. The slash goes in before the final ">": <a></a> becomes <a/>.
        text = m_textStorage->string().substring(element.openingTagRange());
        text.insert(text.size() - 1, u'/');
    }
    // The caret is kept where it was unless the element has become too short: for <a></a> at 0
    // with the caret at 5, the new text is 4 long and the caret goes to 4.
    if (changeTextInRangeReplacementString(range, text))
        setSelectedRange(Range{std::min(caret, range.location + quint64(text.size())), 0});
    breakUndoCoalescing();
}

void QVTextView::qvCloseCurrentElement()
{
    const Range selection = selectedRange();
    if (selection.isNotFound()) {
        qvBeep();
        return;
    }
    // Only the start of the selection matters; its length plays no part.
    autoCloseNodeAt(selection.location);
}

// --- Attributes and namespaces -----------------------------------------------------------------

void QVTextView::insertAttribute(bool templateName)
{
    // The flag is turned round: asking for the template name means not asking the grammar.
    insertAttributeOrNamespaceOfferingNames(!templateName, false);
}

void QVTextView::qvInsertNamespace()
{
    insertAttributeOrNamespaceOfferingNames(true, true);
}

void QVTextView::insertAttributeOrNamespaceOfferingNames(bool askGrammar, bool aNamespace)
{
    // Checked before the grammar is asked, so the selection is not moved when there is no place
    // for an attribute.
    const quint64 location = nextPotentialAttributeLocation();
    if (location == NotFound) {
        qvBeep();
        return;
    }
    // Used when the grammar is not asked or offers nothing of the wanted kind.
    QString name = aNamespace ? QStringLiteral("namespace") : QStringLiteral("attribute");
    if (askGrammar) {
        // The grammar is asked at the place the attribute goes.
        const Range selection = selectedRange();
        setSelectedRange(Range{location, 0});
        const insertion::OfferedNames offered = insertion::offeredCompletions(
            *this, false, true, false, aNamespace ? QVXMLNodeKind::Namespace : QVXMLNodeKind::Attribute);
        if (offered.completions.size() == 1) {
            // Only the name is taken from a single completion. It then goes the ordinary way
            // below, so it is made unique and gets an empty value like a fixed name.
            name = offered.completions.front()->node()->name();
        } else if (offered.completions.size() > 1) {
            // The caret is still at the attribute's place here. Both ranges are overwritten with
            // that empty range, so values from an earlier completion cannot direct the choice
            // elsewhere.
            m_completionReplacementRange = selectedRange();
            m_completionFilterRange = m_completionReplacementRange;
            showCompletionsSelectingIndexFilterCarryOverNamespacesAndAttributes(offered.completions, 1, offered.filter,
                                                                                offered.carryOver);
            return;
        }
        // Put back before the insertion, which looks for its location again and should start from
        // where the user was.
        setSelectedRange(selection);
    }
    insertAttributeOrNamespaceEnsureNameIsUnique(name, true, aNamespace);
}

void QVTextView::insertAttributeOrNamespaceEnsureNameIsUnique(const QString& name, bool ensureUnique, bool aNamespace)
{
    const quint64 location = nextPotentialAttributeLocation();
    if (location == NotFound) {
        qvBeep();
        return;
    }
    // For a caret in an attribute, the names already taken are those of the element that owns it.
    const QVXMLNodePtr owner = insertion::elementForAttribute(nodeAtCursor());
    QString unique = name;
    // Without an element there is nothing to compare with, and the name is used as given.
    if (const QVXMLElement* element = owner ? owner->asElement() : nullptr; element && ensureUnique) {
        const auto taken = [&](const QString& candidate) {
            return aNamespace ? element->namespaceForPrefix(candidate) != nullptr
                              : element->attributeForName(candidate) != nullptr;
        };
        // Numbers are added to the original name, not to the last candidate: with attribute and
        // attribute1 taken, the result is attribute2.
        for (quint64 i = 1; taken(unique); ++i)
            unique = name + QString::number(i);
    }
    // Namespaces are compared by their bare prefix above, so "xmlns:" is added only now.
    insertAttributeOrNamespaceAtLocation(aNamespace ? QStringLiteral("xmlns:") + unique : unique, QString(), location);
}

void QVTextView::insertAttributeNamedEnsureNameIsUnique(const QString& name, bool ensureUnique)
{
    insertAttributeOrNamespaceEnsureNameIsUnique(name, ensureUnique, false);
}

void QVTextView::insertNamespaceNamedEnsureNameIsUnique(const QString& name, bool ensureUnique)
{
    insertAttributeOrNamespaceEnsureNameIsUnique(name, ensureUnique, true);
}

// The common end of the attribute and namespace insertions. The value is placed between double
// quotes as it is, so the caller has to pass it already escaped. Names are not checked for
// duplicates here.
void QVTextView::insertAttributeOrNamespaceAtLocation(const QString& qualifiedName, const QString& value,
                                                      quint64 location)
{
    // Does nothing, without a beep, so callers may pass on a NotFound from endOfOpeningTagContent.
    // A location equal to the length is accepted and means the end of the text.
    if (location == NotFound || location > m_textStorage->length())
        return;
    // At location 0 this is a null character, which is neither space nor tab, so a separating
    // space is added. In <a>, inserting id at 2 gives <a id="">.
    const QChar before = location > 0 ? m_textStorage->string().at(qsizetype(location) - 1) : QChar();
    const QString text = (before == u' ' || before == u'\t' ? QString() : QStringLiteral(" ")) + qualifiedName
        + QStringLiteral("=\"") + value + u'"';
    breakUndoCoalescing();
    if (changeTextInRangeReplacementString(Range{location, 0}, text)) {
        // The caret first goes behind the new text; that is where it stays if no better selection
        // is found in the inserted string.
        setSelectedRange(Range{location + quint64(text.size()), 0});
        const Range select =
            selectionRangeForInsertedStringRangeSelectElementName(Range{location, quint64(text.size())}, false);
        if (!select.isNotFound())
            setSelectedRange(select);
        ensureCursorVisible();
    }
    breakUndoCoalescing();
}

void QVTextView::insertAttributeNamedWithValueAtLocation(const QString& name, const QString& value, quint64 location)
{
    insertAttributeOrNamespaceAtLocation(name, value, location);
}

void QVTextView::insertNamespaceNamedWithValueAtLocation(const QString& name, const QString& value, quint64 location)
{
    insertAttributeOrNamespaceAtLocation(QStringLiteral("xmlns:") + name, value, location);
}

namespace QVTextViewInsertion {

// Before the "/>" or ">" that ends the element's opening tag; NotFound for none.
quint64 endOfOpeningTagContent(const QVXMLNode* node)
{
    const QVXMLElement* element = node ? node->asElement() : nullptr;
    if (!element)
        return NotFound;
    const Range opening = element->openingTagRange();
    // Both forms lead to the place after the last attribute: with the tag at 10, <a/> ends at 14
    // and gives 12, and <a> ends at 13 and gives 12 too.
    const quint64 back = element->isSelfClosing() ? 2 : 1;
    // A tag shorter than its own ending is answered with NotFound, as the unsigned subtraction
    // could otherwise land before the tag.
    return opening.isNotFound() || opening.length < back ? NotFound : opening.end() - back;
}

}  // namespace QVTextViewInsertion

// Adds the attribute after the existing ones, wherever the caret is. A null node or one that is
// not an element changes nothing.
void QVTextView::insertAttributeNamedWithValueForElement(const QString& name, const QString& value,
                                                         const QVXMLNode* element)
{
    insertAttributeOrNamespaceAtLocation(name, value, insertion::endOfOpeningTagContent(element));
}

void QVTextView::insertNamespaceNamedWithValueForElement(const QString& name, const QString& value,
                                                         const QVXMLNode* element)
{
    insertAttributeOrNamespaceAtLocation(QStringLiteral("xmlns:") + name, value,
                                         insertion::endOfOpeningTagContent(element));
}

// --- CDATA, processing instructions and declarations --------------------------------------------

void QVTextView::insertCDATA()
{
    breakUndoCoalescing();
    const Range selection = selectedRange();
    if (!selection.isNotFound() && selection.length > 0) {
        const QString text = m_textStorage->string().substring(selection);
        // "<![CDATA[" is 9 characters long, so the same text stays selected 9 further on: {20, 5}
        // becomes {29, 5}.
        if (changeTextInRangeReplacementString(selection, QStringLiteral("<![CDATA[%1]]>").arg(text)))
            setSelectedRange(Range{selection.location + 9, selection.length});
    } else {
        // Without selected text the section goes to the next place that can take a node, which
        // need not be the caret.
        const quint64 location = nextPotentialNodeLocation();
        if (location == NotFound) {
            qvBeep();
            return;
        }
        // Puts the caret between the inner brackets, ready for the content.
        if (changeTextInRangeReplacementString(Range{location, 0}, QStringLiteral("<![CDATA[]]>")))
            setSelectedRange(Range{location + 9, 0});
    }
    ensureCursorVisible();
    breakUndoCoalescing();
}

// The selection is given relative to the inserted text, so callers can count it from their own
// fixed wording: {10, 4} in a text inserted at 50 selects {60, 4}.
void QVTextView::insertTextAtLocationSelecting(quint64 location, const QString& text, Range selectInText)
{
    // Tested here for all callers, which pass the location they looked up without checking it.
    if (location == NotFound) {
        qvBeep();
        return;
    }
    breakUndoCoalescing();
    if (changeTextInRangeReplacementString(Range{location, 0}, text)) {
        setSelectedRange(Range{location + selectInText.location, selectInText.length});
        ensureCursorVisible();
    }
    breakUndoCoalescing();
}

void QVTextView::insertProcessingInstructionNamed(const QString& name)
{
    // The 2 skips "<?", so the target name is selected.
    insertTextAtLocationSelecting(nextPotentialNodeLocation(), QStringLiteral("<?%1?>").arg(name),
                                  Range{2, quint64(name.size())});
}

void QVTextView::qvInsertProcessingInstruction()
{
    insertProcessingInstructionNamed(QStringLiteral("processing-instruction"));
}

void QVTextView::insertDocumentTypeDeclarationRootElementNamedIDURI(const QString& rootName, const QString& identifier,
                                                                    const QString& URI)
{
    // An empty identifier selects the SYSTEM form, any other the PUBLIC form. Identifier and URI
    // are written between the quotes unchanged.
    const QString text = identifier.isEmpty()
        ? QStringLiteral("<!DOCTYPE %1 SYSTEM \"%2\">").arg(rootName, URI)
        : QStringLiteral("<!DOCTYPE %1 PUBLIC \"%2\" \"%3\">").arg(rootName, identifier, URI);
    // "<!DOCTYPE " is 10 characters long, which puts the selection on the root name.
    insertTextAtLocationSelecting(nextPotentialDTDLocation(), text, Range{10, quint64(rootName.size())});
}

void QVTextView::qvInsertDocumentTypeDeclaration()
{
    const auto document = insertion::documentOf(*this);
    const auto root = document ? document->rootElement() : nullptr;
    // A declaration has to name the document's root element, so the existing root supplies the
    // name if there is one. The identifier is not empty, which leads to the PUBLIC form with two
    // texts for the user to replace.
    insertDocumentTypeDeclarationRootElementNamedIDURI(root ? root->name() : QStringLiteral("RootElement"),
                                                       QStringLiteral("ID"), QStringLiteral("URI"));
}

void QVTextView::insertElementDeclarationNamedContentModel(const QString& name, const QString& contentModel)
{
    // "<!ELEMENT " takes up 10 characters. The content model is written as given, so it has to
    // bring its own parentheses.
    insertTextAtLocationSelecting(nextPotentialDTDNodeLocation(),
                                  QStringLiteral("<!ELEMENT %1 %2>").arg(name, contentModel),
                                  Range{10, quint64(name.size())});
}

void QVTextView::qvInsertElementDeclaration()
{
    const auto document = insertion::documentOf(*this);
    const auto DTD = document ? document->DTD() : nullptr;
    // A DTD without a name is treated like no DTD at all, so the declaration does not end up
    // nameless.
    const QString name = DTD && !DTD->name().isEmpty() ? DTD->name() : QStringLiteral("element");
    insertElementDeclarationNamedContentModel(name, QStringLiteral("(#PCDATA)"));
}

void QVTextView::insertAttributeDeclarationNamedForElementDeclaredValueDefaultValue(const QString& name,
                                                                                    const QString& element,
                                                                                    const QString& declaredValue,
                                                                                    const QString& defaultValue)
{
    // In the text the element comes before the attribute, the reverse of the parameters. The
    // selection follows the text: 10 characters of "<!ATTLIST ", then the element's name.
    insertTextAtLocationSelecting(
        nextPotentialDTDAttributeLocation(),
        QStringLiteral("<!ATTLIST %1 %2 %3 %4>").arg(element, name, declaredValue, defaultValue),
        Range{10, quint64(element.size())});
}

void QVTextView::qvInsertAttributeDeclaration()
{
    insertAttributeDeclarationNamedForElementDeclaredValueDefaultValue(
        QStringLiteral("attribute"), QStringLiteral("Element"), QStringLiteral("CDATA"), QStringLiteral("#REQUIRED"));
}

void QVTextView::insertEntityDeclarationNamedExternalIDNDATANameValue(const QString& name, const QString& externalID,
                                                                      const QString& NDATAName, const QString& value)
{
    // An empty value gives an external entity with its notation. Any other value is written as it
    // is, and the external ID and notation name are then ignored.
    const QString text = value.isEmpty() ? QStringLiteral("<!ENTITY %1 %2 NDATA %3>").arg(name, externalID, NDATAName)
                                         : QStringLiteral("<!ENTITY %1 %2>").arg(name, value);
    // "<!ENTITY " is one character shorter than the element declaration's opening, hence 9.
    insertTextAtLocationSelecting(nextPotentialDTDNodeLocation(), text, Range{9, quint64(name.size())});
}

void QVTextView::qvInsertEntityDeclaration()
{
    // The value carries its own quotes because the declaration adds none.
    insertEntityDeclarationNamedExternalIDNDATANameValue(QStringLiteral("entity"), QString(), QString(),
                                                         QStringLiteral("\"value\""));
}

void QVTextView::insertNotationDeclarationNamedExternalID(const QString& name, const QString& externalID)
{
    // The external ID goes in unquoted and unchanged, so the caller supplies the keyword and
    // quotes it needs. "<!NOTATION " accounts for the 11.
    insertTextAtLocationSelecting(nextPotentialDTDNodeLocation(),
                                  QStringLiteral("<!NOTATION %1 %2>").arg(name, externalID),
                                  Range{11, quint64(name.size())});
}

void QVTextView::qvInsertNotation()
{
    insertNotationDeclarationNamedExternalID(QStringLiteral("notation"), QStringLiteral("External-ID"));
}
