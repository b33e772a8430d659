/*
 * Draws rows through a child QVTextFieldCell without indent, and reports resizes after QTableView
 * has handled them.
 */
#include "app/Window/QVTableView.h"

#include "app/Window/QVTextFieldCell.h"

QVTableView::QVTableView(QWidget* parent) : QTableView(parent), m_cell(new QVTextFieldCell(0, true, {}, this))
{
    setItemDelegate(m_cell);
}

void QVTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    emit resized();
}
