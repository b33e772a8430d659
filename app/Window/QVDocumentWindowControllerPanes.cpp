// QVDocumentWindowController: the panes, their sizes and the header.
#include "app/Editor/QVTextView.h"
#include "app/Editor/QVTextViewSelectionCommands.h"
#include "app/QVPreferences.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVGutterView.h"
#include "app/Window/QVHeaderView.h"
#include "app/Window/QVMessagesTableModel.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVPathControl.h"
#include "app/Window/QVTableView.h"

#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Model/QVXMLNode.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Points.
constexpr int HeaderHeight = 22;
constexpr int PathStripHeight = 24;
// The last resort, used when neither a remembered width nor the preference is above 1.
constexpr double DefaultTreeWidth = 200;
constexpr double DefaultMessagesHeight = 125;

// Hands the button back through the reference, so the caller's member is set by the call. The
// header owns the button; the header itself has no parent until a pane's layout takes it.
QVHeaderView* headerWithButton(QToolButton*& button, const QString& title, const char* name)
{
    auto* header = new QVHeaderView;
    header->setFixedHeight(HeaderHeight);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(6, 0, 6, 0);
    button = new QToolButton(header);
    button->setObjectName(QLatin1String(name));
    button->setText(title);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { color: black; background: transparent; border: none; }"));
    layout->addWidget(button);
    layout->addStretch(1);
    return header;
}

// The header keeps its own height and the body, with stretch 1, takes the rest. The layout makes
// both children of the pane. A null body leaves the space below the header for the caller to fill.
QWidget* paneWith(QWidget* header, QWidget* body)
{
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    if (body)
        layout->addWidget(body, 1);
    return pane;
}

}  // namespace

QWidget* QVDocumentWindowController::buildOutlinePane()
{
    m_outline = new QVOutlineView;
    m_outline->setObjectName(QStringLiteral("_outline"));
    return paneWith(headerWithButton(m_outlineHeader, QStringLiteral(" Outline"), "_outlineHeader"), m_outline);
}

// Stacks the header, the path strip and a splitter holding gutter and text, from top to bottom.
// The text view is made before its commands and the gutter, as both are constructed on it.
QWidget* QVDocumentWindowController::buildDocumentPane()
{
    m_documentHeader = new QVHeaderView;
    m_documentHeader->setObjectName(QStringLiteral("_documentHeader"));
    m_documentHeader->setFixedHeight(HeaderHeight);
    auto* headerLayout = new QHBoxLayout(m_documentHeader);
    headerLayout->setContentsMargins(8, 0, 8, 0);
    m_documentHeaderDocumentPath = new QLabel(m_documentHeader);
    m_documentHeaderDocumentPath->setObjectName(QStringLiteral("_documentHeaderDocumentPath"));
    m_documentHeaderDocumentPath->setTextFormat(Qt::PlainText);
    m_documentHeaderDocumentPath->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));
    m_documentHeaderDocumentPath->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(m_documentHeaderDocumentPath, 1);
    m_activity = new QProgressBar(m_documentHeader);
    m_activity->setObjectName(QStringLiteral("_activity"));
    m_activity->setFixedSize(80, 10);
    m_activity->setTextVisible(false);
    // A hidden widget takes no room in the layout, so the path label has the full width until the
    // bar is shown.
    m_activity->hide();
    headerLayout->addWidget(m_activity);

    m_xpathControl = new QVPathControl;
    m_xpathControl->setFixedHeight(PathStripHeight);
    m_xpathControl->setContentsMargins(8, 0, 8, 0);
    m_xpathControl->setStyleSheet(
        QStringLiteral("QLabel { color: #303030; background: #ececec; border-bottom: 1px solid #c8c8c8; }"));

    m_text = new QVTextView;
    m_text->setObjectName(QStringLiteral("_text"));
    m_text->setFrameShape(QFrame::NoFrame);
    new QVTextViewSelectionCommands(*m_text);  // the view's selection and editing commands; a child of the view
    m_lineNumbers = new QVGutterView(m_text);
    m_lineNumbersDocumentSplitView = new QSplitter(Qt::Horizontal);
    m_lineNumbersDocumentSplitView->setObjectName(QStringLiteral("_lineNumbersDocumentSplitView"));
    m_lineNumbersDocumentSplitView->addWidget(m_lineNumbers);
    m_lineNumbersDocumentSplitView->addWidget(m_text);
    // Extra width goes to the text alone; the gutter has no share in it.
    m_lineNumbersDocumentSplitView->setStretchFactor(0, 0);
    m_lineNumbersDocumentSplitView->setStretchFactor(1, 1);
    m_lineNumbersDocumentSplitView->setHandleWidth(1);
    m_lineNumbersDocumentSplitView->setChildrenCollapsible(false);
    // The gutter follows its measured width; its divider does not move.
    m_lineNumbersDocumentSplitView->handle(1)->setEnabled(false);
    m_text->textStorage().addObserver(this);

    auto* pane = paneWith(m_documentHeader, nullptr);
    pane->layout()->addWidget(m_xpathControl);
    // QLayout's own addWidget takes no stretch, hence the cast; it holds because paneWith always
    // installs a QVBoxLayout. The stretch gives the splitter all the height left by the two
    // strips.
    static_cast<QVBoxLayout*>(pane->layout())->addWidget(m_lineNumbersDocumentSplitView, 1);
    return pane;
}

