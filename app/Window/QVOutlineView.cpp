/*
 * Selects rows by index path in a tree view and answers the selected nodes, holding back Qt's
 * geometry updates while many rows expand. A selection walks its path from the top and expands
 * each row inside a RowChanges scope. Meanwhile updateGeometries() only sets a flag, and the end
 * of the outermost scope, or the selection itself before it scrolls, runs the update once. Both
 * directions reach the tree through dataSource(), so with another model, or none, a selection does
 * nothing and selectedObjects() is empty.
 */
#include "app/Window/QVOutlineView.h"

#include "app/Window/QVTextFieldCell.h"
#include "app/Window/QVXMLNodeDataSource.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <utility>

QVOutlineView::QVOutlineView(QWidget* parent) : QTreeView(parent), m_cell(new QVTextFieldCell(0, true, {}, this))
{
    setItemDelegate(m_cell);
    setHeaderHidden(true);
    // Qt then takes one row's height for the whole tree instead of asking the delegate for each
    // row, so rows must not differ in height.
    setUniformRowHeights(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column keeps its width; long rows widen it through the cell.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
}

void QVOutlineView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    if (header()->sectionSize(0) < viewport()->width())
        header()->resizeSection(0, viewport()->width());
}

void QVOutlineView::beginRowChanges()
{
    ++m_rowChanges;
}

void QVOutlineView::endRowChanges()
{
    // The test for zero keeps an end without a begin from making the count negative. After two
    // nested begins the first end leaves 1 and lays nothing out.
    if (m_rowChanges > 0 && --m_rowChanges == 0)
        layOutPendingGeometries();
}

void QVOutlineView::layOutPendingGeometries()
{
    // Calls the base class directly, past the count in updateGeometries(), so it works even while
    // a scope is still open.
    if (std::exchange(m_geometriesPending, false))
        QTreeView::updateGeometries();
}

void QVOutlineView::updateGeometries()
{
    // Each expansion and collapse asks for this; a caret move makes several.
    if (m_rowChanges > 0) {
        m_geometriesPending = true;
        return;
    }
    QTreeView::updateGeometries();
}

QVXMLNodeDataSource* QVOutlineView::dataSource() const
{
    return qobject_cast<QVXMLNodeDataSource*>(model());
}

void QVOutlineView::selectIndexPathByExtendingSelectionScrollToVisible(const QVXMLIndexPath& path, bool extend,
                                                                        bool scroll)
{
    QItemSelectionModel* selection = selectionModel();
    QVXMLNodeDataSource* source = dataSource();
    if (!selection || !source)
        return;
    if (path.empty()) {
        if (!extend)
            selection->clearSelection();
        return;
    }
    QModelIndex index;
    {
        const RowChanges changes(this);
        for (const quint64 step : path) {
            // A path that runs deeper than the tree ends at the last row found: {0, 5} selects row
            // 0 when that row has no child 5.
            const QModelIndex child = source->index(int(step), 0, index);
            if (!child.isValid())
                break;
            index = child;
            expand(index);
        }
    }
    layOutPendingGeometries();  // the scrolling below reads them
    if (!index.isValid())
        return;
    const auto flags = (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect)
                       | QItemSelectionModel::Rows;
    selection->select(index, flags);
    // The current row moves without touching the selection just made, which matters when
    // extending.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (!scroll)
        return;
    // Rows outside the middle third land a third down the visible area.
    const double height = viewport()->height();
    QRect row = visualRect(index);
    // A row without a valid rectangle has no top to measure from, so scrollTo() shows it first.
    if (!row.isValid()) {
        scrollTo(index);
        row = visualRect(index);
    }
    const double top = row.top();
    // In a view 600 high, tops from 200 to 400 stay put. A top of -100 moves the bar by -300 and
    // lands at 200. Pixels can be added to the bar's value because scrolling is per pixel.
    if (height / 3 <= top && top <= 2 * height / 3)
        return;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + int(top - 0.33333334 * height));
}

std::vector<QVXMLNode*> QVOutlineView::selectedObjects() const
{
    std::vector<QVXMLNode*> nodes;
    QVXMLNodeDataSource* source = dataSource();
    if (!source || !selectionModel())
        return nodes;
    // Row order of the flattened tree is the order of the rows' paths from the top.
    std::vector<std::pair<std::vector<int>, QModelIndex>> rows;
    // selectedRows() promises no order, so each row gets its path of row numbers, built from the
    // row up by inserting at the front.
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        std::vector<int> path;
        for (QModelIndex i = index; i.isValid(); i = i.parent())
            path.insert(path.begin(), i.row());
        rows.emplace_back(std::move(path), index);
    }
    // Paths compare number by number and a shorter prefix comes first: {0}, {0, 2}, {1}, so a
    // parent precedes its children.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& row : rows)
        nodes.push_back(source->nodeForIndex(row.second));
    return nodes;
}

void QVOutlineView::setOutlineFont(const QFont& font)
{
    setFont(font);
    m_cell->setFont(font);
}

void QVOutlineView::setSelectionColours(QAbstractItemView* view, const platform::Colour& unfocusedSelection,
                                        const QColor& text)
{
    // Starts from the view's own palette, so the active highlight and the other roles stay as they
    // are.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, unfocusedSelection.toQColor());
    palette.setColor(QPalette::Active, QPalette::HighlightedText, text);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    view->setPalette(palette);
}
