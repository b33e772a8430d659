// QVTextView: what the view's own layout answers without reading the text before a place.
#include "app/Editor/QVTextView.h"

#include <QTextBlock>

quint64 QVTextView::lineNumberFromBlocksForLocationColumn(quint64 location, quint64* column)
{
    if (location == platform::NotFound)
        return lineNumberForLocationColumn(location, column);
    // Every line end starts a block of the view (a CR LF pair is one), so a line is a block.
    // A location inside a pair maps to the pair's separator: the line the pair ends.
    const quint64 length = m_textStorage->length();
    location = std::min(location, length);
    const platform::PositionMap& map = m_textStorage->positionMap();
    const quint64 view = map.viewPositionForModelPosition(location);
    if (!isTextLoaded() && view >= m_changePoint->heldViewLength())
        return lineNumberForLocationColumn(location, column);
    const QTextBlock block = document()->findBlock(int(view));
    if (!block.isValid())
        return lineNumberForLocationColumn(location, column);
    if (column)
        *column = location - map.modelPositionForViewPosition(quint64(block.position())) + 1;
    return quint64(block.blockNumber()) + 1;
}
