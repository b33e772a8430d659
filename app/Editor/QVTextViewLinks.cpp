// QVTextView: links, the pointer and the mouse. With Ctrl (the Command key) held, the name of
// an element or attribute under the pointer links to its documentation, a DOCTYPE to its
// DTD, and web and file addresses in text, comments and values to themselves; a Ctrl-click
// follows the link. With Alt (Option) held, the node under the pointer is selected, and the
// old selection comes back when Alt is released. The context menu leads with the node's
// XPath.
//
// Links are the text of their URL ("element://name[/attribute]" for documentation); a
// highlighted link carries the link and underline attributes in the text storage.
#include "app/Editor/QVTextView.h"

#include "QVServices/NSURLExtensions.h"
#include "QVXML/Catalog/QVCatalog.h"
#include "QVXML/Model/QVXMLAbstractDTD.h"
#include "QVXML/Model/QVXMLNode.h"
#include "app/Editor/QVLinkOpener.h"
#include "app/Editor/QVTextViewWindowController.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVKeyMapping.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

using platform::NotFound;
using platform::Range;

namespace {

// Kept without its colon, which isElementLink adds before it compares.
const QString ElementLinkScheme = QStringLiteral("element");
const QStringList LinkSchemes{QStringLiteral("http://"), QStringLiteral("https://"), QStringLiteral("file:/"),
                              QStringLiteral("ftp://")};

// The device-independent modifiers as the platform's mask (Command = Ctrl, Option = Alt).
quint64 linkModifierMask(Qt::KeyboardModifiers modifiers)
{
    // The keypad flag tells where a key sits and is not a modifier the user holds, so it must not
    // spoil the comparison in isCommandAlone.
    return QVKeyMapping::maskForModifiers(modifiers & ~Qt::KeypadModifier);
}

bool isCommandAlone(Qt::KeyboardModifiers modifiers)
{
    // Equality, so Ctrl+Shift does not count. The mouse handlers use isCommandHeld instead, which
    // allows further modifiers.
    return linkModifierMask(modifiers) == QVKeyMapping::CommandKeyMask;
}

bool isOptionHeld(Qt::KeyboardModifiers modifiers)
{
    return linkModifierMask(modifiers) & QVKeyMapping::AlternateKeyMask;
}

bool isCommandHeld(Qt::KeyboardModifiers modifiers)
{
    return linkModifierMask(modifiers) & QVKeyMapping::CommandKeyMask;
}

bool isElementLink(const QString& link)
{
    return link.startsWith(ElementLinkScheme + QLatin1Char(':'), Qt::CaseInsensitive);
}

// Lets keyReleaseEvent take the released key out of the modifiers; other keys map to no modifier
// and change nothing.
Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Meta: return Qt::MetaModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

}  // namespace

// --- Links ----------------------------------------------------------------------------------

Range QVTextView::identifierRangeForNode(const QVXMLRef<QVXMLNode>& node) const
{
    if (!node)
        return Range{NotFound, 0};
    const Range range = node->range();
    if (range.isNotFound())
        return Range{NotFound, 0};
    switch (node->kind()) {
    // An element's range starts at its "<", which is skipped: "<item" at 40 gives {41, 4}. An
    // attribute's range starts with its name.
    case QVXMLNodeKind::Element: return Range{range.location + 1, quint64(node->name().size())};
    case QVXMLNodeKind::Attribute: return Range{range.location, quint64(node->name().size())};
    // Covers the 8 characters of "!DOCTYPE" after the "<".
    case QVXMLNodeKind::DTD: return Range{range.location + 1, 8};
    default: return Range{NotFound, 0};
    }
}