QWidget* QVDocumentWindowController::buildMessagesPane()
{
    // The strip is kept in a member because its height is the threshold that messagesAreVisible
    // measures against.
    m_messagesHeaderStrip = headerWithButton(m_messagesHeader, QStringLiteral(" No Messages"), "_messagesHeader");
    // The click asks the splitter for the present state and keeps no flag, so a pane resized by
    // dragging the divider still toggles the right way.
    connect(m_messagesHeader, &QToolButton::clicked, this, [this] { setMessagesAreVisible(!messagesAreVisible()); });
    m_messagesModel = new QVMessagesTableModel(this);
    m_messagesTable = new QVTableView;
    m_messagesTable->setObjectName(QStringLiteral("_messagesTable"));
    m_messagesTable->setModel(m_messagesModel);
    m_messagesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_messagesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_messagesTable->verticalHeader()->hide();
    m_messagesTable->horizontalHeader()->setStretchLastSection(true);
    m_messagesTable->setWordWrap(true);
    // Hiding the pane leaves only its header strip: the table may shrink to nothing.
    m_messagesTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return paneWith(m_messagesHeaderStrip, m_messagesTable);
}

// --- Outline ---------------------------------------------------------------------------------

bool QVDocumentWindowController::treeIsVisible() const
{
    // Visibility is read from the splitter, not stored: a pane of width 0 counts as hidden, and so
    // does a missing entry, for which value(0) gives 0.
    return m_treeDocumentMapSplitView->sizes().value(0) > 0;
}

double QVDocumentWindowController::treeWidth() const
{
    // This is 0 while the tree is hidden; the width to return to is held in
    // m_treeWidthWhenVisible.
    return m_treeDocumentMapSplitView->sizes().value(0);
}

// While the tree is hidden this only remembers the width for the next showing and does not open
// the pane. A width of 1 or less is not remembered.
void QVDocumentWindowController::setTreeWidth(double width)
{
    if (width > 1.0)
        m_treeWidthWhenVisible = width;
    QList<int> sizes = m_treeDocumentMapSplitView->sizes();
    // Before the first layout both sizes can be 0, and the window's width stands in. With a window
    // of 1000 and a width of 200, the splitter is asked for {200, 800}.
    const int total = std::max(sizes.value(0) + sizes.value(1), m_window->width());
    // Sizes that add up to 0 mean the splitter is not laid out yet, so the width is applied even
    // though the tree reads as hidden.
    if (treeIsVisible() || sizes.value(0) + sizes.value(1) == 0)
        m_treeDocumentMapSplitView->setSizes({int(width), std::max(total - int(width), 0)});
}

void QVDocumentWindowController::setTreeIsVisible(bool visible)
{
    QList<int> sizes = m_treeDocumentMapSplitView->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), m_window->width());
    if (!visible) {
        // Taken only while the tree shows: hiding it a second time would otherwise overwrite the
        // remembered width with 0.
        if (treeIsVisible())
            m_treeWidthWhenVisible = sizes.value(0);
        m_treeDocumentMapSplitView->setSizes({0, total});
        return;
    }
    // The remembered width comes first, then the preference, then the default of 200; each counts
    // only when above 1.
    double width = m_treeWidthWhenVisible > 1.0 ? m_treeWidthWhenVisible : QVPreferences::documentTreeWidth();
    if (width <= 1.0)
        width = DefaultTreeWidth;
    m_treeWidthWhenVisible = width;
    m_treeDocumentMapSplitView->setSizes({int(width), std::max(total - int(width), 0)});
    // The row of the node at the caret.
    updateOutlineSelection();
}

