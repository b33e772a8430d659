// QVTextView: completion — asking the completion engine at the caret, the entity items the
// view builds itself, opening the pop-up, inserting a chosen item and what to select in it.
#include "app/Editor/QVTextView.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/Completion/QVXMLCompletionContextView.h"
#include "QVXML/Completion/QVXMLCompletionUtilities.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDTDNode.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Model/QVXMLNode.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Completion/QVCompletionsWindowController.h"
#include "app/Editor/QVCompletionsController.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVDocumentWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTextBlock>

#include <unicode/uregex.h>

#include <algorithm>

using platform::AttributedString;
using platform::NotFound;
using platform::Range;
using platform::TextAttributes;

namespace {

// The view as the completion engine reads it.
class TextViewCompletionContext : public QVXMLCompletionContextView {
public:
    // Keeps a reference to the view without owning it. One context serves one request: it is a
    // local of the method that asks the engine, so it goes away when that method returns.
    explicit TextViewCompletionContext(QVTextView& view) : m_view(view) {}

    // One copy of the text per request: the engine asks for it several times, and copying a
    // large text costs more than the rest of the request.
    QString string() const override
    {
        // The cached copy is renewed when its length differs from the storage's. An edit that
        // keeps the length would go unnoticed, which is why a context must not be kept from one
        // request to the next.
        if (m_text.isNull() || quint64(m_text.size()) != m_view.textStorage().length())
            m_text = m_view.string();
        return m_text;
    }
    Range selectedRange() const override { return m_view.selectedRange(); }
    // Gives the range between the quotes, without them. For a node at {10, 5} reading a="x", the
    // opening quote is at index 2, so the result is {13, 1}. It relies on the node's range ending
    // with the closing quote.
    Range rangeForAttributeOrNamespaceValue(const QVXMLNodePtr& node) const override
    {
        if (!node || (node->kind() != QVXMLNodeKind::Attribute && node->kind() != QVXMLNodeKind::Namespace))
            return Range{NotFound, 0};
        const Range range = node->range();
        if (range.isNotFound() || range.length == 0)
            return Range{NotFound, 0};
        const QString text = m_view.textStorage().string().substring(range);
        // The search begins at the equals sign. Without one, indexOf gives -1, the loop is skipped
        // and the check below reports no value.
        qsizetype quote = text.indexOf(u'=');
        while (quote >= 0 && quote < text.size() && text.at(quote) != u'"' && text.at(quote) != u'\'')
            ++quote;
        // At least one character must follow the opening quote. This also keeps the unsigned
        // subtraction below from wrapping: for a="" it is 4 - 2 - 2 = 0, an empty range between
        // the quotes.
        if (quote < 0 || quote >= text.size() - 1)
            return Range{NotFound, 0};
        return Range{range.location + quint64(quote) + 1, range.length - quint64(quote) - 2};
    }
    // The schema items read the text and the node at the caret (or, at the end, the last
    // character's): the text with only the attributes around those places, since copying
    // every run of a large document would take longer than the whole request.
    std::shared_ptr<const AttributedString> attributedString() const override
    {
        const platform::TextStorage& storage = m_view.textStorage();
        auto text = std::make_shared<AttributedString>(string());
        const quint64 length = storage.length();
        const quint64 caret = std::min(m_view.selectedRange().location, length);
        // The first range starts one character before the caret, so a caret at 10 covers 9 to 11;
        // at 0 it covers 0 to 2.
        for (const Range around : {Range{caret > 0 ? caret - 1 : 0, 3}, Range{length > 0 ? length - 1 : 0, 1}}) {
            // Cuts both ranges to the text. With length 10 and the caret at the end, {9, 3}
            // becomes {9, 1}; in an empty text both come out empty and are skipped.
            const Range clipped{std::min(around.location, length),
                                std::min(around.length, length - std::min(around.location, length))};
            if (clipped.length > 0)
                storage.enumerateAttributesInRange(clipped, [&text](Range run, const TextAttributes& attributes) {
                    text->setAttributes(attributes, run);
                });
        }
        return text;
    }
    // This and the node lookups below ask the view at each call; unlike the text, their answers
    // are not cached here.
    bool nodeTreeMatchesText() const override { return m_view.nodeTreeMatchesText(); }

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

