// QVDocumentEditHook: changes that go past the edit engine. A bulk change (a format, Indent
// All, Replace All, the undo of any of them, any edit over the engine's fragment limit) is
// left to one full markup. Until its result comes, the installed tree and the mirror's result
// text describe the text before the change: the mirror must know what was replaced, or the
// colours of the old result would be compared with characters they were never made for, found
// different, and a new full markup asked for on every repaint, so that none ever finished.
#include "app/Window/QVDocumentEditHook.h"

#include "platform/text/TextStorage.h"

#include <algorithm>

void QVDocumentEditHook::noteChangeBehindTree(platform::Range replaced, quint64 newLength)
{
    m_mirror.replaceCharacters(replaced, newLength);
    // The cache's records follow the tree's edit log, which knows nothing of this change.
    invalidateMarkedupRangesCache();
    m_treeBehindText = true;
}

void QVDocumentEditHook::noteEditBehindTree(const platform::TextStorage& storage)
{
    const platform::Range edited = storage.editedRange();
    const qint64 oldLength = qint64(edited.length) - storage.changeInLength();
    noteChangeBehindTree(platform::Range{edited.location, quint64(std::max<qint64>(0, oldLength))}, edited.length);
}
