/*
 * Builds the query window and shows results as one plain text with a separate table of colour
 * runs. Pieces of text pass through appendRun() into the pending members, and endResultsText()
 * gives the runs to the highlighter before it sets the text, which then makes the document ask
 * highlightBlock() for each line's formats. beginResultsText() has to open such a sequence, since
 * it empties the pending members and fixes the font. The two one-call setters run the same
 * sequence themselves. User actions leave as signals; no query is evaluated here.
 */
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
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

// Lays the runs of one format over each block as it is laid out.
class QVXPathQueryResultsHighlighter : public QSyntaxHighlighter {
public:
    // Covers the half-open range from start to start + length, counted in characters of the whole
    // document and not of one line.
    struct Run {
        qsizetype start;
        qsizetype length;
        QTextCharFormat format;
    };
    explicit QVXPathQueryResultsHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}
    // Runs sorted by start, not overlapping; set before the text they colour.
    void setRuns(std::vector<Run> runs) { m_runs = std::move(runs); }

protected:
    void highlightBlock(const QString& text) override
    {
        // Block positions and run positions share one scale because the line break between two
        // blocks also counts as one position.
        const qsizetype blockStart = currentBlock().position();
        const qsizetype blockEnd = blockStart + text.size();
        // Finds the first run that ends after the block starts. The ends ascend too, as runs are
        // sorted and don't overlap, so a binary search works. With runs 0-5 and 5-8 and a block
        // starting at 5, the test 5 < 5 fails and 5 < 8 holds, so the second run is taken.
        auto it = std::upper_bound(m_runs.begin(), m_runs.end(), blockStart,
                                   [](qsizetype at, const Run& run) { return at < run.start + run.length; });
        for (; it != m_runs.end() && it->start < blockEnd; ++it) {
            // A run may span several lines, so it is cut to this block; setFormat() counts from
            // the block's start.
            const qsizetype from = std::max(it->start, blockStart);
            const qsizetype to = std::min(it->start + it->length, blockEnd);
            if (to > from)
                setFormat(int(from - blockStart), int(to - from), it->format);
        }
    }

private:
    std::vector<Run> m_runs;
};

QVXPathQueryPanel::QVXPathQueryPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("_xpathQueryWindow"));
    resize(520, 360);
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("_xpathQueryComboBox"));
    m_comboBox->setEditable(true);
    // The controller adds expressions that ran; Return must not add them too.
    m_comboBox->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until the combo box is editable, so this has to follow setEditable(true).
    connect(m_comboBox->lineEdit(), &QLineEdit::returnPressed, this, &QVXPathQueryPanel::queryRequested);

    m_results = new QPlainTextEdit(this);
    m_results->setObjectName(QStringLiteral("_xpathQueryResultsTextView"));
    m_results->setReadOnly(true);
    m_results->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_results->setUndoRedoEnabled(false);
    m_highlighter = new QVXPathQueryResultsHighlighter(m_results->document());

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("_xpathQueryMessage"));
    // Plain text keeps markup characters in a message visible instead of having them read as rich
    // text.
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
    // Matching is case sensitive, so //a and //A are two entries.
    if (m_comboBox->findText(expression, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // Adding to an empty combo box makes the new item current and overwrites the edit field, so
    // the field's text is saved and put back.
    const QString shown = m_comboBox->currentText();
    m_comboBox->addItem(expression);
    m_comboBox->setEditText(shown);
}

void QVXPathQueryPanel::clearResults()
{
    // The old runs go first, so that none of them can colour text set later.
    m_highlighter->setRuns({});
    m_results->clear();
}

void QVXPathQueryPanel::beginResultsText(const QFont& font)
{
    m_pendingText.clear();
    m_pendingRuns.clear();
    m_pendingFormats.clear();
    m_pendingFont = font;
}

void QVXPathQueryPanel::appendResultsText(QStringView text, const platform::Colour& colour)
{
    appendRun(text, colour.toQColor());
}

// Extends the last run when the colour is the same, else starts a new one at the end of the text.
// "ab" and "cd" in red, then "e" in blue, give the runs {0, 4, 0} and {4, 1, 1}. Runs made this
// way are sorted and don't overlap, as the highlighter's search needs.
void QVXPathQueryPanel::appendRun(QStringView text, const QColor& qColour)
{
    if (text.isEmpty())
        return;
    // One format is kept per colour, and runs refer to it by index, which stays valid when the
    // vector grows.
    auto format = std::find_if(m_pendingFormats.begin(), m_pendingFormats.end(),
                               [&](const QTextCharFormat& f) { return f.foreground().color() == qColour; });
    if (format == m_pendingFormats.end()) {
        QTextCharFormat f;
        // The font is copied here, so m_pendingFont must be final before the first non-empty piece
        // arrives.
        f.setFont(m_pendingFont);
        f.setForeground(qColour);
        m_pendingFormats.push_back(f);
        format = m_pendingFormats.end() - 1;
    }
    const int index = int(format - m_pendingFormats.begin());
    if (!m_pendingRuns.empty() && m_pendingRuns.back().format == index
        && m_pendingRuns.back().start + m_pendingRuns.back().length == m_pendingText.size())
        m_pendingRuns.back().length += text.size();
    else
        m_pendingRuns.push_back({m_pendingText.size(), text.size(), index});
    m_pendingText.append(text);
}

void QVXPathQueryPanel::endResultsText()
{
    std::vector<QVXPathQueryResultsHighlighter::Run> runs;
    runs.reserve(m_pendingRuns.size());
    // Formats are copied into the highlighter's runs, so these no longer depend on the pending
    // tables.
    for (const Run& run : m_pendingRuns)
        runs.push_back({run.start, run.length, m_pendingFormats[size_t(run.format)]});
    // setPlainText() triggers the highlighting, so the runs must be in place by then.
    m_highlighter->setRuns(std::move(runs));
    m_results->document()->setDefaultFont(m_pendingFont);
    m_results->setPlainText(m_pendingText);
    m_pendingText.clear();
    m_pendingRuns.clear();
}

void QVXPathQueryPanel::setResultsText(const platform::AttributedString& text)
{
    beginResultsText(m_results->font());
    text.enumerateAttributesInRange(
        platform::Range{0, text.length()}, [&](platform::Range range, const platform::TextAttributes& attributes) {
            const QVariant font = attributes.value(platform::FontAttributeName);
            // A font is taken only while no characters are collected; the first one found then
            // serves the whole text.
            if (font.canConvert<platform::Font>() && m_pendingText.isEmpty())
                m_pendingFont = font.value<platform::Font>().toQFont();
            const QVariant colour = attributes.value(platform::ForegroundColourAttributeName);
            // A range without a usable colour falls back to rgba(0, 0, 0).
            appendResultsText(QStringView(text.string()).mid(qsizetype(range.location), qsizetype(range.length)),
                              colour.canConvert<platform::Colour>() ? colour.value<platform::Colour>()
                                                                    : platform::Colour::rgba(0, 0, 0));
        });
    endResultsText();
}

void QVXPathQueryPanel::setResultsPlainText(const QString& text, const QFont& font, const QColor& colour)
{
    beginResultsText(font);
    appendRun(text, colour);
    endResultsText();
}

void QVXPathQueryPanel::redrawProgressNow()
{
    // Counted before the visibility test, so calls on a hidden panel count too.
    ++m_progressRedraws;
    if (!isVisible())
        return;
    // repaint() draws at once, where update() would wait for the event loop and show nothing
    // during a long synchronous run.
    m_message->repaint();
    m_progress->repaint();
}