    // The completion ranges and the original text are kept by the view, not by this context,
    // because they are needed after the request: when the list opens and when an item is inserted.
    Range completionFilterRange() const override { return m_view.completionFilterRange(); }
    void setCompletionFilterRange(Range range) override { m_view.setCompletionFilterRange(range); }
    Range completionReplacementRange() const override { return m_view.completionReplacementRange(); }
    void setCompletionReplacementRange(Range range) override { m_view.setCompletionReplacementRange(range); }
    Range completionPreviousReplacementRange() const override { return m_view.completionPreviousReplacementRange(); }
    void setCompletionPreviousReplacementRange(Range range) override
    {
        m_view.setCompletionPreviousReplacementRange(range);
    }
    const std::optional<AttributedString>& completionOriginalAttributedString() const override
    {
        return m_view.completionOriginalAttributedString();
    }
    void setCompletionOriginalAttributedString(std::optional<AttributedString> text) override
    {
        m_view.setCompletionOriginalAttributedString(std::move(text));
    }

private:
    QVTextView& m_view;
    // Mutable because string() is const and fills it on first use.
    mutable QString m_text;
};

constexpr char16_t ReturnSymbol = u'\u23CE';
constexpr qsizetype EntityValueShownLength = 75;
// Attribute holding the characters to insert when they differ from those the list shows.
// completionsForEntityNames() sets it; the attributed qvCompletion() reads it at index 0.
const QString CompletionAttributeName = QStringLiteral("QVCompletion");

// The document of the text's node tree (none before the first markup).
QVXMLRef<QVXMLDocument> documentOf(const QVTextView& view)
{
    // The caret is tried first, then the start of the text, so a caret position that has no node
    // can still lead to the document.
    for (const quint64 location : {view.selectedRange().location, quint64(0)})
        if (const QVXMLNodePtr node = view.nodeAt(location))
            if (auto document = node->rootDocument())
                return document;
    return nullptr;
}

// An entity's value as the list shows it: on one line, cut at 75 characters.
QString entityValueForDisplay(QString value)
{
    // The cut comes before the trimming and the line-end replacement, so the result can exceed 75
    // characters: a plain value of 80 becomes 75 plus three dots, and a single line feed grows to
    // three characters.
    if (value.size() > EntityValueShownLength)
        value = value.left(EntityValueShownLength) + QStringLiteral("...");
    value = value.trimmed();
    QString shown;
    shown.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        if (value.at(i) == u'\r' || value.at(i) == u'\n') {
            // A whole run of CR and LF characters becomes one symbol with a space on each side, so
            // CR LF, or several empty lines, shows as a single mark.
            while (i < value.size() && (value.at(i) == u'\r' || value.at(i) == u'\n'))
                ++i;
            shown += QStringLiteral(" %1 ").arg(QChar(ReturnSymbol));
        } else {
            shown += value.at(i++);
        }
    }
    return shown;
}

// Makes a range usable for substring() whatever its values. With length 10, {8, 5} becomes {8, 2}
// and {12, 3} becomes {10, 0}.
Range clampedTo(Range range, quint64 length)
{
    const quint64 location = std::min(range.location, length);
    return Range{location, std::min(range.length, length - location)};
}

bool isSpaceOrLineBreak(QChar c)
{
    return c.isSpace() || c == u'\r' || c == u'\n';
}

}  // namespace

// --- Asking for completions -------------------------------------------------------------------

void QVTextView::complete()
{
    completionsIncludingAttributeValues(false);
}

void QVTextView::completeWithAttributeValues()
{
    completionsIncludingAttributeValues(true);
}