// `range` may be null; otherwise it is NotFound unless a link is returned, so callers need not
// clear it themselves.
std::optional<QString> QVTextView::linkWithNodeRange(const QVXMLRef<QVXMLNode>& node, Range* range) const
{
    if (range)
        *range = Range{NotFound, 0};
    if (!node)
        return std::nullopt;
    std::optional<QString> link;
    switch (node->kind()) {
    case QVXMLNodeKind::Element: link = QStringLiteral("element://%1").arg(node->name()); break;
    case QVXMLNodeKind::Attribute: {
        const QVXMLRef<QVXMLNode> element = node->parent();
        if (element)
            link = QStringLiteral("element://%1/%2").arg(element->name(), node->name());
        break;
    }
    case QVXMLNodeKind::DTD:
        if (const QVXMLAbstractDTD* dtd = dynamic_cast<const QVXMLAbstractDTD*>(node.get())) {
            // The catalog turns the two identifiers into an address. When it has none, the DOCTYPE
            // name is no link, and linkAtRange goes on to look for addresses in the text.
            const platform::URL url = QVCatalog::sharedCatalog()->URLForPublicIDSystemID(dtd->publicID(),
                                                                                          dtd->systemID());
            if (!url.isNull())
                link = url.absoluteString();
        }
        break;
    default: break;
    }
    if (link && range)
        *range = identifierRangeForNode(node);
    return link;
}

std::optional<QString> QVTextView::linkWithSchemeAtInStringSearchRangeRange(const QString& scheme, quint64 location,
                                                                           const QString& text, Range searchRange,
                                                                           Range* range)
{
    if (range)
        *range = Range{NotFound, 0};
    const quint64 length = quint64(text.size());
    // The exact length is refused, while NotFound stands for the end of the search range and is
    // replaced below.
    if (location == length || searchRange.isNotFound())
        return std::nullopt;
    const quint64 begin = std::min(searchRange.location, length);
    const quint64 end = std::min(searchRange.end(), length);
    if (location == NotFound)
        location = end;
    if (location < begin || location > end)
        return std::nullopt;
    // The last occurrence of the scheme that starts no later than the location.
    const quint64 windowEnd = std::min(location + quint64(scheme.size()), end);
    // A window shorter than the scheme cannot hold it.
    if (windowEnd < begin + quint64(scheme.size()))
        return std::nullopt;
    // Searching backwards picks the nearest address at or before the location when a line holds
    // several.
    const qsizetype found = QStringView(text).mid(qsizetype(begin), qsizetype(windowEnd - begin))
                                .lastIndexOf(scheme, -1, Qt::CaseSensitive);
    if (found < 0)
        return std::nullopt;
    const quint64 start = begin + quint64(found);
    quint64 urlEnd = start + quint64(scheme.size());
    while (urlEnd < end && !isLinkTerminator(text.at(qsizetype(urlEnd)).unicode()))
        ++urlEnd;
    // The location just after the address still counts as on it; one further right means the
    // address found ended earlier, and the location is in other text.
    if (location > urlEnd)
        return std::nullopt;
    const QString url = text.mid(qsizetype(start), qsizetype(urlEnd - start));
    // Text that cannot be made into a URL even with escaping is no link. What is returned is the
    // text as written, so clickedOnLinkAtIndex escapes it again.
    if (NSURLExtensions::URLWithStringRequiringPercentEscaping(url).isNull())
        return std::nullopt;
    if (range)
        *range = Range{start, urlEnd - start};
    return url;
}