// --- Messages --------------------------------------------------------------------------------

bool QVDocumentWindowController::messagesAreVisible() const
{
    // More of the pane shows than its header strip.
    return m_documentMessagesSplitView->sizes().value(1) > m_messagesHeaderStrip->height();
}

// The height includes the header strip, so it does not fall to 0 when the messages are hidden by
// setMessagesAreVisible.
double QVDocumentWindowController::messagesHeight() const
{
    return m_documentMessagesSplitView->sizes().value(1);
}

// Unlike setTreeWidth, this resizes at once even when the messages are hidden, so a height above
// the strip's brings them into view. Only a height above 1 is remembered.
void QVDocumentWindowController::setMessagesHeight(double height)
{
    if (height > 1.0)
        m_messagesHeightWhenVisible = height;
    const QList<int> sizes = m_documentMessagesSplitView->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), m_window->height());
    m_documentMessagesSplitView->setSizes({std::max(total - int(height), 0), int(height)});
}

void QVDocumentWindowController::setMessagesAreVisible(bool visible)
{
    const QList<int> sizes = m_documentMessagesSplitView->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), m_window->height());
    if (!visible) {
        // As with the tree, a height is remembered only while the messages show; otherwise the
        // bare strip's height would replace it.
        if (messagesAreVisible())
            m_messagesHeightWhenVisible = sizes.value(1);
        // The strip stays so that its button can bring the messages back. With a total of 600 the
        // splitter is asked for {578, 22}, and 22 is not more than the strip's height, so the pane
        // reads as hidden.
        const int strip = HeaderHeight;
        m_documentMessagesSplitView->setSizes({std::max(total - strip, 0), strip});
        return;
    }
    double height =
        m_messagesHeightWhenVisible > 1.0 ? m_messagesHeightWhenVisible : QVPreferences::documentMessagesHeight();
    if (height <= 1.0)
        height = DefaultMessagesHeight;
    // Stored even when it came from the preference or the default, so the next showing starts from
    // the same height.
    m_messagesHeightWhenVisible = height;
    m_documentMessagesSplitView->setSizes({std::max(total - int(height), 0), int(height)});
}

QString QVDocumentWindowController::messagesHeader() const
{
    // An error record without a list under this key converts to an empty list and counts as 0, the
    // same as no record at all.
    const qsizetype count = m_errors.isNull() ? 0 : m_errors.userInfo.value(QVValidationErrorKeyErrors).toList().size();
    if (count == 0)
        return QStringLiteral(" No Messages");
    if (count == 1)
        return QStringLiteral(" 1 Message");
    return QStringLiteral(" %1 Messages").arg(count);
}

void QVDocumentWindowController::updateMessagesHeader()
{
    // The text is worked out from m_errors at this moment, so call this after the record has
    // changed.
    m_messagesHeader->setText(messagesHeader());
}

// --- Header ----------------------------------------------------------------------------------

QString QVDocumentWindowController::documentHeaderText() const
{
    // A document without a URL shows its display name; a file shows its plain path, and any other
    // URL is shown whole.
    if (m_documentURL.isNull())
        return m_displayName;
    return m_documentURL.isFileURL() ? m_documentURL.path() : m_documentURL.absoluteString();
}

void QVDocumentWindowController::updateDocumentHeader()
{
    const QString text = documentHeaderText();
    m_documentHeaderDocumentPath->setText(text);
    m_documentHeaderDocumentPath->setToolTip(text);
    // The title takes only the last component, while the header and its tooltip carry the full
    // text: /tmp/a.xml gives the title a.xml.
    const QString title = m_documentURL.isNull() ? m_displayName : m_documentURL.lastPathComponent();
    // Qt replaces [*] with the modified mark when the window is flagged as modified, and shows
    // nothing there otherwise; without the placeholder the mark could not appear.
    m_window->setWindowTitle(title + QStringLiteral("[*]"));
}

QWidget* QVDocumentWindowController::documentHeader() const
{
    return m_documentHeader;
}
