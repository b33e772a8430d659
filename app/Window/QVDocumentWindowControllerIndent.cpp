// QVDocumentWindowController: the window's indent and wrap settings. The text view holds them
// (indent size, soft tabs, line wrap, word wrap); the indent pop-up in the header shows them
// and changes them, re-indenting the text where the settings say so; a document opened
// without settings of its own infers width and soft tabs from its text. Also the view's way
// to the markup exchange for long changes (progress, automatic markup).
//
// The pop-up's menu: size items titled "2", "4", "8" in ascending order (more are added as
// sizes are chosen), "Soft Tabs", "Other...", then the three wrap items. Items are found by
// their titles.
#include "app/Window/QVDocumentWindowController.h"

#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "QVXML/Parser/QVParser.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/QVPreferences.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVHeaderView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

// Keeps the text view's indent and wrap settings, the pop-up's checks and title, and the text's
// own indentation in agreement. A menu choice or a typed size ends in a setter that writes to the
// text view and then has the menu read everything back from it, so the menu holds no state of its
// own. Opening a document layers the settings: preferences first, then the document's wrap, then
// its stored indent or one inferred by parsing the start of its text. Nothing on that opening path
// re-indents the text; choices made by the user may.
const QString SoftTabsTitle = QStringLiteral("Soft Tabs");
const QString OtherTitle = QStringLiteral("Other...");
const QString DontWrapTitle = QStringLiteral("Don't Wrap Lines");
const QString CharacterWrapTitle = QStringLiteral("Wrap Lines at Character Boundaries");
const QString WordWrapTitle = QStringLiteral("Wrap Lines at Word Boundaries");
constexpr qint64 MaximumIndentSize = 2147483646;
// Only this many characters are parsed to infer the indent, so the root's closing tag may lie
// beyond the cut.
constexpr qsizetype InferenceLength = 50000;

// Compares the whole title and returns the first match. A null result for a size tells the caller
// to insert an item, but results for the fixed titles are used without a test, so those items must
// stay in the menu under exactly these titles.
QAction* itemWithTitle(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// The integer value of a title, 0 for one that does not start with a number.
qint64 integerValue(const QString& title)
{
    qsizetype digits = 0;
    while (digits < title.size() && title.at(digits).isDigit())
        ++digits;
    // An empty string, such as a separator's title, and a number too large for qint64 both give 0.
    return title.left(digits).toLongLong();
}

}  // namespace

// --- The pop-up -------------------------------------------------------------------------------

void QVDocumentWindowController::buildIndentPopup()
{
    m_indentPopup = new QToolButton(m_documentHeader);
    m_indentPopup->setObjectName(QStringLiteral("_indentPopup"));
    m_indentPopup->setPopupMode(QToolButton::InstantPopup);
    m_indentPopup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_indentMenu = new QMenu(m_indentPopup);
    // The flag picks the handler once, when the item is made; the item passes itself as the
    // sender, and the handler then goes by its title.
    const auto addItem = [this](const QString& title, bool wrap) {
        QAction* item = m_indentMenu->addAction(title);
        // A click flips the check of a checkable item before triggered is emitted. No action group
        // keeps the items exclusive, so the handlers and the synchronising method have to put the
        // checks right.
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item, wrap] {
            if (wrap)
                qvLineWrappingSelectionChanged(item);
            else
                qvIndentSelectionChanged(item);
        });
        return item;
    };
    for (const char* size : {"2", "4", "8"})
        addItem(QString::fromLatin1(size), false);
    // Besides dividing the menu, this separator ends the sizes: its title counts as 0, which stops
    // the search for an insertion place.
    m_indentMenu->addSeparator();
    addItem(SoftTabsTitle, false);
    addItem(OtherTitle, false);
    m_indentMenu->addSeparator();
    for (const QString& title : {DontWrapTitle, CharacterWrapTitle, WordWrapTitle})
        addItem(title, true);
    m_indentPopup->setMenu(m_indentMenu);
    if (auto* layout = qobject_cast<QHBoxLayout*>(m_documentHeader->layout()))
        layout->addWidget(m_indentPopup);

    // The tab-size window: one field whose value becomes the size.
    m_tabSizeWindow = new QWidget(m_window.get(), Qt::Tool);
    m_tabSizeWindow->setObjectName(QStringLiteral("_tabSizeWindow"));
    m_tabSizeWindow->setWindowTitle(QStringLiteral("Tab Size"));
    auto* row = new QHBoxLayout(m_tabSizeWindow);
    row->addWidget(new QLabel(QStringLiteral("Indent Size:"), m_tabSizeWindow));
    m_tabSizeField = new QLineEdit(m_tabSizeWindow);
    m_tabSizeField->setObjectName(QStringLiteral("_tabSizeField"));
    row->addWidget(m_tabSizeField);
    // Return passes the field itself as the sender, which is how the handler tells a typed size
    // from a menu choice.
    connect(m_tabSizeField, &QLineEdit::returnPressed, this, [this] { qvIndentSelectionChanged(m_tabSizeField); });
}