std::optional<QString> QVTextView::linkAtRange(quint64 location, Range* range) const
{
    if (range)
        *range = Range{NotFound, 0};
    const quint64 length = m_textStorage->length();
    // Past this check the location has a character, so the line functions below do not return
    // NotFound.
    if (location == NotFound || location >= length)
        return std::nullopt;
    const QVXMLRef<QVXMLNode> node = nodeAt(location);
    Range identifier = identifierRangeForNode(node);
    // The end is included, so the place right after a name still belongs to it. If the name has no
    // link, the search for addresses follows.
    if (!identifier.isNotFound() && location >= identifier.location && location <= identifier.end())
        if (std::optional<QString> link = linkWithNodeRange(node, range))
            return link;
    // URLs are searched in the location's line, and inside the node's own text.
    const platform::TextBuffer& text = m_textStorage->string();
    // Addresses are not followed across lines, which also keeps the searched text small.
    const quint64 lineStart = startOfCurrentLineFromLocation(text, location);
    const quint64 nextLine = startOfNextLineFromLocation(text, location);
    Range search{lineStart, (nextLine == NotFound ? length : nextLine) - lineStart};
    if (node) {
        Range nodeRange = node->range();
        // A node without a usable range sets no limit, and the whole line is searched.
        if (!nodeRange.isNotFound() && nodeRange.length > 0) {
            if (node->kind() == QVXMLNodeKind::Element)
                return std::nullopt;  // no URLs inside tags
            // Leaves out "<![CDATA[" (9 characters) and "]]>" (3), so an address at the end of the
            // section does not take in the closing brackets. A range of {100, 40} becomes {109,
            // 28}.
            if (CDATANodeAt(location) && nodeRange.length >= 12)
                nodeRange = Range{nodeRange.location + 9, nodeRange.length - 12};
            const quint64 from = std::max(search.location, nodeRange.location);
            const quint64 to = std::min(search.end(), nodeRange.end());
            // The line and the node's text may not overlap, and the unsigned length would then
            // wrap.
            if (to < from)
                return std::nullopt;
            search = Range{from, to - from};
        }
    }
    const QString searched = text.substring(search);
    // Most lines hold no address, and this one test spares them a search for every scheme.
    if (!searched.contains(QLatin1String(":/")))
        return std::nullopt;
    for (const QString& scheme : LinkSchemes) {
        Range found;
        const std::optional<QString> link = linkWithSchemeAtInStringSearchRangeRange(
            scheme, location - search.location, searched, Range{0, quint64(searched.size())}, &found);
        // The search worked on a piece of the text, so its result is moved back: {4, 12} in a
        // piece that starts at 100 becomes {104, 12}.
        if (link) {
            if (range)
                *range = Range{found.location + search.location, found.length};
            return link;
        }
    }
    return std::nullopt;
}

Range QVTextView::highlightedLinkRange() const
{
    return m_highlightedLinkRange ? *m_highlightedLinkRange : Range{NotFound, 0};
}

// At most one link is highlighted at a time. Finding none also clears the old one, so callers can
// pass each new pointer position without clearing first.
std::optional<QString> QVTextView::highlightLinkAt(quint64 location)
{
    Range range;
    const std::optional<QString> link = linkAtRange(location, &range);
    if (m_highlightedLinkRange) {
        // With the same link still marked in the storage nothing is touched, which spares a change
        // of attributes for each mouse move. The attribute is compared too, since an edit may have
        // removed it or put other text at that range.
        if (link && *m_highlightedLinkRange == range
            && m_textStorage->attributeAtIndex(platform::LinkAttributeName, range.location).toString() == *link)
            return link;
        restoreHighlightedLink();
    }
    if (!link)
        return std::nullopt;
    // The range is remembered because it is all restoreHighlightedLink has to find the attributes
    // again.
    m_highlightedLinkRange = std::make_unique<Range>(range);
    m_textStorage->addAttributes(
        platform::TextAttributes{{platform::LinkAttributeName, *link}, {platform::UnderlineStyleAttributeName, 1}},
        range);
    viewport()->setCursor(Qt::PointingHandCursor);
    return link;
}

void QVTextView::restoreHighlightedLink()
{
    if (!m_highlightedLinkRange)
        return;
    Range range = *m_highlightedLinkRange;
    // Forgotten before the storage changes, so a nested call finds nothing to restore.
    m_highlightedLinkRange.reset();
    const quint64 length = m_textStorage->length();
    // The cursor goes back even if the text under the link is gone.
    viewport()->setCursor(textCursorShape());
    if (range.location > length)
        return;
    // The text may have become shorter since: {95, 20} in a text of 100 is cut to {95, 5}.
    range.length = std::min(range.length, length - range.location);
    m_textStorage->removeAttribute(platform::LinkAttributeName, range);
    m_textStorage->removeAttribute(platform::UnderlineStyleAttributeName, range);
}

void QVTextView::clickedOnLinkAtIndex(const QString& link, quint64 index)
{
    // Here the link's text only chooses the branch; the node at `index` decides which
    // specification is shown. Without a node or a window controller nothing opens.
    if (isElementLink(link)) {
        if (const QVXMLRef<QVXMLNode> node = nodeAt(index); node && m_documentWindowController)
            m_documentWindowController->gotoSpecificationForNode(node);
    } else {
        // The window controller is asked first, and the opener gets the address only if there is
        // no controller or it returns false.
        const QUrl url = QUrl(NSURLExtensions::escapedURLString(link));
        if (!m_documentWindowController || !m_documentWindowController->textViewClickedOnLink(url))
            QVLinkOpener::openLink(url);
    }
    // Following a link ends its highlight on every path, whatever opened.
    restoreHighlightedLink();
}