// Both complete commands end here. The engine reads the view through the context and yields the
// items, the filter and the carried-over string, which then go to the method that opens the
// pop-up. An empty result beeps there, not here.
void QVTextView::completionsIncludingAttributeValues(bool includeAttributeValues)
{
    if (selectedRange().isNotFound()) {
        qvBeep();
        return;
    }
    // While a list is open, another request could overwrite the ranges its insertion depends on,
    // so it is dropped without a beep.
    if (m_isCompleting)
        return;
    const QVXMLRef<QVXMLDocument> document = documentOf(*this);
    // Stays a default URL when there is no document or the document has no original URL; otherwise
    // it is the folder that holds the document.
    platform::URL baseURL;
    if (document && !document->originalURL().isNull())
        baseURL = NSURLExtensions::URLByDeletingLastPathComponentQV(document->originalURL());
    // Declared before the engine that is given it: locals are destroyed in reverse order, so the
    // context outlives the engine.
    TextViewCompletionContext context(*this);
    const auto engine = QVXMLCompletionUtilities::completionsForTextViewBaseURL(context, baseURL);
    const QVXMLCompletionArray completions =
        engine->completionsIncludingAttributeValuesInsertLeadingWhitespaceIfNecessaryElementsAreSelfClosing(
            includeAttributeValues, false, false);
    showCompletionsSelectingIndexFilterCarryOverNamespacesAndAttributes(
        completions, NotFound, engine->filter(), engine->carryOverNamespacesAndAttributesString());
}

// Does nothing when no completions window exists.
void QVTextView::applyCompletionFilter(const QString& filter)
{
    if (QVCompletionsWindowController* window = completionsWindowController())
        window->applyFilter(filter);
}

// --- Entity completions -----------------------------------------------------------------------

void QVTextView::completeEntityReference(bool generalEntities)
{
    if (m_isCompleting)
        return;
    // Names come from the node at the caret, else from the document. With neither, general
    // entities fall back to the predefined names, while parameter entities give an empty list,
    // which ends in a beep.
    QVXMLNodePtr node = nodeAtCursor();
    if (!node)
        node = documentOf(*this);
    std::optional<QSet<QString>> names;
    if (node)
        names = generalEntities ? node->generalEntityNames() : node->parameterEntityNames();
    else if (generalEntities)
        names = QVXMLNode::predefinedEntityNames();
    QStringList sorted = names ? QStringList(names->begin(), names->end()) : QStringList();
    // A QSet has no order of its own, so the names are sorted for a stable list. The comparison
    // goes by character code: capitals come before small letters.
    std::sort(sorted.begin(), sorted.end());
    const QVXMLCompletionArray completions = completionsForEntityNames(sorted);
    const Range selection = selectedRange();
    // The ranges must be set before the call below, which supplies its own values just for those
    // that are NotFound. Otherwise ranges left from an earlier completion would be used.
    setCompletionReplacementRange(selection);
    setCompletionPreviousReplacementRange(Range{NotFound, 0});
    setCompletionFilterRange(selection);
    showCompletionsSelectingIndexFilterCarryOverNamespacesAndAttributes(completions, NotFound, QStringLiteral(""),
                                                                        std::nullopt);
}

