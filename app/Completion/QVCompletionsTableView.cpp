/*
 * Shows a list of completions that narrows as the user types and reports the choice to a delegate.
 * Key presses change m_filter, applyFilter() picks the matching items, and setVisibleCompletions()
 * measures them, resets the model and selects a row. The model knows just the number of rows; the
 * item delegate fetches each item from the view by row, so the visible list must be in place
 * before the count changes. The cached strings and widths run parallel to m_allCompletions and
 * share its indexes. When nothing matches, one placeholder item fills the list and is reported as
 * no choice.
 */
#include "app/Completion/QVCompletionsTableView.h"

#include "QVXML/QVXMLConstants.h"
#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/Range.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

using platform::AttributedString;
using platform::Range;

// Horizontal room beside the text: the cell's inset and the list's margins.
constexpr int TextInset = 3;
// Added to the font height to give the row height: a font 16 pixels high makes rows of 19.
constexpr int IntercellHeight = 3;
// A tab moves to the next multiple of this (the entity items' name and value columns).
constexpr int TabInterval = 25;

// One shared object, built on first use. The code recognises it by pointer and not by its text, so
// a real item with the same words would still count as valid.
const std::shared_ptr<QVXMLCompletion>& placeholderCompletion()
{
    static const std::shared_ptr<QVXMLCompletion> placeholder = [] {
        platform::TextAttributes attributes{
            {platform::ForegroundColourAttributeName, QVariant::fromValue(platform::Colour::lightGray())}};
        if (const auto font = QVXMLConstants::outlineFont())
            attributes = attributes.withValue(platform::FontAttributeName, QVariant::fromValue(*font));
        return QVXMLCompletion::completionWithStringAttributesFont(QStringLiteral("No completions found"), attributes,
                                                                   std::nullopt);
    }();
    return placeholder;
}

QFont fontOfRun(const platform::TextAttributes& attributes, const QFont& fallback)
{
    // A run with no font, or with a font whose name is empty, is drawn and measured in the
    // fallback font.
    const QVariant value = attributes.value(platform::FontAttributeName);
    return value.canConvert<platform::Font>() && !value.value<platform::Font>().name.isEmpty()
               ? value.value<platform::Font>().toQFont()
               : fallback;
}

// Walks the runs of `text` as they are drawn: (font, colour, text piece, x) for each piece
// between tabs; answers the width.
template <typename Visit>
int layOutRuns(const AttributedString& text, const QFont& fallback, const QColor& defaultColour, Visit&& visit,
               QHash<QFont, QFontMetrics>* metricsOfFonts = nullptr)
{
    // x runs on across all runs of the text, so tab stops are counted from the start of the whole
    // text and not from the start of a run. Painting and measuring both use this walk, which keeps
    // the measured width equal to what is drawn.
    int x = 0;
    text.enumerateAttributesInRange(Range{0, text.length()}, [&](Range range, const platform::TextAttributes& a) {
        const QFont font = fontOfRun(a, fallback);
        // Measuring a long list asks for the same few fonts' metrics run after run.
        auto known = metricsOfFonts ? metricsOfFonts->constFind(font) : QHash<QFont, QFontMetrics>::const_iterator();
        if (metricsOfFonts && known == metricsOfFonts->cend())
            known = metricsOfFonts->insert(font, QFontMetrics(font));
        const QFontMetrics metrics = metricsOfFonts ? *known : QFontMetrics(font);
        const QVariant colourValue = a.value(platform::ForegroundColourAttributeName);
        const QColor colour =
            colourValue.canConvert<platform::Colour>() ? colourValue.value<platform::Colour>().toQColor() : defaultColour;
        const QString piece = text.string().mid(qsizetype(range.location), qsizetype(range.length));
        qsizetype start = 0;
        while (start <= piece.size()) {
            const qsizetype tab = piece.indexOf(u'\t', start);
            // With no further tab, the length -1 takes the rest of the piece.
            const QString part = piece.mid(start, tab < 0 ? -1 : tab - start);
            if (!part.isEmpty()) {
                visit(font, colour, part, x);
                x += metrics.horizontalAdvance(part);
            }
            if (tab < 0)
                break;
            // Integer division finds the next stop: x = 30 gives (30 / 25 + 1) * 25 = 50. An x
            // already on a stop moves on as well, 25 to 50, so a tab always leaves a gap.
            x = (x / TabInterval + 1) * TabInterval;
            start = tab + 1;
        }
    });
    return x;
}

