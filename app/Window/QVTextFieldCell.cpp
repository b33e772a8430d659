/*
 * Paints item text with an optional indent, raised for fonts whose leading would push it down, and
 * widened when a handler is set and the text does not fit. setFont derives the raise that
 * textFrameForCellFrame applies, and paint hands the resulting frame to the style for drawing.
 */
#include "app/Window/QVTextFieldCell.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QVTextFieldCell::QVTextFieldCell(double indentOffset, bool drawsBackground, ExpansionHandler delegate, QObject* parent)
    : QStyledItemDelegate(parent), m_indentOffset(indentOffset), m_drawsBackground(drawsBackground),
      m_delegate(std::move(delegate))
{}

double QVTextFieldCell::baselineOffsetForFont(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // An ascent of 11.2 with a leading of 1.5 gives 13 here and 11 below, so an offset of 2; a
    // whole ascent without leading gives 0. Negative leading counts as 0.
    const double b = std::ceil(metrics.ascent() + std::max(0.0, metrics.leading()));
    const double a = std::floor(metrics.ascent());
    return b > a ? b - a : 0;
}

void QVTextFieldCell::setFont(const QFont& font)
{
    m_font = font;
    m_hasFont = true;
    m_baselineOffset = baselineOffsetForFont(font);
    // Replaces the choice made in the constructor: after setFont, the background is drawn only for
    // fonts that need no raise.
    m_drawsBackground = m_baselineOffset == 0;
}

QRectF QVTextFieldCell::textFrameForCellFrame(const QRectF& frame) const
{
    // Top and height change by the same amount, so the bottom edge stays put: y 40 and height 18
    // with offset 2 become 38 and 20, both ending at 58. The indent shifts the frame without
    // narrowing it.
    return QRectF(frame.x() + m_indentOffset, frame.y() - m_baselineOffset, frame.width(),
                  frame.height() + m_baselineOffset);
}

void QVTextFieldCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (m_hasFont)
        opt.font = m_font;
    QRectF frame = textFrameForCellFrame(QRectF(opt.rect));
    // Without a handler, as in QVTableView, the frame keeps its width and long text is left to the
    // style. With one, the handler hears of both frames before anything is drawn, on every paint
    // where the text is too wide.
    if (m_delegate) {
        const QFontMetricsF metrics(opt.font);
        // The text's own width with the style's margins around it.
        const double margin = 2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        const double needed = metrics.horizontalAdvance(opt.text) + margin;
        if (needed > frame.width()) {
            const QRectF expanded(frame.x(), frame.y(), needed, frame.height());
            m_delegate(frame, expanded);
            frame = expanded;
        }
    }
    if (!m_drawsBackground)
        opt.backgroundBrush = QBrush();
    opt.rect = frame.toAlignedRect();
    painter->save();
    // Room below the raised text stays the row's own.
    painter->setClipRect(option.rect.united(opt.rect));
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->restore();
}

QSize QVTextFieldCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Uses the same font as paint, so rows are measured for the text they will show.
    if (m_hasFont)
        opt.font = m_font;
    return QStyledItemDelegate::sizeHint(opt, index);
}