void QVDocumentWindowController::synchroniseIndentMenuWithCurrentIndentSettings()
{
    // Setters may run before the pop-up or the text view exists; there is nothing to show then.
    if (!m_indentMenu || !m_text)
        return;
    const qint64 size = qint64(m_text->indentSize());
    const QString title = QString::number(size);
    QAction* sizeItem = itemWithTitle(m_indentMenu, title);
    if (!sizeItem) {
        // Before the first item that is no size or a larger one: sizes stay in ascending order.
        QAction* before = nullptr;
        for (QAction* action : m_indentMenu->actions()) {
            // With 2, 4 and 8 in the menu, a size of 6 passes 2 and 4 and goes before 8. A size of
            // 12 passes all three and goes before the separator, whose value is 0.
            const qint64 value = integerValue(action->text());
            if (value == 0 || value > size) {
                before = action;
                break;
            }
        }
        sizeItem = new QAction(title, m_indentMenu);
        sizeItem->setCheckable(true);
        connect(sizeItem, &QAction::triggered, this, [this, sizeItem] { qvIndentSelectionChanged(sizeItem); });
        m_indentMenu->insertAction(before, sizeItem);
    }
    // Only titles with a positive number are touched, so the soft tabs and wrap items keep their
    // checks here. setChecked does not emit triggered, so this cannot run a handler again.
    for (QAction* action : m_indentMenu->actions())
        if (integerValue(action->text()) > 0)
            action->setChecked(action == sizeItem);
    m_indentPopup->setText(title);
    itemWithTitle(m_indentMenu, SoftTabsTitle)->setChecked(m_text->usesSoftTabs());
    const bool lineWrap = m_text->lineWrap();
    const bool wordWrap = m_text->wordWrap();
    itemWithTitle(m_indentMenu, DontWrapTitle)->setChecked(!lineWrap);
    // Word wrap counts only while line wrap is on: with line wrap off and word wrap on, "Don't
    // Wrap Lines" is the checked item. Exactly one of the three is checked for each combination.
    itemWithTitle(m_indentMenu, WordWrapTitle)->setChecked(lineWrap && wordWrap);
    itemWithTitle(m_indentMenu, CharacterWrapTitle)->setChecked(lineWrap && !wordWrap);
}

// --- Settings ---------------------------------------------------------------------------------

void QVDocumentWindowController::setTabSizeIndent(qint64 size, bool indent)
{
    // A size out of range is dropped silently, which leaves the text view and the menu as they
    // were.
    if (size < 1 || size > MaximumIndentSize)
        return;
    m_text->setIndentSize(quint64(size));
    synchroniseIndentMenuWithCurrentIndentSettings();
    // Only soft tabs spell the size out as spaces in the text, so hard tabs need no rewriting.
    // indentAll takes no size, so the new one must already be in the text view.
    if (indent && m_text->usesSoftTabs())
        m_text->indentAll();
}