// The sender must be an action as menuForEventAt builds it, with the link as its data and the
// location in the "index" property. Anything else only beeps.
void QVTextView::openURL(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    if (!item || !item->data().isValid()) {
        qvBeep();
        return;
    }
    clickedOnLinkAtIndex(item->data().toString(), item->property("index").toULongLong());
}

void QVTextView::qvGotoURL()
{
    // Works from the caret, so a link can be followed without the mouse. Highlighting serves as
    // the lookup, and with no link nothing opens.
    const quint64 location = selectedRange().location;
    if (const std::optional<QString> link = highlightLinkAt(location))
        clickedOnLinkAtIndex(*link, location);
}

// --- Saved selection ------------------------------------------------------------------------

void QVTextView::saveCurrentlySelectedRanges()
{
    // Saves only once: while Alt is held each mouse move calls this again, and by then the
    // selection is a node's, not the user's.
    if (m_previousSelectedRanges.empty())
        m_previousSelectedRanges = selectedRanges();
}

void QVTextView::restorePreviouslySelectedRanges()
{
    if (m_previousSelectedRanges.empty())
        return;
    // Taken out of the member first, so that during setSelectedRanges nothing counts as saved any
    // more. The clear makes the moved-from vector surely empty.
    const std::vector<Range> ranges = std::move(m_previousSelectedRanges);
    m_previousSelectedRanges.clear();
    setSelectedRanges(ranges);
}

void QVTextView::cancelPreviouslySelectedRanges()
{
    // The current selection stays, and releasing Alt later has nothing to bring back.
    m_previousSelectedRanges.clear();
}

void QVTextView::clearHighlighting()
{
    restorePreviouslySelectedRanges();
    m_highlightingRangesWithMouse = false;
    restoreHighlightedLink();
    m_highlightingLinksWithMouse = false;
}

// --- Keys and mouse -------------------------------------------------------------------------

void QVTextView::flagsChanged(Qt::KeyboardModifiers modifiers)
{
    // Alt was released, so the selection from before the pointer picked nodes returns.
    if (!isOptionHeld(modifiers) && hasPreviouslySelectedRanges()) {
        restorePreviouslySelectedRanges();
        m_highlightingRangesWithMouse = false;
    }
    // Any further modifier next to Ctrl makes it a shortcut in progress, not a request for links.
    if (!isCommandAlone(modifiers)) {
        restoreHighlightedLink();
        m_highlightingLinksWithMouse = false;
    } else if (!m_highlightingLinksWithMouse && m_commandKeyHighlightsLinks) {
        // Ctrl alone marks the link at the caret, unless the pointer already has one.
        highlightLinkAt(selectedRange().location);
    }
    // Remembered for the next change: only Ctrl pressed from no modifiers may mark the caret's
    // link. After Ctrl+Shift this is false, so letting go of Shift, which leaves Ctrl alone, marks
    // nothing.
    m_commandKeyHighlightsLinks = linkModifierMask(modifiers) == 0 || isCommandAlone(modifiers);
    m_lastModifiers = modifiers;
}

void QVTextView::keyReleaseEvent(QKeyEvent* event)
{
    // The event may still list the modifier of the key being released, so it is taken out to get
    // the state after the release.
    if (isModifierKey(event->key()))
        flagsChanged(event->modifiers() & ~modifierOfKey(event->key()));
    QPlainTextEdit::keyReleaseEvent(event);
}

void QVTextView::focusOutEvent(QFocusEvent* event)
{
    // Once the focus is gone the release of Ctrl or Alt may arrive elsewhere, so the temporary
    // selection and highlight end here.
    clearHighlighting();
    QPlainTextEdit::focusOutEvent(event);
}

