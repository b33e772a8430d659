/*
 * Draws a path as a strip of arrow-shaped cells and reports a cell that is pressed and released.
 * setCells() takes the cells, and layoutCells() turns their measured titles into one frame per
 * cell, which painting and hit testing then read by the same index. Title widths are cached for
 * the leading cells and dropped when the font changes. The pressed cell's index, -1 for none, is
 * shared by the mouse handlers, setCells() and the painting.
 */
#include "app/Window/QVPathControl.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStringList>

namespace {

// Room left and right of a cell's title, and the cells' inset from the control's edges.
constexpr double TitlePadding = 6;
constexpr double Inset = 2;

}  // namespace

QVPathControl::QVPathControl(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("_xpathControl"));
    setTextFormat(Qt::PlainText);
    setMouseTracking(false);
}

void QVPathControl::setCells(std::vector<Cell> cells)
{
    // The caret moves within one node far more often than between nodes.
    if (cells == m_cells && m_highlighted < 0)
        return;
    // The leading cells a move keeps keep their measured widths.
    size_t kept = 0;
    // Only titles are compared, since a width depends on title and font alone. Going from a, b, c
    // to a, b, d keeps two widths and measures just d.
    while (kept < cells.size() && kept < m_cells.size() && kept < m_widths.size()
           && cells[kept].title == m_cells[kept].title)
        ++kept;
    m_widths.resize(kept);
    m_cells = std::move(cells);
    // Drops a press in progress, because its index could mean another cell in the new list; the
    // release then emits nothing.
    m_highlighted = -1;
    QStringList titles;
    for (const Cell& cell : m_cells)
        titles << cell.title;
    // The label holds the path as plain text, but paintEvent() draws the cells itself and does not
    // pass on to QLabel.
    setText(titles.isEmpty() ? QString() : QStringLiteral("/") + titles.join(QStringLiteral(" \u25B8 ")));
    layoutCells();
    update();
}

void QVPathControl::layoutCells()
{
    m_frames.clear();
    const QFontMetricsF metrics(font());
    double x = contentsMargins().left();
    const double height = std::max(1.0, double(this->height()) - 2 * Inset);
    if (m_widths.size() > m_cells.size())
        m_widths.resize(m_cells.size());
    // Starts after the widths still held, so a call with nothing new to measure only places the
    // frames.
    for (size_t i = m_widths.size(); i < m_cells.size(); ++i)
        m_widths.push_back(metrics.horizontalAdvance(m_cells[i].title));
    for (size_t i = 0; i < m_cells.size(); ++i) {
        // A title 40 wide gets 52 plus ArrowDepth. The tip lies inside the cell's own frame, and
        // the next frame starts exactly where it ends.
        const double width = m_widths[i] + 2 * TitlePadding + ArrowDepth;
        m_frames.emplace_back(x, Inset, width, height);
        x += width;
    }
}

void QVPathControl::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // These were measured in the old font, and layoutCells() would otherwise reuse them.
        m_widths.clear();
        layoutCells();
    }
}

QRectF QVPathControl::frameOfCell(qsizetype index) const
{
    return index >= 0 && index < qsizetype(m_frames.size()) ? m_frames[size_t(index)] : QRectF();
}

qsizetype QVPathControl::cellAtPoint(const QPointF& point) const
{
    // QRectF counts its edges as inside, so a point on a shared edge goes to the left cell. The
    // corners beside a tip also belong to the cell that owns the tip.
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i].contains(point))
            return qsizetype(i);
    return -1;
}

// The outline is not closed on the left: filling closes it by itself, while stroking leaves that
// side without a line.
QPainterPath QVPathControl::arrowPathForBorderWithFrame(const QRectF& f)
{
    QPainterPath path;
    path.moveTo(f.x(), f.y());
    path.lineTo(f.x() + f.width() - ArrowDepth, f.y());
    path.lineTo(f.x() + f.width(), f.y() + f.height() / 2);
    path.lineTo(f.x() + f.width() - ArrowDepth, f.y() + f.height());
    path.lineTo(f.x(), f.y() + f.height());
    return path;
}