void QVDocumentWindowController::setTabSizeIndentIfDifferent(qint64 size, bool indent)
{
    // A negative size becomes a huge unsigned number here and so counts as different;
    // setTabSizeIndent then refuses it by its range.
    if (quint64(size) != m_text->indentSize())
        setTabSizeIndent(size, indent);
}

void QVDocumentWindowController::setSoftTabsIndent(bool softTabs, bool indent)
{
    m_text->setSoftTabs(softTabs);
    synchroniseIndentMenuWithCurrentIndentSettings();
    // Unlike a change of size, this re-indents in both directions, because going to or from soft
    // tabs changes the characters themselves.
    if (indent)
        m_text->indentAll();
}

void QVDocumentWindowController::setSoftTabsIndentIfDifferent(bool softTabs, bool indent)
{
    if (softTabs != m_text->usesSoftTabs())
        setSoftTabsIndent(softTabs, indent);
}

void QVDocumentWindowController::setLineWrapWrapAtWordBoundaries(bool lineWrap, bool wordWrap)
{
    m_text->setLineWrap(lineWrap);
    m_text->setWordWrap(wordWrap);
    synchroniseIndentMenuWithCurrentIndentSettings();
}

void QVDocumentWindowController::qvIndentSelectionChanged(QObject* sender)
{
    if (auto* item = qobject_cast<QAction*>(sender)) {
        if (item->text() == OtherTitle) {
            // This item is a command and not a state, so the check the click has just set is taken
            // off again.
            item->setChecked(false);
            m_tabSizeField->setText(QString::number(m_text->indentSize()));
            showUtilityPanelRelativeTo(m_tabSizeWindow, m_window.get());
            m_tabSizeField->setFocus();
        } else if (item->text() == SoftTabsTitle) {
            // The new value comes from the text view, since the click has already flipped the
            // item's own check.
            const bool softTabs = !m_text->usesSoftTabs();
            item->setChecked(softTabs);
            setSoftTabsIndent(softTabs, true);
        } else {
            // Choosing the size already in use has cleared its check. The setter is called without
            // comparing sizes, so its synchronising step sets the check again.
            setTabSizeIndent(integerValue(item->text()), true);
        }
        return;
    }
    if (auto* field = qobject_cast<QLineEdit*>(sender)) {
        // A field that holds no number leaves the size as it is.
        bool number = false;
        // Stricter than integerValue: "4 spaces" is no number here. "-3" is one, but
        // setTabSizeIndent refuses it.
        const qint64 size = field->text().trimmed().toLongLong(&number);
        field->window()->close();
        if (number)
            setTabSizeIndent(size, true);
        else
            synchroniseIndentMenuWithCurrentIndentSettings();
    }
}

void QVDocumentWindowController::qvLineWrappingSelectionChanged(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    if (!item)
        return;
    const QString title = item->text();
    if (title != DontWrapTitle && title != CharacterWrapTitle && title != WordWrapTitle)
        return;
    for (const QString& other : {DontWrapTitle, CharacterWrapTitle, WordWrapTitle})
        if (other != title)
            itemWithTitle(m_indentMenu, other)->setChecked(false);
    // The titles map to (false, false), (true, false) and (true, true) in menu order. The setter
    // also checks the chosen item again if the click had cleared it.
    setLineWrapWrapAtWordBoundaries(title != DontWrapTitle, title == WordWrapTitle);
}