// Builds one item per name, in the given order. An item shows the name, a tab and the value, but
// carries the name with a semicolon as the text to insert: "amp" inserts "amp;", with no ampersand
// in front.
QVXMLCompletionArray QVTextView::completionsForEntityNames(const QStringList& names) const
{
    QVLog(QVLogLevelInformation, "generating completions for %lu entities...", quint64(names.size()));
    const QVXMLRef<QVXMLDocument> document = documentOf(*this);
    const QVXMLRef<QVXMLDTD> DTD = document ? document->DTD() : nullptr;
    const std::optional<platform::Font> font = QVXMLConstants::outlineFont();
    // Left invalid when there is no outline font; the check in the loop then leaves the name in
    // the base style.
    const QVariant nameFont = font ? QVariant::fromValue(font->boldFont()) : QVariant();
    const QVariant valueColour = QVariant::fromValue(platform::Colour::gray());
    TextAttributes base = QVXMLConstants::directiveMarkupDictionary();
    if (font)
        base = base.withValue(platform::FontAttributeName, QVariant::fromValue(*font));
    QVXMLCompletionArray completions;
    completions.reserve(size_t(names.size()));
    for (const QString& name : names) {
        // A declaration in the document's DTD takes precedence over the predefined one of the same
        // name. If neither exists, the item is still listed, with an empty value.
        QVXMLRef<QVXMLDTDNode> declaration = DTD ? DTD->entityDeclarationForName(name) : nullptr;
        if (!declaration)
            declaration = QVXMLDTD::predefinedEntityDeclarationForName(name);
        const QString value = entityValueForDisplay(declaration ? declaration->stringValue() : QString());
        AttributedString text(name + u'\t' + value,
                              base.withValue(CompletionAttributeName, QVariant(name + u';')));
        // Applied after the base attributes, so the bold font replaces the normal one on the name
        // alone.
        if (nameFont.isValid())
            text.addAttribute(platform::FontAttributeName, nameFont, Range{0, quint64(name.size())});
        // Starts at the tab. For the three-letter name "amp" the grey runs from index 3 to the
        // end.
        text.addAttribute(platform::ForegroundColourAttributeName, valueColour,
                          Range{quint64(name.size()), text.length() - quint64(name.size())});
        completions.push_back(QVXMLCompletion::completionWithAttributedString(text));
    }
    QVLog(QVLogLevelInformation, "done generating completions for entities.");
    return completions;
}

// --- Opening the pop-up -----------------------------------------------------------------------

bool QVTextView::nodeTreeMatchesText() const
{
    // Without a window controller the answer is false, so callers treat the tree as out of step
    // with the text.
    return m_documentWindowController && m_documentWindowController->nodeTreeMatchesText();
}

QVCompletionsController* QVTextView::completionsController() const
{
    return m_completionsController;
}

QVCompletionsWindowController* QVTextView::completionsWindowController() const
{
    return m_completionsController ? m_completionsController->completionsWindowController() : nullptr;
}

// Opens the list in a fixed order: settle the two ranges, save the text and selection as they are,
// write the filter into the text, then create the controller and the window. The early returns
// come before m_isCompleting is set, so a refused call does not block the next request.
void QVTextView::showCompletionsSelectingIndexFilterCarryOverNamespacesAndAttributes(
    const QVXMLCompletionArray& completions, quint64 index, const std::optional<QString>& filter,
    const std::optional<QString>& carryOver)
{
    if (m_isCompleting)
        return;
    if (completions.empty()) {
        qvBeep();
        return;
    }
    // Below the caret's line, where its first character starts.
    const QRect caret = cursorRect();
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the row below and
    // the 3 leaves a gap. A caret rectangle at top 100 with height 16 has its bottom at 115 and
    // puts the list at 119.
    const QPoint point = viewport()->mapToGlobal(QPoint(caret.left(), caret.bottom() + 1 + 3));

    // Ranges set by the caller or the engine are kept. Otherwise the selection is what gets
    // replaced, and the filter begins as an empty range at its start: a caret at 20 gives {20, 0}
    // for both.
    if (m_completionReplacementRange.isNotFound())
        m_completionReplacementRange = selectedRange();
    if (m_completionFilterRange.isNotFound() && !m_completionReplacementRange.isNotFound())
        m_completionFilterRange = Range{m_completionReplacementRange.location, 0};
    // Reached with a NotFound range just when there is no selection to fall back on.
    if (m_completionReplacementRange.isNotFound() || m_completionFilterRange.isNotFound()) {
        qvBeep();
        return;
    }
    m_completionPreviousReplacementRange = Range{NotFound, 0};
    m_isCompleting = true;
    m_autoCancelCompletionsWindow = false;
    if (auto* window = qobject_cast<QVDocumentWindow*>(this->window()))
        window->fakeIsKeyWindow(true);
    // Text and selection are saved before the filter is written below, so they describe the state
    // before the completion began.
    m_completionOriginalAttributedString = m_textStorage->attributedSubstring(m_completionReplacementRange);
    m_completionOriginalSelectedRange = selectedRange();
    // Ends the current typing step, so that the filter's edit is not merged into it.
    breakUndoCoalescing();

    // The filter stays in the text, in the completion style.
    if (filter && changeTextInRangeReplacementString(m_completionFilterRange, *filter)) {
        // Done once the edit has been accepted, so the range covers the filter as it now stands in
        // the text: "na" written at {20, 0} makes it {20, 2}. After a refusal the range keeps its
        // old length.
        m_completionFilterRange.length = quint64(filter->size());
        m_textStorage->addAttributes(QVXMLConstants::completionMarkupDictionary(), m_completionFilterRange);
    }

    // Deletion waits for the event loop, since the old controller may still be running the call
    // that led here.
    if (m_completionsController)
        m_completionsController->deleteLater();
    m_completionsController = new QVCompletionsController(*this);
    // The view becomes the parent and so deletes the controller along with itself.
    m_completionsController->setParent(this);
    m_completionsController->setCarryOverNamespacesAndAttributes(carryOver.value_or(QString()));
    auto* window = new QVCompletionsWindowController(completions, filter.value_or(QString()),
                                                     m_completionsController, point, this, index);
    // The window needs the controller when it is constructed, so the link back can be made no
    // earlier than this.
    m_completionsController->setCompletionsWindowController(window);
    window->showWindow();
    window->applyFilter(filter.value_or(QString()));
}

