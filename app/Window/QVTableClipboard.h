// Copying the selected rows of any table or outline of the application (the document window's
// outline, messages and XPath results, the preferences' tables): the rows as an HTML table,
// as tab-separated text (a tab after each cell, rows on their own lines) and as plain text
// (one cell a line, an empty line after each row). When a cell holds rich text (a
// platform::AttributedString as its display value) the rows' rich text is offered as RTF in
// place of the HTML.
//
// Also the string and list operations this needs: HTML escaping and a one-line description
// of a list.
//
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QMimeData;

class QVTableClipboard {
public:
    // What copySelectedRows puts on the clipboard; `titlePrefix` puts "<column title>: \t"
    // before each cell of the plain text when the table has two or more columns.
    static QMimeData* mimeDataForSelectedRows(const QAbstractItemView& view, bool titlePrefix);
    static void copySelectedRows(const QAbstractItemView& view, bool titlePrefix);
    // Makes the copy key of `view` (while it has the focus) copy its selected rows with the
    // title prefix, as the window's Copy does for its tables.
    static void installCopyKey(QAbstractItemView* view);

    // "&" "<" ">" "'" and "\"" as entity references ("&" first).
    static QString escapeHTMLEntities(const QString& string);
    // "(" the items separated by ", " ")" on one line.
    static QString arrayDescription(const QStringList& items);
};
