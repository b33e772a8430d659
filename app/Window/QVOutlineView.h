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
    // The row height becomes the font's line height; the cell takes the font too.
    void setOutlineFont(const QFont& font);
    // The selection's colour while unfocused; the text keeps `text`.
    static void setSelectionColours(QAbstractItemView* view, const platform::Colour& unfocusedSelection,
                                    const QColor& text);

protected:
    // The column is at least as wide as the view; long rows widen it further.
    void resizeEvent(QResizeEvent* event) override;

private:
    QVTextFieldCell* m_cell;
};