void QVDocumentWindowController::applyInitialIndentSettings(bool textGiven)
{
    // The preferences' settings (the text is still that of the window's set-up: nothing is
    // re-indented), then the document's own, or those its text already uses.
    QVPreferences* preferences = QVPreferences::sharedPreferences();
    // Known starting values for the comparisons below. They bypass the menu, and if the
    // preferences match them neither call below updates it; the wrap call after them always does.
    m_text->setIndentSize(4);
    m_text->setSoftTabs(true);
    setTabSizeIndentIfDifferent(preferences->indentSize(), false);
    setSoftTabsIndentIfDifferent(preferences->useSoftTabs(), false);
    setLineWrapWrapAtWordBoundaries(preferences->lineWrap(), preferences->wordWrap());
    // The document's wrap replaces the preference even when no text is given, unlike its indent
    // settings.
    if (m_documentWrap)
        setLineWrapWrapAtWordBoundaries(m_documentWrap->first, m_documentWrap->second);
    if (!textGiven)
        return;
    // The size decides for both settings: without a positive one, the document's soft tabs value
    // is ignored too and the text is examined.
    if (m_documentIndentSize > 0) {
        setTabSizeIndentIfDifferent(m_documentIndentSize, false);
        setSoftTabsIndentIfDifferent(m_documentSoftTabs, false);
    } else {
        inferIndentSettings();
    }
}

// --- Inference --------------------------------------------------------------------------------

QVXMLRef<QVXMLDocument> QVDocumentWindowController::documentForXMLString(const QString& text) const
{
    // A fresh document: the window's own tree is never touched.
    std::unique_ptr<QVParser> parser = QVParser::create(nullptr, platform::URL(), 0, nullptr);
    // Upper case makes the suffix test ignore case. A document without a URL gives an empty path,
    // which leaves the kind to be detected.
    const QString path = m_documentURL.isNull() ? QString() : m_documentURL.absoluteString().toUpper();
    QVXMLDocumentKind kind = QVXMLDocumentKindDetect;
    if (path.endsWith(QLatin1String(".XML")))
        kind = QVXMLDocumentKindXML;
    else if (path.endsWith(QLatin1String(".DTD")))
        kind = QVXMLDocumentKindDTD;
    parser->parseAsDocumentKindOptions(text, &kind, 0);
    return parser->document();
}

void QVDocumentWindowController::inferIndentSettings()
{
    const QString text = XMLText().left(InferenceLength);
    const QVXMLRef<QVXMLDocument> document = documentForXMLString(text);
    if (!document)
        return;
    // The ranges in the tree are positions in the parsed text, so the same shortened string must
    // be passed on.
    inferIndentSettingsForXMLStringElementLevelOffset(text, document->rootElement(), 1);
}

QVXMLRef<QVXMLNode> QVDocumentWindowController::nodeAtLocationXMLStringDocumentStartingNode(
    quint64 location, const QString&, const QVXMLDocument*, const QVXMLRef<QVXMLNode>& startingNode)
{
    for (QVXMLNodePtr node = startingNode; node; node = node->nextNode()) {
        // Only a node that starts exactly at the location matches; one that merely contains it
        // does not.
        const platform::Range range = node->range();
        if (!range.isNotFound() && range.location == location)
            return node;
    }
    return nullptr;
}

