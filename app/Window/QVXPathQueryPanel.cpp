#include "app/Window/QVXPathQueryPanel.h"

#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/TextAttributes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

QVXPathQueryPanel::QVXPathQueryPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("_xpathQueryWindow"));
    resize(520, 360);
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("_xpathQueryComboBox"));
    m_comboBox->setEditable(true);
    // The controller adds expressions that ran; Return must not add them too.
    m_comboBox->setInsertPolicy(QComboBox::NoInsert);
    connect(m_comboBox->lineEdit(), &QLineEdit::returnPressed, this, &QVXPathQueryPanel::queryRequested);

    m_results = new QPlainTextEdit(this);
    m_results->setObjectName(QStringLiteral("_xpathQueryResultsTextView"));
    m_results->setReadOnly(true);
    m_results->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_results->setUndoRedoEnabled(false);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("_xpathQueryMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("_xpathQueryProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(120);
    m_progress->hide();
    m_selectFirst = new QPushButton(QStringLiteral("Select First"), this);
    m_selectFirst->setObjectName(QStringLiteral("_xpathQuerySelectFirstResult"));
    m_selectFirst->setEnabled(false);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("_xpathQuerySelectAllResults"));
    m_selectAll->setEnabled(false);
    connect(m_selectFirst, &QPushButton::clicked, this, &QVXPathQueryPanel::selectFirstRequested);
    connect(m_selectAll, &QPushButton::clicked, this, &QVXPathQueryPanel::selectAllRequested);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_message, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_selectFirst);
    bottom->addWidget(m_selectAll);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_comboBox);
    layout->addWidget(m_results, 1);
    layout->addLayout(bottom);
}

QString QVXPathQueryPanel::expression() const { return m_comboBox->currentText(); }

void QVXPathQueryPanel::setExpression(const QString& expression) { m_comboBox->setEditText(expression); }

void QVXPathQueryPanel::addExpressionToHistory(const QString& expression)
{
    if (m_comboBox->findText(expression, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    const QString shown = m_comboBox->currentText();
    m_comboBox->addItem(expression);
    m_comboBox->setEditText(shown);
}

void QVXPathQueryPanel::clearResults() { m_results->clear(); }

void QVXPathQueryPanel::setResultsText(const platform::AttributedString& text)
{
    QTextDocument* document = m_results->document();
    m_results->setUpdatesEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    text.enumerateAttributesInRange(
        platform::Range{0, text.length()}, [&](platform::Range range, const platform::TextAttributes& attributes) {
            QTextCharFormat format;
            const QVariant font = attributes.value(platform::FontAttributeName);
            if (font.canConvert<platform::Font>())
                format.setFont(font.value<platform::Font>().toQFont());
            const QVariant colour = attributes.value(platform::ForegroundColourAttributeName);
            if (colour.canConvert<platform::Colour>())
                format.setForeground(colour.value<platform::Colour>().toQColor());
            // Line ends become the view's own paragraphs.
            const QString part = text.string().mid(qsizetype(range.location), qsizetype(range.length));
            cursor.insertText(part, format);
        });
    cursor.endEditBlock();
    m_results->moveCursor(QTextCursor::Start);
    m_results->setUpdatesEnabled(true);
}

void QVXPathQueryPanel::setResultsPlainText(const QString& text, const QFont& font, const QColor& colour)
{
    m_results->clear();
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    QTextCursor cursor(m_results->document());
    cursor.insertText(text, format);
    m_results->moveCursor(QTextCursor::Start);
}

void QVXPathQueryPanel::redrawProgressNow()
{
    ++m_progressRedraws;
    if (!isVisible())
        return;
    m_message->repaint();
    m_progress->repaint();
}
