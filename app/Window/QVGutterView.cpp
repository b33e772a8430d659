#include "app/Window/QVGutterView.h"

#include "app/Editor/QVTextView.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <utility>

namespace {

// Room around the widest number, in points.
constexpr int GutterPadding = 15;

}  // namespace

QVGutterView::QVGutterView(QVTextView* textView, QWidget* parent) : QWidget(parent), m_textView(textView)
{
    setObjectName(QStringLiteral("_lineNumbers"));
    setAutoFillBackground(false);
    // Scrolls and relayouts; not the caret's blinking, which repaints only its own narrow rect.
    connect(textView, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0 || (m_textView && rect.width() >= m_textView->viewport()->width() - 1)) {
            // Colouring the visible blocks relays them out one by one: the numbers are read
            // once, after the last of them.
            if (dy == 0 && m_textView->isHighlightingVisibleBlocks())
                m_updatePending = true;
            else
                updateLineNumbers();
        }
    });
    connect(textView, &QVTextView::visibleBlocksHighlighted, this, [this] {
        if (std::exchange(m_updatePending, false))
            updateLineNumbers();
    });
    connect(textView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateLineNumbers(); });
}

void QVGutterView::setColours(const platform::Colour& background, const platform::Colour& text)
{
    m_background = background.toQColor();
    m_textColour = text.toQColor();
    // An opaque gutter paints every pixel of itself: what lies behind it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, m_background.alpha() == 255);
    update();
}

void QVGutterView::setGutterFont(const QFont& font)
{
    m_font = font;
    m_digits = 0;
    updateLineNumbers();
    update();
}

int QVGutterView::widthForDigits(const QFont& font, int digits)
{
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(QString(digits, QLatin1Char('9'))) + GutterPadding;
}

QSize QVGutterView::sizeHint() const
{
    return QSize(widthForDigits(std::max(m_digits, 1)), 0);
}

void QVGutterView::updateLineNumbers()
{
    if (!m_textView)
        return;
    const QRect viewport = m_textView->viewport()->rect();
    const float yOffset = m_yOffset;
    const QString text = m_textView->lineNumberDocumentForBoundingRectYOffset(QRectF(viewport), &m_yOffset);
    // Lines of the folded view stand for the text's lines: one block per line (extrapolated while a
    // large text is still arriving). Two digits at least.
    const int digits = std::max(2, int(QString::number(m_textView->lineCountEstimate()).size()));
    if (digits != m_digits) {
        m_digits = digits;
        setFixedWidth(widthForDigits(digits));
    }
    // The rows are drawn from the text and the offset alone: a keystroke that moves no line
    // repaints nothing here.
    if (text == m_text && yOffset == m_yOffset)
        return;
    update();
    if (text != m_text) {
        m_text = text;
        emit gutterTextChanged();
    }
}

void QVGutterView::setHighlightRange(platform::Range range, const QColor& colour)
{
    if (range == m_highlightRange && colour == m_highlightColour)
        return;
    m_highlightRange = range;
    m_highlightColour = colour;
    update();
}

void QVGutterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (!m_textView || m_text.isEmpty())
        return;
    painter.setFont(m_font);
    painter.setPen(m_textColour);
    // Rows line up with the view's fragments: the first starts yOffset above the viewport's top.
    const int top = m_textView->viewport()->mapTo(m_textView, QPoint(0, 0)).y() - int(m_yOffset);
    const QTextBlock first = m_textView->document()->begin();
    const int lineHeight = first.isValid() && first.layout() && first.layout()->lineCount() > 0
        ? int(first.layout()->lineAt(0).height())
        : QFontMetrics(m_font).lineSpacing();
    const QStringList rows = m_text.split(QLatin1Char('\n'));
    const int right = width() - 5;
    QFont bold = m_font;
    bold.setBold(true);
    quint64 offset = 0;  // of the row in the gutter text
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QRect row(0, top + int(i) * lineHeight, right, lineHeight);
        if (row.top() > height())
            break;
        const bool highlighted = !m_highlightRange.isNotFound() && offset >= m_highlightRange.location
                                 && offset < m_highlightRange.location + m_highlightRange.length;
        painter.setFont(highlighted ? bold : m_font);
        painter.setPen(highlighted && m_highlightColour.isValid() ? m_highlightColour : m_textColour);
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, rows[i]);
        offset += quint64(rows[i].size()) + 1;
    }
}