class CompletionItemDelegate : public QStyledItemDelegate {
public:
    // The table is held by reference and must outlive the delegate; the view's constructor sees to
    // that by becoming its parent.
    CompletionItemDelegate(const QVCompletionsTableView& table) : QStyledItemDelegate(nullptr), m_table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row may lie past the end of the visible list or hold a null item; in both cases
        // nothing is painted.
        const auto completion = m_table.completionAtRow(quint64(index.row()));
        if (!completion)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, platform::Colour::controlHighlight().toQColor());
        const auto text = m_table.showingAlternatives() ? completion->alternativeAttributedStringFallingBack(true)
                                                        : completion->attributedString();
        if (!text)
            return;
        // The clip, font and pen set below must not leak into the next row, which is painted with
        // the same painter.
        painter->save();
        painter->setClipRect(option.rect);
        const QColor defaultColour = QVXMLConstants::textColour().toQColor();
        layOutRuns(*text, option.font, defaultColour,
                   [&](const QFont& font, const QColor& colour, const QString& part, int x) {
                       painter->setFont(font);
                       painter->setPen(colour);
                       // Moving the left edge by the inset and x places the piece, while the full
                       // row height is kept for vertical centring.
                       painter->drawText(option.rect.adjusted(TextInset + x, 0, 0, 0),
                                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
                   });
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // All rows report the same size, as setUniformItemSizes(true) in the view's constructor
        // promises. The numbers come from the last measure().
        return QSize(m_table.preferredSize().width(), m_table.rowHeight());
    }

private:
    const QVCompletionsTableView& m_table;
};

}  // namespace

// The visible items as rows; the view paints them from its own list.
class QVCompletionsListModel : public QAbstractListModel {
public:
    explicit QVCompletionsListModel(QObject* parent) : QAbstractListModel(parent) {}
    void setRowCount(int rows)
    {
        // The reset also drops the view's current row and selection, which is why
        // setVisibleCompletions() selects a row again afterwards.
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    // No role has data here, because CompletionItemDelegate takes the text from the view itself.
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }

private:
    int m_rows = 0;
};

