// QVDocumentWindowController: the outline's delegate side — expansions the user makes are
// tracked (programmatic ones are not), a selection of rows selects their text, long rows widen
// the column, and a node changed in place redraws its row.
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVXMLNodeDataSource.h"

#include "QVXML/Model/QVXMLNode.h"
#include "QVServices/QVSLog.h"

#include <QHeaderView>
#include <QTimer>

#include <cmath>

namespace {

// Walks from the row up to the top level and puts each row number in front, so the path reads from
// the top down: row 2 under top-level row 0 gives {0, 2}. An invalid index gives an empty path.
QVXMLIndexPath indexPathOf(const QModelIndex& index)
{
    QVXMLIndexPath path;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        path.insert(path.begin(), quint64(i.row()));
    return path;
}

}  // namespace

void QVDocumentWindowController::outlineViewItemDidExpand(const QModelIndex& index)
{
    // A count above zero means this class is reloading or re-expanding rows itself; recording
    // those expansions would mix them with the user's own.
    if (m_outlineSelectionChange > 0)
        return;
    // Row numbers of another model would name the wrong node here, so such an index is logged and
    // dropped.
    if (!index.isValid() || index.model() != m_XMLDocumentDataSource) {
        quorvel_log(nullptr, nullptr, 6, "expanded item is a QModelIndex (invalid), expected an QVXMLNode!");
        return;
    }
    m_manuallyExpandedNodes.indexPathDidExpand(indexPathOf(index));
}

void QVDocumentWindowController::outlineViewItemDidCollapse(const QModelIndex& index)
{
    // The same guard as for expanding: a collapse that a reload causes must not erase what the
    // user opened.
    if (m_outlineSelectionChange > 0)
        return;
    if (!index.isValid() || index.model() != m_XMLDocumentDataSource) {
        quorvel_log(nullptr, nullptr, 6, "collapsed item is a QModelIndex (invalid), expected an QVXMLNode!");
        return;
    }
    m_manuallyExpandedNodes.indexPathDidCollapse(indexPathOf(index));
}

std::vector<platform::Range> QVDocumentWindowController::textRangesForOutlineSelection() const
{
    std::vector<platform::Range> ranges;
    for (const QVXMLNode* node : m_outline->selectedObjects()) {
        if (!node)
            continue;
        const platform::Range range = node->range();
        if (range.isNotFound())
            continue;
        // A row inside the one added last (a child of it) adds nothing.
        if (!ranges.empty()) {
            // Only the last kept range is compared. After {10, 50}, a child at {20, 5} ends at 25,
            // within 60, and is skipped; {70, 5} is kept.
            const platform::Range& previous = ranges.back();
            if (range.location >= previous.location
                && range.location + range.length <= previous.location + previous.length)
                continue;
        }
        ranges.push_back(range);
    }
    return ranges;
}

void QVDocumentWindowController::outlineViewSelectionDidChange()
{
    if (m_outlineSelectionChange > 0 || !m_outline->selectionModel()->hasSelection())
        return;
    const std::vector<platform::Range> ranges = textRangesForOutlineSelection();
    // When no selected node has a range, the text keeps the selection it has.
    if (ranges.empty())
        return;
    // Raised while the text selection is set, so code run from within that call can tell that the
    // outline caused it.
    ++m_textSelectionChange;
    m_text->setSelectedRanges(ranges);
    m_text->ensureCursorVisible();
    m_text->updateLineAndColumn();
    --m_textSelectionChange;
}

void QVDocumentWindowController::cellRequiresExpandedFrame(const QRectF&, const QRectF& expandedFrame)
{
    QHeaderView* header = m_outline->header();
    // The header's offset is how far the view is scrolled sideways. A frame at x 20, 300 wide,
    // scrolled by 50, needs a column of 370.
    const double needed = expandedFrame.x() + expandedFrame.width() + header->offset();
    if (needed <= header->sectionSize(0))
        return;
    // Not while the view paints: widen after it.
    m_outlineWidth = std::max(m_outlineWidth, needed);
    // Several rows may ask before the timer fires; each can only raise the wanted width, and one
    // timer serves them all.
    if (m_outlineWideningPending)
        return;
    m_outlineWideningPending = true;
    // With this object as the timer's context, the call is dropped if the controller is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        m_outlineWideningPending = false;
        QHeaderView* header = m_outline->header();
        // Compared again because the column may have been widened meanwhile; it is never narrowed
        // here. Rounding up keeps a fraction from cutting the text.
        if (m_outlineWidth > header->sectionSize(0))
            header->resizeSection(0, int(std::ceil(m_outlineWidth)));
    });
}

void QVDocumentWindowController::didChangeNode(const QVXMLRef<QVXMLNode>& node)
{
    if (!node || !m_XMLDocumentDataSource)
        return;
    // A changed attribute or namespace redraws its parent's row; any other node redraws its own.
    const QVXMLNode* row = node.get();
    if (node->kind() == QVXMLNodeKind::Attribute || node->kind() == QVXMLNodeKind::Namespace)
        row = node->parentNode();
    else if (node->kind() == QVXMLNodeKind::Element)
        m_XMLDocumentDataSource->elementDidChange(row);
    // A counter and not a flag, so that a nested change ending first does not lift the guard for
    // the outer one.
    ++m_outlineSelectionChange;
    m_XMLDocumentDataSource->reloadItem(row);
    --m_outlineSelectionChange;
}

void QVDocumentWindowController::willChangeChildrenForNode(const QVXMLRef<QVXMLNode>& node)
{
    if (m_XMLDocumentDataSource)
        m_XMLDocumentDataSource->willChangeChildren(node.get());
}

void QVDocumentWindowController::didChangeChildrenForNode(const QVXMLRef<QVXMLNode>&)
{
    if (!m_XMLDocumentDataSource)
        return;
    // The data source takes in the new children before the tracked paths are expanded, since the
    // paths are looked up among the new rows.
    ++m_outlineSelectionChange;
    m_XMLDocumentDataSource->didChangeChildren();
    m_XMLDocumentDataSource->expandTrackedNodesForOutlineViewOutlineViewTracker(m_outline, &m_manuallyExpandedNodes);
    --m_outlineSelectionChange;
    // The rows were made again: the caret's row is selected afresh.
    m_autoExpandedNodeIndexPath.reset();
    updateOutlineSelection();
}
