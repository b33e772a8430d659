// The editor's tables (the messages table, the completion list): rows drawn by QVTextFieldCell
// and the selection in the editor's line-highlight colour while the table is not focused.
//
// Main thread only.
#pragma once

#include <QTableView>

class QVTextFieldCell;

class QVTableView : public QTableView {
    Q_OBJECT

public:
    explicit QVTableView(QWidget* parent = nullptr);
    QVTextFieldCell* cell() const { return m_cell; }

private:
    QVTextFieldCell* m_cell;
};