QVCompletionsTableView::QVCompletionsTableView(const QVXMLCompletionArray& completions, const QString& filter,
                                               QVCompletionsTableViewDelegate* delegate, QWidget* parent,
                                               quint64 preferredRow)
    : QListView(parent), m_delegate(delegate), m_model(new QVCompletionsListModel(this)), m_preferredRow(preferredRow)
{
    // The model must be set before the first filtering below, since selecting a row needs the
    // selection model that comes with it.
    setModel(m_model);
    setItemDelegate(new CompletionItemDelegate(*this));
    // A view does not take ownership of its item delegate, so the parent is set to have it deleted
    // with the view.
    itemDelegate()->setParent(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // The font must be set before the first filtering: measure() uses it for runs without a font
    // of their own and caches the widths.
    if (const auto font = QVXMLConstants::outlineFont())
        setFont(font->toQFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QVXMLConstants::backgroundColour().toQColor());
    setPalette(colours);
    connect(this, &QListView::activated, this, [this] { selectCurrentCompletion(); });
    m_filter = QString();
    // The items come before the filter because filtering reads the strings cached here.
    // applyFilter() already calls the delegate, so the delegate must cope with calls that arrive
    // before this constructor has returned.
    setAllCompletions(completions);
    applyFilter(filter);
    // The filter given at the start becomes the point that undo returns to.
    m_undoGroupStartFilter = m_filter;
}

QVCompletionsTableView::~QVCompletionsTableView() = default;

void QVCompletionsTableView::setAllCompletions(const QVXMLCompletionArray& completions)
{
    // Refills the string caches and empties the width caches, which measure() refills when it sees
    // that their size differs. The visible list is not touched, so a filter must be applied
    // afterwards.
    m_allCompletions = completions;
    m_strings.clear();
    m_alternativeStrings.clear();
    m_widths.clear();
    m_alternativeWidths.clear();
    m_strings.reserve(completions.size());
    for (const auto& completion : completions) {
        // A null item still takes a slot, with a null string, so that indexes stay in step with
        // m_allCompletions.
        m_strings.push_back(completion ? completion->string() : QString());
        m_alternativeStrings.push_back(completion ? completion->alternativeStringFallingBack(true) : QString());
    }
}

bool QVCompletionsTableView::showsPlaceholder() const
{
    return m_visibleCompletions.size() == 1 && m_visibleCompletions.front() == placeholderCompletion();
}

void QVCompletionsTableView::applyFilter(const QString& filter)
{
    // Each change is recorded by the group's start filter: undo goes back to it.
    m_redoFilter.reset();
    // A null filter is stored as an empty, non-null string. It matches everything, since an empty
    // filter shows the full list.
    m_filter = filter.isNull() ? QStringLiteral("") : filter;
    applyFilter();
}

void QVCompletionsTableView::applyFilter()
{
    if (m_undoing)
        return;
    QVXMLCompletionArray visible;
    if (m_filter.isEmpty()) {
        visible = m_allCompletions;
    } else {
        const std::vector<QString>& strings = m_showAlternativeCompletions ? m_alternativeStrings : m_strings;
        // Matching is by substring anywhere in the text and ignores case: "am" finds both "name"
        // and "Example". The order of the items is kept, which measure() relies on.
        for (size_t i = 0; i < m_allCompletions.size(); ++i)
            if (strings[i].contains(m_filter, Qt::CaseInsensitive))
                visible.push_back(m_allCompletions[i]);
    }
    setVisibleCompletions(visible);
    // The delegate hears of the filter last, when the visible list, the sizes and the selection
    // already fit it.
    if (m_delegate)
        m_delegate->completionsTableViewAppliedFilter(m_filter);
}

void QVCompletionsTableView::setVisibleCompletions(const QVXMLCompletionArray& completions)
{
    // With the placeholder standing in for an empty result the list holds at least one item, so
    // size() - 1 below cannot wrap around.
    m_visibleCompletions = completions.empty() ? QVXMLCompletionArray{placeholderCompletion()} : completions;
    // Measuring comes before the model reset so that the new sizes are ready when the view lays
    // out its rows.
    measure();
    m_model->setRowCount(int(m_visibleCompletions.size()));
    if (showsPlaceholder()) {
        // The delegate is told by hand here because currentChanged() ignores an invalid index.
        clearSelection();
        setCurrentIndex(QModelIndex());
        if (m_delegate)
            m_delegate->completionsTableViewSelectionDidChange();
    } else {
        // The preferred row is cut to the list: row 5 among three visible items selects row 2.
        selectRow(std::min<quint64>(m_preferredRow, m_visibleCompletions.size() - 1));
    }
}

void QVCompletionsTableView::measure()
{
    // Widths of all items are measured once per form and kept: filtering only takes maxima.
    std::vector<int>& widths = m_showAlternativeCompletions ? m_alternativeWidths : m_widths;
    const QColor colour;
    // A size mismatch means that this form has not been measured since the items were set. The
    // widths of the other form are left alone, so switching back and forth measures each form
    // once.
    if (widths.size() != m_allCompletions.size()) {
        widths.clear();
        widths.reserve(m_allCompletions.size());
        QHash<QFont, QFontMetrics> metricsOfFonts;
        for (const auto& completion : m_allCompletions) {
            const auto text = !completion ? nullptr
                              : m_showAlternativeCompletions ? completion->alternativeAttributedStringFallingBack(true)
                                                             : completion->attributedString();
            // The visitor does nothing, as just the returned width matters. An item without text
            // gets width 0 to keep the indexes aligned.
            widths.push_back(text ? layOutRuns(*text, font(), colour, [](auto&&...) {}, &metricsOfFonts) : 0);
        }
    }
    int widest = 0;
    if (showsPlaceholder()) {
        widest = layOutRuns(*placeholderCompletion()->attributedString(), font(), colour, [](auto&&...) {});
    } else if (m_visibleCompletions.size() == m_allCompletions.size()) {
        for (const int width : widths)
            widest = std::max(widest, width);
    } else {
        // Visible items keep the order of all items: walk both lists once.
        size_t j = 0;
        // Widths are indexed by i and visible items by j. With widths 40, 90, 60, 70 and the
        // second and fourth items visible, j advances at i = 1 and i = 3, and the widest is 90.
        for (size_t i = 0; i < m_allCompletions.size() && j < m_visibleCompletions.size(); ++i)
            if (m_allCompletions[i] == m_visibleCompletions[j]) {
                widest = std::max(widest, widths[i]);
                ++j;
            }
    }
    // Row height: the tallest font of the items is the list's font or the bold of it.
    m_rowHeight = QFontMetrics(font()).height() + IntercellHeight;
    // A widest text of 100 gives 100 + 2 * 3 + 5 = 111. The height is that of a single row, not of
    // the list.
    m_preferredSize = QSize(widest + 2 * TextInset + 5, m_rowHeight);
}

std::shared_ptr<QVXMLCompletion> QVCompletionsTableView::completionAtRow(quint64 row) const
{
    // A row past the end gives null, so callers may pass a row without checking it first.
    return row < m_visibleCompletions.size() ? m_visibleCompletions[row] : nullptr;
}

bool QVCompletionsTableView::completionAtRowIsValid(quint64 row) const
{
    const auto completion = completionAtRow(row);
    return completion && completion != placeholderCompletion();
}

quint64 QVCompletionsTableView::selectedRow() const
{
    const QModelIndex index = currentIndex();
    // A current row that is not also selected counts as no selection.
    return index.isValid() && selectionModel()->isSelected(index) ? quint64(index.row()) : platform::NotFound;
}

std::shared_ptr<QVXMLCompletion> QVCompletionsTableView::selectedCompletion() const
{
    const quint64 row = selectedRow();
    return row == platform::NotFound ? nullptr : completionAtRow(row);
}

bool QVCompletionsTableView::selectedCompletionIsValid() const
{
    const quint64 row = selectedRow();
    return row != platform::NotFound && completionAtRowIsValid(row);
}

void QVCompletionsTableView::selectRow(quint64 row)
{
    // The placeholder row is never selected.
    if (!completionAtRowIsValid(row))
        return;
    const QModelIndex index = m_model->index(int(row));
    // Worked out before setCurrentIndex(), which would make both sides equal. When the current row
    // moves, currentChanged() tells the delegate; the call below covers a row that was already
    // current and selected.
    const bool changed = currentIndex() != index || !selectionModel()->isSelected(index);
    setCurrentIndex(index);
    scrollTo(index);
    if (!changed && m_delegate)
        m_delegate->completionsTableViewSelectionDidChange();  // a new list with the same row
}

void QVCompletionsTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // Moves made with the mouse or the arrow keys arrive here too, so the delegate hears of them
    // in the same way.
    if (current.isValid() && m_delegate)
        m_delegate->completionsTableViewSelectionDidChange();
}

