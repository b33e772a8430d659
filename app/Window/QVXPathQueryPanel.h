// The XPath query panel of a document window: a tool window with the expression (an editable
// combo box whose list holds the expressions run before), the results (one coloured line per
// result), a one-line message, a progress bar and the two select buttons. It only shows; the
// window controller runs the queries (QVDocumentWindowControllerXPathQuery.cpp).
//
// Widgets carry the outlet names as object names (_xpathQueryComboBox, ...). Main thread only.
#pragma once

#include "platform/AttributedString.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class QVXPathQueryPanel : public QWidget {
    Q_OBJECT

public:
    explicit QVXPathQueryPanel(QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_comboBox; }
    QPlainTextEdit* resultsTextView() const { return m_results; }
    QLabel* message() const { return m_message; }
    QProgressBar* progress() const { return m_progress; }
    QPushButton* selectFirstResult() const { return m_selectFirst; }
    QPushButton* selectAllResults() const { return m_selectAll; }

    QString expression() const;
    void setExpression(const QString& expression);
    // Adds the expression to the combo box's list unless the list holds it already.
    void addExpressionToHistory(const QString& expression);
    // The results text: `text`'s characters with its colours and fonts (all at once).
    void setResultsText(const platform::AttributedString& text);
    // The results text: `text` in one font and colour (messages and scalar results).
    void setResultsPlainText(const QString& text, const QFont& font, const QColor& colour);
    void clearResults();
    // Repaints the message and the progress bar now (counted for tests).
    void redrawProgressNow();
    int progressRedraws() const { return m_progressRedraws; }
    void resetProgressRedraws() { m_progressRedraws = 0; }

signals:
    void queryRequested();
    void selectFirstRequested();
    void selectAllRequested();

private:
    QComboBox* m_comboBox;
    QPlainTextEdit* m_results;
    QLabel* m_message;
    QProgressBar* m_progress;
    QPushButton* m_selectFirst;
    QPushButton* m_selectAll;
    int m_progressRedraws = 0;
};