// --- Inserting a chosen item ------------------------------------------------------------------

void QVTextView::qvCompletion(const std::shared_ptr<QVXMLCompletion>& completion, bool alternative)
{
    if (!completion)
        return;
    // A browse item has no text of its own to insert: a file is chosen first, and its URL goes in
    // as plain text through the QString overload.
    if (completion->completionKind() == QVXMLCompletion::BrowseCompletion) {
        QString folder;
        // The folder stays empty unless the document has a file URL.
        if (const auto document = documentOf(*this); document && document->originalURL().isFileURL())
            folder = QFileInfo(document->originalURL().path()).absolutePath();
        std::optional<QString> chosen;
        // When set, this function replaces the dialog; an empty result counts as cancelling.
        if (browseForFile) {
            chosen = browseForFile(folder);
        } else {
            // One file or folder, any type, links not followed.
            QFileDialog dialog(this, QStringLiteral("Browse..."), folder);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontResolveSymlinks, true);
            dialog.setOption(QFileDialog::DontUseNativeDialog, true);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
            // The URL is percent-encoded, so a space in a file name goes in as %20. When the
            // dialog is cancelled, chosen stays empty and the text is untouched.
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedUrls().isEmpty())
                chosen = dialog.selectedUrls().constFirst().toString(QUrl::FullyEncoded);
        }
        if (chosen)
            qvCompletion(*chosen);
        return;
    }
    const auto text = alternative ? completion->alternativeAttributedStringFallingBack(true) : completion->attributedString();
    if (text)
        qvCompletion(*text, completion->node());
}

void QVTextView::qvCompletion(const QString& text)
{
    const Range range = m_completionReplacementRange.isNotFound() ? selectedRange() : m_completionReplacementRange;
    if (changeTextInRangeReplacementString(range, text)) {
        // The caret goes after the inserted text: 5 characters put in at {20, 3} leave it at 25.
        // If the edit is refused, the selection is not moved.
        setSelectedRange(Range{range.location + quint64(text.size()), 0});
        breakUndoCoalescing();
    }
}