void QVCompletionsTableView::selectCurrentCompletion()
{
    if (!m_delegate)
        return;
    // The delegate is called even without a valid choice, then with NotFound and a null
    // completion, so it must accept both.
    if (selectedCompletionIsValid())
        m_delegate->completionsTableViewSelectedRowSelectedCompletionAlternate(selectedRow(), selectedCompletion(),
                                                                              m_showAlternativeCompletions);
    else
        m_delegate->completionsTableViewSelectedRowSelectedCompletionAlternate(platform::NotFound, nullptr,
                                                                              m_showAlternativeCompletions);
}

void QVCompletionsTableView::cancelOperation()
{
    if (m_delegate)
        m_delegate->completionsTableViewCancelledSelection();
}

void QVCompletionsTableView::home()
{
    // The placeholder also makes the list non-empty, but selectRow() refuses its row, so nothing
    // happens then.
    if (!m_visibleCompletions.empty())
        selectRow(0);
}

void QVCompletionsTableView::end()
{
    if (!m_visibleCompletions.empty())
        selectRow(m_visibleCompletions.size() - 1);
}

void QVCompletionsTableView::movePage(int direction)
{
    if (!selectedCompletionIsValid())
        return;
    // A viewport 200 high with rows of 19 gives pages of 10. The inner max prevents a division by
    // zero, and the outer one makes a very low view still move by one row.
    const int page = std::max(1, viewport()->height() / std::max(1, m_rowHeight));
    const qint64 last = qint64(m_visibleCompletions.size()) - 1;
    // The sum is signed because it can fall below zero: row 3 less a page of 10 is -7, which
    // becomes row 0. Unsigned arithmetic would wrap to a huge row instead.
    selectRow(quint64(std::clamp<qint64>(qint64(selectedRow()) + direction * page, 0, last)));
}