void QVTextView::mouseMoveEvent(QMouseEvent* event)
{
    // During completion the pointer must not change the selection, so only the base handles the
    // move.
    if (isCompleting()) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QPointF point = event->position();
    // While a button is held, moves also arrive from outside the viewport, where no character lies
    // under the pointer.
    const bool inside = viewport()->rect().contains(point.toPoint());
    if (!isOptionHeld(modifiers) && !isCommandHeld(modifiers)) {
        QPlainTextEdit::mouseMoveEvent(event);
        viewport()->setCursor(textCursorShape());
        return;
    }
    if (isOptionHeld(modifiers) && inside) {
        m_highlightingRangesWithMouse = true;
        // Must come before setSelectedRange, or the user's selection would be lost.
        saveCurrentlySelectedRanges();
        // Selects the node's range directly (the node-selection commands select the same).
        if (const QVXMLRef<QVXMLNode> node = nodeAtPoint(point); node && !node->range().isNotFound())
            setSelectedRange(node->range());
    } else if (!isOptionHeld(modifiers)) {
        // With Alt held outside the viewport neither branch runs, and the last picked node stays
        // selected.
        restorePreviouslySelectedRanges();
        m_highlightingRangesWithMouse = false;
    }
    if (isCommandHeld(modifiers) && inside)
        highlightLinkAt(characterIndexAtPoint(point));
    else
        restoreHighlightedLink();
    // Tells flagsChanged that the pointer has a link, so that the caret's link does not replace
    // it.
    m_highlightingLinksWithMouse = m_highlightedLinkRange != nullptr;
    // With a button down the base still has to follow the drag.
    if (event->buttons() != Qt::NoButton)
        QPlainTextEdit::mouseMoveEvent(event);
}

// Returns true when the click is used up; on false the caller should treat it as an ordinary
// click.
bool QVTextView::mouseDownOnNodeOrLink(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QPointF point = event->position();
    // Alt is tested first and so wins when Ctrl is held too.
    if (isOptionHeld(modifiers)) {
        // A click makes the choice final: the saved selection is dropped, or releasing Alt would
        // undo the click.
        cancelPreviouslySelectedRanges();
        m_highlightingRangesWithMouse = false;
        // The node's range directly; the node-selection command would do the same.
        const QVXMLRef<QVXMLNode> node = nodeAtPoint(point);
        if (node && !node->range().isNotFound())
            setSelectedRange(node->range());
        else
            qvBeep();
        return true;
    }
    if (isCommandHeld(modifiers)) {
        const quint64 index = characterIndexAtPoint(point);
        // Ctrl-click beside a link falls through to false.
        if (const std::optional<QString> link = highlightLinkAt(index)) {
            clickedOnLinkAtIndex(*link, index);
            return true;
        }
    }
    return false;
}

// --- Context menu ---------------------------------------------------------------------------