// Inserts an item according to its node's kind. Elements go to insertCompletionElement();
// attributes and namespaces first get a suitable place and a separating space; other kinds go in
// as they are. For all but elements, the filter is then removed, the characters inserted and the
// part to edit next selected.
void QVTextView::qvCompletion(const AttributedString& text, const QVXMLRef<QVXMLNode>& completionNode)
{
    Range range = m_completionReplacementRange.isNotFound() ? selectedRange() : m_completionReplacementRange;
    // The attribute wins over the visible text, so an entity item inserts "amp;" rather than its
    // name, tab and value.
    const QString inserted = text.length() > 0 ? text.attributeAtIndex(CompletionAttributeName, 0).toString() : QString();
    QString characters = inserted.isEmpty() ? text.string() : inserted;
    if (characters.isEmpty())
        return;
    QVXMLNodePtr node = completionNode;
    // Callers may pass no node; the attributed text is then wrapped in a completion to see whether
    // it yields one.
    if (!node && text.length() > 0)
        node = QVXMLCompletion::completionWithAttributedString(text)->node();
    const auto kind = node ? node->kind() : QVXMLNodeKind::Invalid;
    if (kind == QVXMLNodeKind::Element) {
        insertCompletionElement(text, node);
        return;
    }
    if (kind == QVXMLNodeKind::Attribute || kind == QVXMLNodeKind::Namespace) {
        // Inside an element's name the attribute goes after the name, set off by a space.
        if (const auto element = QVXMLNodeAs<QVXMLElement>(nodeAtCursor(range))) {
            // For an empty range the comparison adds 1, so a caret right at the name's start
            // counts as inside. With the name at {5, 4}, carets at 5 to 8 move to 9, while one
            // already at 9 stays.
            const Range name = element->nameRangeIncludingPrefix(true);
            if (!name.isNotFound() && range.location < name.end() && name.location < range.end() + (range.length == 0))
                range = Range{name.end(), 0};
        }
        const platform::TextBuffer& string = m_textStorage->string();
        // No space is added at the start of the text, nor where either neighbouring character is
        // already white space.
        if (range.location > 0 && !isSpaceOrLineBreak(characters.front())
            && !isSpaceOrLineBreak(string.at(qsizetype(range.location - 1))))
            characters.prepend(u' ');
    }
    // A filter outside the range would be left behind, so it is deleted separately; one that
    // overlaps it is not. With the filter at {10, 2} and the range at {10, 0} it is deleted and
    // the insertion stays at 10.
    const Range filter = m_completionFilterRange;
    if (!filter.isNotFound() && filter.length > 0 && (filter.end() <= range.location || filter.location >= range.end())) {
        // The range moves when the removal succeeded and the filter lay before it: with the filter
        // at {10, 2}, a range at {15, 0} becomes {13, 0}.
        if (changeTextInRangeReplacementString(filter, QString()) && filter.end() <= range.location)
            range.location -= filter.length;
    }
    if (changeTextInRangeReplacementString(range, characters)) {
        const Range at{range.location, quint64(characters.size())};
        m_textStorage->addAttributes(m_typingAttributes, at);
        // The inserted text is selected before the next step because the fallback of
        // selectionRangeForInsertedStringRangeSelectElementName() reads the current selection;
        // here that puts the caret at the end of the insertion.
        setSelectedRange(at);
        const auto document = documentOf(*this);
        const Range select = selectionRangeForInsertedStringRangeSelectElementName(
            at, document && document->autoGeneratesSpecification());
        if (!select.isNotFound())
            setSelectedRange(select);
    }
    breakUndoCoalescing();
}

