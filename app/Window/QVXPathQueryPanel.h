// The XPath query panel of a document window: a tool window with the expression (an editable
// combo box whose list holds the expressions run before), the results (one coloured line per
// result), a one-line message, a progress bar and the two select buttons. It only shows; the
// window controller runs the queries (QVDocumentWindowControllerXPathQuery.cpp).
//
// Widgets carry the outlet names as object names (_xpathQueryComboBox, ...). Main thread only.
#pragma once

#include "platform/AttributedString.h"
#include "platform/Colour.h"

#include <QTextCharFormat>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVXPathQueryResultsHighlighter;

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
    // The same, collected piece by piece: begin, append runs, end (which shows them). The
    // colours are laid over the lines as they are drawn, so 10,000 lines cost one plain
    // text and a table of runs.
    void beginResultsText(const QFont& font);
    void appendResultsText(QStringView text, const platform::Colour& colour);
    void endResultsText();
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
    QVXPathQueryResultsHighlighter* m_highlighter;  // child of the results' document
    int m_progressRedraws = 0;
    void appendRun(QStringView text, const QColor& colour);
    // The text being collected and its runs of one format each.
    struct Run {
        qsizetype start;
        qsizetype length;
        int format;
    };
    QString m_pendingText;
    std::vector<Run> m_pendingRuns;
    std::vector<QTextCharFormat> m_pendingFormats;
    QFont m_pendingFont;
};