QMenu* QVTextView::menuForEventAt(const std::optional<QPoint>& point, Qt::KeyboardModifiers modifiers)
{
    // The caller owns the menu. Without a point it is built for the middle of the caret, as when
    // opened from the keyboard.
    QMenu* menu = createStandardContextMenu(point ? *point : cursorRect().center());
    // Qt's items work on its own document and clipboard forms: they go through the view.
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        const auto reroute = [&](auto method) {
            // Qt's own connection has to go first, or both its action and the view's would run.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, method);
        };
        if (name == QLatin1String("edit-copy"))
            reroute([this] { copy(); });
        else if (name == QLatin1String("edit-cut"))
            reroute([this] { cut(); });
        else if (name == QLatin1String("edit-undo")) {
            reroute([this] { textViewUndoManager()->undo(); });
            // Qt set this from its document's undo stack, but the view undoes through its own
            // manager, so the state is taken from there.
            action->setEnabled(!isReadOnly() && textViewUndoManager()->canUndo());
        } else if (name == QLatin1String("edit-redo")) {
            reroute([this] { textViewUndoManager()->redo(); });
            action->setEnabled(!isReadOnly() && textViewUndoManager()->canRedo());
        }
    }
    // Stays empty without a point, so a menu opened at the caret gets the XPath items but no link
    // item.
    std::optional<quint64> index;
    QVXMLRef<QVXMLNode> node;
    if (point) {
        index = characterIndexAtPoint(QPointF(*point));
        node = nodeAt(*index);
    } else {
        node = nodeAtCursor();
    }
    if (!node)
        return menu;
    if (isOptionHeld(modifiers) && !node->range().isNotFound())
        setSelectedRange(node->range());
    // The menu can take the focus, and focusOutEvent would then bring back the saved selection
    // over the node just chosen.
    cancelPreviouslySelectedRanges();
    const QString xpath = node->XPath();
    if (!xpath.isEmpty()) {
        // Found before anything is inserted, since the title and its separator both go in front of
        // it. A null action makes Qt append instead.
        QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
        auto* title = new QAction(xpath, menu);
        title->setEnabled(false);
        menu->insertAction(first, title);
        menu->insertSeparator(first);
        menu->addSeparator();
        // The XPath of the node the menu was opened on, as its first item shows.
        QAction* copyXPath = menu->addAction(QStringLiteral("Copy XPath"), this,
                                             [this, xpath] { copyPlainTextString(xpath); });
        copyXPath->setObjectName(QStringLiteral("copyCurrentXPath"));
        copyXPath->setShortcut(
            QVKeyMapping::keySequenceForKeyEquivalentModifierMask(QStringLiteral("C"), QVKeyMapping::CommandKeyMask));
    }
    if (index) {
        // Only looks the link up; no range is asked for and nothing is highlighted.
        if (const std::optional<QString> link = linkAtRange(*index, nullptr)) {
            QString title = QStringLiteral("Goto URL");
            if (isElementLink(*link)) {
                // Element and attribute links share one scheme, so the URL's form decides the
                // title.
                const platform::URL url = platform::URL::URLWithString(*link);
                title = NSURLExtensions::isAttributeURL(url) ? QStringLiteral("Goto Attribute Specification")
                                                             : QStringLiteral("Goto Element Specification");
            }
            menu->addSeparator();
            QAction* go = menu->addAction(title);
            go->setObjectName(QStringLiteral("openURL"));
            // openURL reads back the link and the index, so the item acts on the place the menu
            // was opened at, even if the caret moves meanwhile.
            go->setData(*link);
            go->setProperty("index", QVariant::fromValue<quint64>(*index));
            go->setShortcut(QVKeyMapping::keySequenceForKeyEquivalentModifierMask(QStringLiteral("\n"),
                                                                                  QVKeyMapping::CommandKeyMask));
            connect(go, &QAction::triggered, this, [this, go] { openURL(go); });
        }
    }
    return menu;
}

void QVTextView::contextMenuEvent(QContextMenuEvent* event)
{
    // For a menu key the event's position says nothing about the pointer, so the node at the caret
    // is used.
    const std::optional<QPoint> point =
        event->reason() == QContextMenuEvent::Mouse ? std::optional<QPoint>(event->pos()) : std::nullopt;
    QMenu* menu = menuForEventAt(point, event->modifiers());
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Pointer --------------------------------------------------------------------------------

const QCursor& QVTextView::whiteIBeamCursor()
{
    // Drawn once: Qt gives no image of the desktop's I-beam to paint over.
    static const QCursor cursor = [] {
        QPixmap image(16, 24);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 1));
        // The stem runs down the middle at half-pixel coordinates, the centres of a pixel column;
        // the short strokes at both ends leave that column free.
        painter.drawLine(QPointF(8.5, 2), QPointF(8.5, 21));
        painter.drawLine(QPointF(5, 1.5), QPointF(8, 1.5));
        painter.drawLine(QPointF(9, 1.5), QPointF(12, 1.5));
        painter.drawLine(QPointF(5, 21.5), QPointF(8, 21.5));
        painter.drawLine(QPointF(9, 21.5), QPointF(12, 21.5));
        painter.end();
        // The hot spot is on the stem at about half its height, so a click lands where the beam
        // points.
        return QCursor(image, 8, 12);
    }();
    return cursor;
}

QCursor QVTextView::textCursorShape() const
{
    const QColor background = palette().color(QPalette::Base).toRgb();
    // A background is dark when its value is below 0.7, or when it is a strong colour in the blue
    // to red half of the hues. Pure blue has value 1 but hue about 0.67 and full saturation, so it
    // gets the white beam; white has no hue (-1) and keeps the desktop's.
    const bool dark = background.valueF() < 0.7
                      || (background.hsvHueF() > 0.5 && background.hsvSaturationF() > 0.5);
    return dark ? whiteIBeamCursor() : QCursor(Qt::IBeamCursor);
}
