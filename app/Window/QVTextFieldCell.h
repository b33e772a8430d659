// The cell that draws the rows of the outline, the messages table and the completion list: it
// can shift its text sideways (the indent), raises text of fonts that sit low in their line
// (the baseline offset; such cells draw no background of their own), and tells its owner
// when a row's text needs more room than its column gives (the outline then widens).
//
// Selected rows keep their normal text colour: the views' palettes give the selection the
// editor's line-highlight colour when they are not focused (QVOutlineView, QVTableView).
//
// Main thread only.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QVTextFieldCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    // cell frame, expanded frame (view coordinates).
    using ExpansionHandler = std::function<void(const QRectF& frame, const QRectF& expandedFrame)>;

    explicit QVTextFieldCell(double indentOffset = 0, bool drawsBackground = true, ExpansionHandler delegate = {},
                             QObject* parent = nullptr);

    double indentOffset() const { return m_indentOffset; }
    double baselineOffset() const { return m_baselineOffset; }
    bool drawsBackground() const { return m_drawsBackground; }
    bool showAlternatives() const { return m_showAlternatives; }
    void setShowAlternatives(bool show) { m_showAlternatives = show; }
    void setDelegate(ExpansionHandler delegate) { m_delegate = std::move(delegate); }
    // Works out the baseline offset: B = the line's ascent with its leading, rounded up;
    // A = the font's ascent, rounded down. When B exceeds A the text is raised by B − A and
    // the cell draws no background.
    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }
    static double baselineOffsetForFont(const QFont& font);

    // The frame the text is drawn in for a cell frame (indent and baseline applied).
    QRectF textFrameForCellFrame(const QRectF& frame) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    double m_indentOffset;
    double m_baselineOffset = 0;
    bool m_drawsBackground;
    bool m_showAlternatives = false;
    bool m_hasFont = false;
    QFont m_font;
    ExpansionHandler m_delegate;
};