// Rebuilds the tag from the node's name and the attributes found in the item's text, instead of
// inserting that text. It works on the current selection and does not consult the replacement
// range.
void QVTextView::insertCompletionElement(const AttributedString& text, const QVXMLRef<QVXMLNode>& node)
{
    const QString characters = text.string();
    const QString name = node->name();
    // The attributes written in the item after the element's name.
    QString attributes;
    // Handles an item written as a tag. For <item id=""> the name ends at index 5 and the tag at
    // 11, which gives the attributes with their leading space, ready to follow the name directly.
    if (characters.startsWith(u'<') && characters.mid(1 + name.size(), 1) == QStringLiteral(" ")) {
        const qsizetype from = 1 + name.size();
        const qsizetype selfClose = characters.indexOf(QStringLiteral("/>"), from);
        const qsizetype close = characters.indexOf(u'>', from);
        // The self-closing end is preferred, which keeps its slash out of the attributes. If no
        // end is found, they stay empty.
        const qsizetype to = selfClose >= 0 ? selfClose : close;
        if (to >= 0)
            attributes = characters.mid(from, to - from);
    } else if (!characters.startsWith(u'<') && characters.mid(name.size(), 1) == QStringLiteral(" ")) {
        // An item without angle brackets: everything after the name is taken, again with the
        // leading space.
        attributes = characters.mid(name.size());
    }
    Range selection = selectedRange();
    const Range filter = m_completionFilterRange;
    // The filter is removed by the same rule as for other items, measured against the selection,
    // which was read before this edit and so has to be shifted by hand.
    if (!filter.isNotFound() && filter.length > 0 && (filter.end() <= selection.location || filter.location >= selection.end())) {
        if (changeTextInRangeReplacementString(filter, QString()) && filter.end() <= selection.location)
            selection.location -= filter.length;
    }
    const auto element = QVXMLNodeAs<QVXMLElement>(node);
    const bool selfClosing = element && element->isSelfClosing();
    const bool closingTag = characters.contains(QStringLiteral("</"));
    // The element as the insertion commands write it: "<name attributes>" with its closing
    // tag, or "<name attributes/>".
    QString tag = u'<' + name + attributes;
    // A closing tag in the item outweighs the element's self-closing flag. A self-closing br gives
    // <br/>; an item with a closing tag gives the pair; otherwise just the opening tag is written.
    tag += selfClosing && !closingTag ? QStringLiteral("/>") : QStringLiteral(">");
    if (closingTag)
        tag += QStringLiteral("</") + name + u'>';
    if (changeTextInRangeReplacementString(selection, tag)) {
        const Range at{selection.location, quint64(tag.size())};
        m_textStorage->addAttributes(m_typingAttributes, at);
        // This caret, after the tag, is what remains if no rule below finds a better place.
        setSelectedRange(Range{at.end(), 0});
        const auto document = documentOf(*this);
        const Range select = selectionRangeForInsertedStringRangeSelectElementName(
            at, document && document->autoGeneratesSpecification());
        if (!select.isNotFound())
            setSelectedRange(select);
    }
    breakUndoCoalescing();
}

// --- What to select after an insertion ----------------------------------------------------

Range QVTextView::rangeOfExpressionInString(const QString& expression, const QString& string)
{
    // Finds the first match, case-sensitively. ICU counts in UTF-16 units as QString does, so its
    // offsets can be used as indices directly. A bad expression, an ICU error and no match all
    // return NotFound.
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression* regex = uregex_open(reinterpret_cast<const UChar*>(expression.utf16()),
                                            int32_t(expression.size()), 0, nullptr, &status);
    Range found{NotFound, 0};
    if (U_SUCCESS(status)) {
        uregex_setText(regex, reinterpret_cast<const UChar*>(string.utf16()), int32_t(string.size()), &status);
        if (U_SUCCESS(status) && uregex_find(regex, 0, &status) && U_SUCCESS(status)) {
            const int32_t start = uregex_start(regex, 0, &status);
            const int32_t end = uregex_end(regex, 0, &status);
            if (U_SUCCESS(status) && start >= 0 && end >= start)
                found = Range{quint64(start), quint64(end - start)};
        }
    }
    uregex_close(regex);
    return found;
}

