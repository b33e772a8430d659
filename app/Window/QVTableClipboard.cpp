/*
 * Collects the selected rows of a view in a single pass that builds the HTML, tab-separated, plain
 * and rich texts side by side, then packs them into one QMimeData. Rows are first sorted into
 * their displayed order, and columns follow the header. Copying starts either from a direct call
 * to copySelectedRows or from an event filter that installCopyKey puts on the view; both end in
 * mimeDataForSelectedRows.
 */
#include "app/Window/QVTableClipboard.h"

#include "app/Editor/QVRTFWriter.h"
#include "platform/AttributedString.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

QString QVTableClipboard::escapeHTMLEntities(const QString& string)
{
    QString escaped = string;
    // Run after the others, this step would turn the "&lt;" they produce into "&amp;lt;".
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    escaped.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return escaped;
}

QString QVTableClipboard::arrayDescription(const QStringList& items)
{
    return QLatin1Char('(') + items.join(QLatin1String(", ")) + QLatin1Char(')');
}

namespace {

// The columns in the order shown (a moved column is copied where it is shown).
std::vector<int> tableColumnsInOrder(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    std::vector<int> columns;
    const QHeaderView* header = nullptr;
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        header = tree->header();
    else if (const auto* table = qobject_cast<const QTableView*>(&view))
        header = table->horizontalHeader();
    // Counted under the view's root index, since a model may have different columns below
    // different parents.
    const int count = model->columnCount(view.rootIndex());
    for (int visual = 0; visual < count; ++visual) {
        // With three columns and the last one dragged to the front, the visual positions 0, 1, 2
        // give the logical columns 2, 0, 1. Hidden sections and positions unknown to the header
        // (-1) are left out.
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical >= 0 && !(header && header->isSectionHidden(logical)))
            columns.push_back(logical);
    }
    return columns;
}

// Takes the copy key before the view's own handling (which copies one cell's text).
class TableCopyKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // The copy key arrives twice. Accepting the ShortcutOverride claims it from the window's
    // shortcuts, so that Qt then delivers it as a KeyPress; only that second event copies and is
    // kept from the view.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool shortcut = event->type() == QEvent::ShortcutOverride;
        if (!shortcut && event->type() != QEvent::KeyPress)
            return false;
        // Both event types let through above are carried by a QKeyEvent, which makes this cast
        // valid.
        if (static_cast<QKeyEvent*>(event) != QKeySequence::Copy)
            return false;
        event->accept();
        if (!shortcut)
            QVTableClipboard::copySelectedRows(*static_cast<QAbstractItemView*>(watched), true);
        return !shortcut;
    }
};

// Counts the ancestors between a row and the view's root: 0 for a top-level row, 2 for a
// grandchild of one.
int tableRowDepth(const QModelIndex& index, const QModelIndex& root)
{
    int depth = 0;
    for (QModelIndex parent = index.parent(); parent.isValid() && parent != root; parent = parent.parent())
        ++depth;
    return depth;
}

}  // namespace

QMimeData* QVTableClipboard::mimeDataForSelectedRows(const QAbstractItemView& view, bool titlePrefix)
{
    QString html = QStringLiteral("<html><body><table>\n");
    QString tab;
    QString plain;
    platform::AttributedString rich;
    const QAbstractItemModel* model = view.model();
    const bool outline = qobject_cast<const QTreeView*>(&view) != nullptr;
    // Only rows selected in full are returned, in no useful order, hence the sort below. A view
    // without a selection model gives no rows, and the result then holds just the empty table and
    // empty texts.
    QModelIndexList rows = view.selectionModel() ? view.selectionModel()->selectedRows() : QModelIndexList();
    // The rows' order: by index in a table, as shown in an outline (its rows of all levels).
    std::sort(rows.begin(), rows.end(), [&view, outline](const QModelIndex& a, const QModelIndex& b) {
        // row() counts among siblings only, so in an outline two rows with different parents can
        // share a number; their vertical positions tell them apart.
        return outline ? view.visualRect(a).top() < view.visualRect(b).top() : a.row() < b.row();
    });
    const std::vector<int> columns = model ? tableColumnsInOrder(view) : std::vector<int>();
    for (const QModelIndex& row : rows) {
        html += QLatin1String("<tr>");
        for (const int column : columns) {
            const QModelIndex cell = row.siblingAtColumn(column);
            const QVariant value = model->data(cell, Qt::DisplayRole);
            const bool isRich = value.metaType() == QMetaType::fromType<platform::AttributedString>();
            QString text;
            if (isRich)
                text = value.value<platform::AttributedString>().string();
            else if (value.isValid())
                text = value.toString();
            // The prefix goes into the plain text alone; the tab-separated and HTML forms hold the
            // bare cell text.
            QString prefix;
            if (titlePrefix && columns.size() >= 2)
                prefix = QStringLiteral("%1: \t").arg(model->headerData(column, Qt::Horizontal).toString());
            tab += text + QLatin1Char('\t');
            plain += prefix + text + QLatin1Char('\n');
            html += QLatin1String("<td>") + escapeHTMLEntities(text) + QLatin1String("</td>");
            if (isRich) {
                // Three spaces per level stand in for the outline's indentation, so a row at depth
                // 2 gets six before each rich cell. Cells without rich text add nothing to this
                // form.
                if (outline)
                    rich.append(platform::AttributedString(QString(3 * tableRowDepth(row, view.rootIndex()), u' ')));
                rich.append(value.value<platform::AttributedString>());
                rich.append(platform::AttributedString(QStringLiteral("\n")));
            }
        }
        tab += QLatin1Char('\n');
        plain += QLatin1String("\n\n");
        html += QLatin1String("</tr>\n");
    }
    // Drops only the final line break: rows (a, b) and (c, d) end as "a\tb\t\nc\td\t", each cell
    // keeping its tab.
    if (!tab.isEmpty())
        tab.chop(1);
    html += QLatin1String("</table></body></html>");

    // Has no parent, so the caller owns it; copySelectedRows passes it to the clipboard, which
    // takes ownership.
    auto* data = new QMimeData;
    // Each rich cell adds at least a line break, so a single one, even with empty text, is enough
    // to choose RTF over HTML. The same bytes go under two type names because receivers differ in
    // which they look for.
    if (!rich.isEmpty()) {
        const QByteArray rtf = QVRTFWriter::RTFFromAttributedString(rich, platform::Font{view.font().family(),
                                                                                         view.font().pointSizeF()});
        data->setData(QStringLiteral("text/rtf"), rtf);
        data->setData(QStringLiteral("application/rtf"), rtf);
    } else {
        data->setHtml(html);
    }
    data->setData(QStringLiteral("text/tab-separated-values"), tab.toUtf8());
    data->setText(plain);
    return data;
}

void QVTableClipboard::installCopyKey(QAbstractItemView* view)
{
    // The view is the filter's parent, so the filter is deleted with it.
    view->installEventFilter(new TableCopyKeyFilter(view));
}

void QVTableClipboard::copySelectedRows(const QAbstractItemView& view, bool titlePrefix)
{
    QGuiApplication::clipboard()->setMimeData(mimeDataForSelectedRows(view, titlePrefix), QClipboard::Clipboard);
}