void QVDocumentWindowController::inferIndentSettingsForXMLStringElementLevelOffset(
    const QString& text, const QVXMLRef<QVXMLElement>& element, quint64 levelOffset)
{
    // This and the other early returns leave the settings chosen so far in force.
    if (!element)
        return;
    const platform::Range opening = element->openingTagRange();
    if (opening.isNotFound())
        return;
    const quint64 length = quint64(text.size());
    const quint64 start = opening.end();
    if (start >= length)
        return;
    const platform::Range closing = element->closingTagRange();
    // Without a closing tag the search runs to just before the last character. The maximum keeps
    // the end from falling before the start.
    const quint64 end = closing.isNotFound() ? length - 1 : std::max(closing.location, start);
    // The content must begin on a new line.
    qsizetype position = -1;
    for (quint64 at = start; at < end; ++at)
        if (text.at(qsizetype(at)) == u'\r' || text.at(qsizetype(at)) == u'\n') {
            position = qsizetype(at);
            break;
        }
    if (position < 0)
        return;
    qsizetype lineBreak = position;
    for (;; ++position) {
        if (quint64(position) >= end || quint64(position) >= length)
            return;
        const QChar c = text.at(position);
        // One tab between the line break and the first character that is no space settles the
        // matter, whatever spaces precede it.
        if (c == u'\t') {
            setSoftTabsIndent(false, false);
            return;
        }
        // Blank lines move the break forward, so the indent is measured on the line that holds the
        // content. In a "\r\n" pair the "\n" ends up as the break.
        if (c == u'\r' || c == u'\n')
            lineBreak = position;
        else if (!c.isSpace())
            break;
    }
    const QVXMLRef<QVXMLNode> node =
        nodeAtLocationXMLStringDocumentStartingNode(quint64(position), text, nullptr, element);
    if (!node)
        return;
    const quint64 level = node->level();
    // A node at level 2 has depth 1, one at level 3 has depth 2. Depth 0 must return, as the depth
    // is the divisor below.
    const quint64 depth = level > 0 ? level - 1 : 0;
    if (depth == 0)
        return;
    // With the break at 10 and the node at 15 the indent is 15 - 10 - 1 = 4: a size of 4 at depth
    // 1, or 2 at depth 2. The division rounds down, so 7 spaces at depth 2 give 3.
    const quint64 indent = quint64(position - lineBreak - 1);
    const quint64 size = indent / depth;
    if (size > 0) {
        // Set directly, without the menu; the soft tabs call that follows updates it for both
        // values.
        m_text->setIndentSize(size);
        setSoftTabsIndent(true, false);
    } else if (const auto child = QVXMLNodeAs<QVXMLElement>(node)) {
        // Children flush with the margin say nothing about the width, so the search goes on inside
        // this one. If its first indented child has depth 2 and 4 spaces, the size becomes 2.
        inferIndentSettingsForXMLStringElementLevelOffset(text, child, levelOffset + 1);
    } else {
        m_text->setIndentSize(4);
        setSoftTabsIndent(true, false);
    }
}

// --- The view's way to the markup exchange ------------------------------------------------------

bool QVDocumentWindowController::tryToPerformWith(const QString& command, QObject* sender)
{
    return QVCommandRouter::sharedRouter().tryToPerform(command, sender);
}

std::shared_ptr<QVMarkedUpText> QVDocumentWindowController::markupAttributedString() const
{
    // Null until a markup result has been installed.
    return m_xml ? m_xml->attributedString() : nullptr;
}

void QVDocumentWindowController::setSynchronousActivityLabel(const QString& label)
{
    // Without an exchange the call does nothing; the forwarding methods below keep the same rule.
    if (m_markup)
        m_markup->setSynchronousActivityLabel(label);
}

void QVDocumentWindowController::synchronousActivityDidProgressToStageOf(double stage, double stages)
{
    if (m_markup)
        m_markup->synchronousActivityDidProgressToStageOf(stage, stages);
}

void QVDocumentWindowController::disableAutomaticMarkup()
{
    if (m_markup)
        m_markup->disableAutomaticMarkup();
}

void QVDocumentWindowController::enableAutomaticMarkup(bool markupNow)
{
    if (!m_markup)
        return;
    // The markup after a bulk change runs where every markup runs (on the markup thread when
    // there is one): a synchronous markup of a large text would hold the window for seconds.
    m_markup->enableAutomaticMarkup(false);
    // The request comes after automatic markup is enabled again, and only if the caller wants one.
    if (markupNow)
        m_markup->markupDocumentAtOnce();
}

void QVDocumentWindowController::scheduleDocumentValidationOrSchemaDerivation()
{
    if (m_markup)
        m_markup->scheduleDocumentValidationOrSchemaDerivation();
}
