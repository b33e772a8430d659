// QVDocumentWindowController: what a keystroke changes beside the text, done without laying
// the window out again. The cursor-location pop-up sizes itself to its widest item, and Qt
// measures every item and lays out the whole window on each change of an item's text, so a
// text that leaves the widest item's width as it was is set without telling the box's model.
#include "app/Window/QVDocumentWindowController.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QSignalBlocker>

#include <algorithm>

void QVDocumentWindowController::setCursorLocationItemText(int index, const QString& text)
{
    QComboBox* box = m_cursorLocation;
    if (!box || index < 0 || index >= box->count())
        return;
    const QString old = box->itemText(index);
    if (old == text)
        return;
    const QFontMetrics metrics = box->fontMetrics();
    int others = 0;
    for (int i = 0; i < box->count(); ++i)
        if (i != index)
            others = std::max(others, metrics.horizontalAdvance(box->itemText(i)));
    if (std::max(others, metrics.horizontalAdvance(old)) != std::max(others, metrics.horizontalAdvance(text))) {
        box->setItemText(index, text);
        return;
    }
    // The box draws its current item from the model when it paints: a repaint shows the text.
    {
        const QSignalBlocker silent(box->model());
        box->setItemText(index, text);
    }
    if (index == box->currentIndex())
        box->update();
}
