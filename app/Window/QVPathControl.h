// The XPath path under the document header: one arrow-shaped cell per node from the root down
// to the selected node. Each cell keeps its node's XPath as data (never through a URL, whose
// parsing would cut a predicate at "?" or "#"); a click reports the cell, and the window
// selects the node its XPath names.
//
// The label's own text is a plain summary ("/a ▸ b ▸ c") for accessibility and tests; the
// cells are painted over it.
//
// Main thread only.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPainterPath>

#include <vector>

class QVPathControl : public QLabel {
    Q_OBJECT

public:
    struct Cell {
        QString title;
        QColor colour;
        QString XPath;
        bool operator==(const Cell&) const = default;
    };
    // Points of the arrow's tip.
    static constexpr double ArrowDepth = 7;

    explicit QVPathControl(QWidget* parent = nullptr);

    // Outermost first; the last cell stands for the node itself.
    void setCells(std::vector<Cell> cells);
    const std::vector<Cell>& cells() const { return m_cells; }
    // Where each cell is drawn (widget coordinates).
    QRectF frameOfCell(qsizetype index) const;
    qsizetype cellAtPoint(const QPointF& point) const;
    qsizetype highlightedCell() const { return m_highlighted; }

    // The cell shapes for a frame (x, y, w, h).
    static QPainterPath arrowPathForBorderWithFrame(const QRectF& frame);
    static QPainterPath leadingEdgePathForBorderWithFrame(const QRectF& frame);
    static QPainterPath topLeadingFillAreaPathForBorderWithFrame(const QRectF& frame);
    static QPainterPath bottomLeadingFillAreaPathForBorderWithFrame(const QRectF& frame);

signals:
    // A cell was clicked (pressed and released on it).
    void cellClicked(qsizetype index, const QString& XPath);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutCells();

    std::vector<Cell> m_cells;
    std::vector<QRectF> m_frames;
    std::vector<double> m_widths;  // of each cell's title, measured once per title
    qsizetype m_highlighted = -1;
};
