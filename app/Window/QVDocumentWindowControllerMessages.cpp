// QVDocumentWindowController: the messages table — its rows from the shown error record, rows
// as high as their wrapped kind and message need, and going to an entry's place in the text.
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVMessagesTableModel.h"
#include "app/Window/QVTableView.h"

#include "QVXML/Model/QVXMLError.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTimer>

namespace {

// Room the cell's text leaves on each side, in points.
constexpr int CellMargin = 3;

}  // namespace

void QVDocumentWindowController::layoutMessagesTable()
{
    if (!m_messagesTable)
        return;
    const QVariantList entries =
        m_errors.isNull() ? QVariantList() : m_errors.userInfo.value(QVValidationErrorKeyErrors).toList();
    ++m_outlineSelectionChange;  // reloading is no choice of the user's
    m_messagesModel->setEntries(entries);
    --m_outlineSelectionChange;
    m_measuredMessagesRows.assign(size_t(entries.size()), false);
    updateMessagesRowHeights();
}

void QVDocumentWindowController::scheduleMessagesRowHeights()
{
    if (m_messagesRowHeightsPending)
        return;
    m_messagesRowHeightsPending = true;
    QTimer::singleShot(0, this, [this] {
        m_messagesRowHeightsPending = false;
        m_measuredMessagesRows.assign(m_measuredMessagesRows.size(), false);
        updateMessagesRowHeights();
    });
}

void QVDocumentWindowController::updateMessagesRowHeights()
{
    if (!m_messagesTable)
        return;
    QHeaderView* rows = m_messagesTable->verticalHeader();
    const int count = int(std::min<size_t>(m_measuredMessagesRows.size(), size_t(m_messagesModel->rowCount())));
    if (count == 0)
        return;
    // The rows in view and a page after them; a row that grows pushes the rest down, so the
    // last row in view is found again until it is measured.
    const int viewHeight = std::max(1, m_messagesTable->viewport()->height());
    const int first = std::max(0, rows->logicalIndexAt(0));
    for (int row = first; row < count; ++row) {
        if (rows->sectionViewportPosition(row) > 2 * viewHeight)
            break;
        if (m_measuredMessagesRows[size_t(row)])
            continue;
        m_measuredMessagesRows[size_t(row)] = true;
        const int height = int(heightOfMessagesRow(row));
        if (height != rows->sectionSize(row))
            rows->resizeSection(row, height);
    }
}

double QVDocumentWindowController::heightOfMessagesRow(qsizetype row) const
{
    const int standard = m_messagesTable->verticalHeader()->defaultSectionSize();
    if (row < 0 || row >= m_messagesModel->rowCount())
        return standard;
    const QFontMetrics metrics(m_messagesTable->font());
    double height = standard;
    for (const int column : {int(QVMessagesTableModel::KindColumn), int(QVMessagesTableModel::MessageColumn)}) {
        const QString text = m_messagesModel->data(m_messagesModel->index(int(row), column)).toString();
        if (text.isEmpty())
            continue;
        const int width = m_messagesTable->columnWidth(column) - 2 * CellMargin;
        // Most messages fit on one line: measure the wrapped height only when they do not.
        if (width <= 0 || metrics.horizontalAdvance(text) <= width)
            continue;
        const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
        height = std::max(height, double(needed.height() + 2 * CellMargin));
    }
    return float(height);
}

void QVDocumentWindowController::showMessages()
{
    setMessagesAreVisible(true);
    m_messagesTable->setFocus();
    if (!m_messagesTable->selectionModel()->hasSelection() && m_messagesModel->rowCount() > 0)
        m_messagesTable->selectRow(0);
}

void QVDocumentWindowController::qvGotoParseError()
{
    const QModelIndexList rows = m_messagesTable->selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        setNextError(rows.front().row());
        const platform::Error entry = m_messagesModel->entryAtRow(rows.front().row());
        const quint64 line = entry.userInfo.value(QVValidationErrorKeyLine).toULongLong();
        const quint64 column = entry.userInfo.value(QVValidationErrorKeyColumn).toULongLong();
        if (line > 0)
            column > 0 ? m_text->gotoLineColumn(line, column) : m_text->gotoLine(line);
    }
    m_text->setFocus();
}
