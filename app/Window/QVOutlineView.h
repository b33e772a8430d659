// The outline's view: a tree over QVXMLNodeDataSource that selects index paths (expanding the
// way down and scrolling the row a third down the visible area), answers its selected nodes
// in row order, sizes its rows from its font, and draws its selection in the editor's
// line-highlight colour while it is not focused (the text keeps its colours).
//
// Main thread only.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "platform/Colour.h"

#include <QTreeView>

#include <vector>

class QVTextFieldCell;
class QVXMLNode;
class QVXMLNodeDataSource;

class QVOutlineView : public QTreeView {
    Q_OBJECT

public:
    explicit QVOutlineView(QWidget* parent = nullptr);

    QVXMLNodeDataSource* dataSource() const;
    QVTextFieldCell* cell() const { return m_cell; }
    // An empty path selects nothing.
    void selectIndexPathByExtendingSelectionScrollToVisible(const QVXMLIndexPath& path, bool extend, bool scroll);
    // The nodes of the selected rows, in ascending row order.
    std::vector<QVXMLNode*> selectedObjects() const;
    // Between begin and end, expanding and collapsing rows does not lay out the scroll bars and
    // the header each time: once, at the last end (nests), or when a selection made inside
    // needs them to scroll.
    void beginRowChanges();
    void endRowChanges();
    // begin/end for a scope.
    class RowChanges {
    public:
        explicit RowChanges(QVOutlineView* view) : m_view(view) { m_view->beginRowChanges(); }
        ~RowChanges() { m_view->endRowChanges(); }
        RowChanges(const RowChanges&) = delete;
        RowChanges& operator=(const RowChanges&) = delete;

    private:
        QVOutlineView* m_view;
    };
    // The row height becomes the font's line height; the cell takes the font too.
    void setOutlineFont(const QFont& font);
    // The selection's colour while unfocused; the text keeps `text`.
    static void setSelectionColours(QAbstractItemView* view, const platform::Colour& unfocusedSelection,
                                    const QColor& text);

protected:
    // The column is at least as wide as the view; long rows widen it further.
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void layOutPendingGeometries();

private:
    QVTextFieldCell* m_cell;
    int m_rowChanges = 0;
    bool m_geometriesPending = false;
};