void QVCompletionsTableView::pageUp()
{
    movePage(-1);
}

void QVCompletionsTableView::pageDown()
{
    movePage(1);
}

void QVCompletionsTableView::paste()
{
    const QString text = QApplication::clipboard()->text();
    // The filter has no insertion point, so pasted text goes to its end, just as typed characters
    // do.
    if (!text.isEmpty())
        applyFilter(m_filter + text);
}

void QVCompletionsTableView::undo()
{
    if (m_undoGroupStartFilter == m_filter)
        return;
    // The current filter is saved before it is replaced. Starting from "" and typing "na", undo
    // goes back to "" in one step and keeps "na" for redo.
    m_redoFilter = m_filter;
    m_filter = m_undoGroupStartFilter;
    // The overload without an argument is needed here, because the other one clears m_redoFilter.
    applyFilter();
    m_undoGroupStartFilter = m_filter;
}

void QVCompletionsTableView::redo()
{
    if (!m_redoFilter)
        return;
    // Taking the filter out empties m_redoFilter, so a second redo does nothing. The undo starting
    // point is unchanged, so undo works again afterwards.
    m_filter = *std::exchange(m_redoFilter, std::nullopt);
    applyFilter();
}

void QVCompletionsTableView::setShowAlternatives(bool show)
{
    if (m_showAlternativeCompletions == show)
        return;
    m_showAlternativeCompletions = show;
    // The filter is run again because it now searches the other set of strings, so different items
    // may match.
    applyFilter();
    viewport()->update();
}

void QVCompletionsTableView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        selectCurrentCompletion();
        return;
    case Qt::Key_Escape:
        cancelOperation();
        return;
    case Qt::Key_Backspace:
        // Backspace on an empty filter closes the operation as Escape does; otherwise it drops the
        // last character, "nam" to "na".
        if (m_filter.isEmpty())
            cancelOperation();
        else
            applyFilter(m_filter.chopped(1));
        return;
    case Qt::Key_Home:
        home();
        return;
    case Qt::Key_End:
        end();
        return;
    case Qt::Key_PageUp:
        pageUp();
        return;
    case Qt::Key_PageDown:
        pageDown();
        return;
    case Qt::Key_Alt:
        // Each press toggles; a held key repeats presses without releases.
        if (!m_alternateKeyPressed)
            setShowAlternatives(!m_showAlternativeCompletions);
        m_alternateKeyPressed = true;
        return;
    default:
        break;
    }
    // Shortcuts are compared through Qt's standard keys, so each platform's own combinations work.
    // They are handled before the text test, so they do not end up in the filter.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    const QString text = event->text();
    // Exactly one character without Control or Meta counts as typing. Keys that yield no text fail
    // the size test, and control characters fail the category test below.
    if (text.size() == 1 && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QChar c = text.front();
        if (c.isLetterOrNumber() || c.isPunct() || c.isSymbol() || c.isSpace()) {
            applyFilter(m_filter + text);
            return;
        }
    }
    // The remaining keys, such as the arrows, keep their normal list behaviour and reach the
    // delegate through currentChanged().
    QListView::keyPressEvent(event);
}

bool QVCompletionsTableView::event(QEvent* event)
{
    // QWidget::event() would use Tab to move the focus before keyPressEvent() saw it, so the key
    // is taken here.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QListView::event(event);
}

void QVCompletionsTableView::keyReleaseEvent(QKeyEvent* event)
{
    // Without this reset the next press of Alt would pass for a repeat and would not toggle the
    // alternatives.
    if (event->key() == Qt::Key_Alt)
        m_alternateKeyPressed = false;
    QListView::keyReleaseEvent(event);
}