// Tries its rules from the most specific to the most general, and the first that fits wins.
// Matches are offsets within the inserted text, so the range's location is added to turn them into
// document positions.
Range QVTextView::selectionRangeForInsertedStringRangeSelectElementName(Range range, bool selectElementName) const
{
    if (range.isNotFound())
        return Range{NotFound, 0};
    const QString s = m_textStorage->string().substring(clampedTo(range, m_textStorage->length()));
    const quint64 at = range.location;
    // Selects the placeholder word, 9 letters long, so that typing replaces it. The next three
    // cases differ in what precedes the word: a space, the 6 characters of "xmlns:", or both.
    if (s == QStringLiteral("attribute=\"\""))
        return Range{at, 9};
    if (s == QStringLiteral(" attribute=\"\""))
        return Range{at + 1, 9};
    if (s == QStringLiteral("xmlns:namespace=\"\""))
        return Range{at + 6, 9};
    if (s == QStringLiteral(" xmlns:namespace=\"\""))
        return Range{at + 7, 9};
    // The opening of a CDATA section is 9 characters and its end 3. An inserted empty section is
    // exactly 12 long, so the caret lands between the two.
    if (const Range cdata = rangeOfExpressionInString(QStringLiteral("<!\\[CDATA\\[\\]\\]>"), s);
        cdata.location == 0 && range.length >= 12)
        return Range{at + 9, range.length - 12};
    // Skips the 10 characters up to the root name and selects the 15 of the placeholder.
    if (s.startsWith(QStringLiteral("<!DOCTYPE RootElementName")))
        return Range{at + 10, 15};
    // Single quotes are tried first over the whole text, then double quotes. For id="x" the match
    // is {3, 3}, so the x at offset 4 is selected; an empty value gives a caret between the
    // quotes.
    for (const QString& quoted : {QStringLiteral("'[^']*'"), QStringLiteral("\"[^\"]*\"")})
        if (const Range m = rangeOfExpressionInString(quoted, s); !m.isNotFound())
            return Range{at + m.location + 1, m.length - 2};
    if (selectElementName) {
        if (const Range tag = rangeOfExpressionInString(QStringLiteral("<[^>]*>"), s); !tag.isNotFound()) {
            const QString g = s.mid(qsizetype(tag.location), qsizetype(tag.length));
            // Index just past the element's name, or -1 while none is known. White space is looked
            // for first.
            qsizetype end = -1;
            for (qsizetype i = 1; i < g.size(); ++i)
                if (isSpaceOrLineBreak(g.at(i))) {
                    end = i;
                    break;
                }
            if (end < 0) {
                // The search skips the opening bracket, hence the 1 added back. In <item/> the
                // slash is found at 4, which makes the end 5.
                const Range stop = rangeOfExpressionInString(QStringLiteral(">|/"), g.mid(1));
                end = stop.isNotFound() ? -1 : qsizetype(stop.location) + 1;
            }
            // A closing tag such as </item> gives an end of 1, an empty name, and falls through to
            // the content rule.
            if (end > 1) {
                qsizetype start = 1;
                // Leaves the prefix out, so <x:item> selects "item". The colon must come before
                // the name's end, or one in a later attribute name would be taken for it.
                if (const qsizetype colon = g.indexOf(u':', 1); colon > 0 && colon < end)
                    start = colon + 1;
                return Range{at + tag.location + quint64(start), quint64(end - start)};
            }
        }
    }
    // Selects what lies between a tag and the next closing tag. <item></item> inserted at 20
    // matches {5, 3}, giving an empty range at 26, between the tags.
    if (const Range content = rangeOfExpressionInString(QStringLiteral(">[^<]*</"), s); !content.isNotFound())
        return Range{at + content.location + 1, content.length - 3};
    const Range selection = selectedRange();
    // When the selection covers different text, the rules are tried once more on it. In that
    // second call both texts are the same, so the recursion stops and the caret goes to the
    // selection's end.
    if (s != m_textStorage->string().substring(clampedTo(selection, m_textStorage->length())))
        return selectionRangeForInsertedStringRangeSelectElementName(selection, selectElementName);
    return Range{selection.end(), 0};
}