// Two separate strokes, above and below the tip, that carry the top and bottom borders on to the
// next cell's frame.
QPainterPath QVPathControl::leadingEdgePathForBorderWithFrame(const QRectF& f)
{
    QPainterPath path;
    path.moveTo(f.x() + f.width() - ArrowDepth, f.y());
    path.lineTo(f.x() + f.width(), f.y());
    path.moveTo(f.x() + f.width(), f.y() + f.height());
    path.lineTo(f.x() + f.width() - ArrowDepth, f.y() + f.height());
    return path;
}

// The triangle below the tip, as y grows downwards: bottom right corner, start of the slope, tip.
QPainterPath QVPathControl::topLeadingFillAreaPathForBorderWithFrame(const QRectF& f)
{
    QPainterPath path;
    path.moveTo(f.x() + f.width(), f.y() + f.height());
    path.lineTo(f.x() + f.width() - ArrowDepth, f.y() + f.height());
    path.lineTo(f.x() + f.width(), f.y() + f.height() / 2);
    path.closeSubpath();
    return path;
}

// The mirror image above the tip.
QPainterPath QVPathControl::bottomLeadingFillAreaPathForBorderWithFrame(const QRectF& f)
{
    QPainterPath path;
    path.moveTo(f.x() + f.width(), f.y());
    path.lineTo(f.x() + f.width() - ArrowDepth, f.y());
    path.lineTo(f.x() + f.width(), f.y() + f.height() / 2);
    path.closeSubpath();
    return path;
}

void QVPathControl::paintEvent(QPaintEvent*)
{
    // A change of height alone does not go through setCells(), so frames that no longer fit the
    // control are laid out again here.
    if (m_frames.size() != m_cells.size() || (!m_frames.empty() && m_frames.front().height() != height() - 2 * Inset))
        layoutCells();
    QPainter painter(this);
    // The background and border the style sheet gives the strip.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor shadow = palette().color(QPalette::Mid);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const QRectF frame = m_frames[i];
        const bool last = i + 1 == m_cells.size();
        const bool nextHighlighted = !last && qsizetype(i + 1) == m_highlighted;
        if (qsizetype(i) == m_highlighted)
            painter.fillPath(arrowPathForBorderWithFrame(frame), shadow);
        // The corners beside this cell's tip look like part of the next cell but lie in this
        // frame, so this cell fills them when the next one is pressed. Both fills come before the
        // text, which would be covered otherwise.
        if (nextHighlighted) {
            painter.fillPath(topLeadingFillAreaPathForBorderWithFrame(frame), shadow);
            painter.fillPath(bottomLeadingFillAreaPathForBorderWithFrame(frame), shadow);
        }
        // A cell without a valid colour takes the palette's text colour.
        painter.setPen(m_cells[i].colour.isValid() ? m_cells[i].colour : palette().color(QPalette::WindowText));
        painter.drawText(frame.adjusted(TitlePadding, 0, -ArrowDepth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_cells[i].title);
        // Width 0 makes a cosmetic pen, one pixel wide under any transform.
        painter.setPen(QPen(shadow, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(arrowPathForBorderWithFrame(frame));
        // After the last cell there is no neighbour to join, so its tip stands free.
        if (!last)
            painter.drawPath(leadingEdgePathForBorderWithFrame(frame));
    }
}

void QVPathControl::mousePressEvent(QMouseEvent* event)
{
    m_highlighted = cellAtPoint(event->position());
    update();
}

void QVPathControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared first, so the highlight goes wherever the button is released.
    const qsizetype pressed = std::exchange(m_highlighted, -1);
    update();
    // Releasing over another cell, or outside them, cancels the click. The index still fits
    // m_cells, since setCells() resets it whenever it replaces the list.
    if (pressed >= 0 && pressed == cellAtPoint(event->position()))
        emit cellClicked(pressed, m_cells[size_t(pressed)].XPath);
}
