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

signals:
    // The view's size changed (rows that came into view may need measuring).
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVTextFieldCell* m_cell;
};
