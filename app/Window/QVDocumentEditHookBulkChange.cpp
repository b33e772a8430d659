// QVDocumentEditHook: changes that go past the edit engine. A bulk change (a format, Indent
// All, Replace All, the undo of any of them, any edit over the engine's fragment limit) is
// left to one full markup. Until its result comes, the installed tree and the mirror's result
// text describe the text before the change: the mirror must know what was replaced, or the
// colours of the old result would be compared with characters they were never made for, found
// different, and a new full markup asked for on every repaint, so that none ever finished.
#include "app/Window/QVDocumentEditHook.h"

#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Markup/QVXMLNodeTextAttributes.h"
#include "QVXML/Model/QVXMLDTD.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Edit/QVEdit.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVDocumentWindowController.h"
#include "platform/text/TextStorage.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

void QVDocumentEditHook::noteChangeBehindTree(platform::Range replaced, quint64 newLength)
{
    m_mirror.replaceCharacters(replaced, newLength);
    // The cache's records follow the tree's edit log, which knows nothing of this change.
    invalidateMarkedupRangesCache();
    m_treeBehindText = true;
    // The new text's full markup runs on the thread beside the loading of a large new text into
    // the view: the loading is paced until the markup's result is installed. Not so for the
    // window's first text (no tree yet): the view would still be loading when the colours come,
    // and the first edit would have to load all the rest at once.
    QVTextView* view = textView();
    if (view && m_controller.m_xml)
        view->changePoint().setSlicePacing([alive = QPointer<QObject>(&m_context), this] {
            return alive && m_treeBehindText;
        });
}

void QVDocumentEditHook::noteEditBehindTree(const platform::TextStorage& storage)
{
    const platform::Range edited = storage.editedRange();
    const qint64 oldLength = qint64(edited.length) - storage.changeInLength();
    noteChangeBehindTree(platform::Range{edited.location, quint64(std::max<qint64>(0, oldLength))}, edited.length);
}

// --- The tree kept behind the last bulk change ----------------------------------------------------
//
// Formatting and its undo replace the whole text; without this each undo or redo would cost a
// full markup of a text whose tree the window had a moment ago. One tree is kept: the one that
// described the text before the last bulk change. It is a markup result made for exactly that
// text with no edit since (the mirror holds no change), so installing it again for the same
// characters gives what a fresh markup would. Whether the characters are the same is decided by
// comparing them all, once the edit is done: cheap beside a markup, and true whatever path led
// there (an undo, a redo, a Replace All that undoes another).
//
// A tree not installed answers no node (its tags are retired): the tags of a kept tree left in
// the text are taken off before it is installed again, so that none can name a node at a place
// it was never made for.

namespace {

// A kept tree costs about as much memory as a fresh markup of its text; it is not kept when the
// machine could not hold another (a guess per code unit, from the markup's measured peak).
constexpr quint64 KeptTreeBytesPerUnit = 16;

bool memoryAllowsKeeping(quint64 length)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return true;
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const quint64 availableKB = line.mid(13).trimmed().split(' ').value(0).toULongLong();
        return availableKB / 2 >= length * KeptTreeBytesPerUnit / 1024;
    }
    return true;
}

}  // namespace

void QVDocumentEditHook::release(std::shared_ptr<QVXML>& xml)
{
    // A whole document's tree: freed off the main thread (the window may hold it too).
    if (xml)
        QVDocumentCloser::closeMarkup(std::exchange(xml, nullptr));
}

bool QVDocumentEditHook::currentTreeDescribesText(quint64 length) const
{
    const std::shared_ptr<QVXML>& xml = m_controller.m_xml;
    const QVMarkupExchange* markup = m_controller.markupExchange();
    return xml && xml->attributedString() && xml->document() && markup && !markup->fullMarkupRequired()
        && !m_treeBehindText && m_mirror.text() == xml->attributedString().get() && m_mirror.changeCount() == 0
        && xml->attributedString()->length() == length;
}

void QVDocumentEditHook::noteCharacterEditForKeptTree(const platform::TextStorage& storage, bool mayReinstate)
{
    // An edit overtakes a reinstatement still to come: its text is no longer the one compared.
    release(m_reinstating);
    const platform::Range edited = storage.editedRange();
    if (edited.length <= QVEdit::MaxFragmentLength) {
        release(m_keptTree);
        return;
    }
    const quint64 lengthBefore = quint64(qint64(storage.length()) - storage.changeInLength());
    std::shared_ptr<QVXML> candidate = std::exchange(m_keptTree, nullptr);
    if (currentTreeDescribesText(lengthBefore) && memoryAllowsKeeping(lengthBefore))
        m_keptTree = m_controller.m_xml;
    if (candidate && mayReinstate && candidate->attributedString()->length() == storage.length())
        m_reinstating = std::move(candidate);
    else
        release(candidate);
}

void QVDocumentEditHook::scheduleReinstatement()
{
    // After the edit, outside the storage's processing: installing lays out and selects.
    QMetaObject::invokeMethod(&m_context, [this] { reinstateKeptTree(); }, Qt::QueuedConnection);
}

void QVDocumentEditHook::reinstateKeptTree()
{
    std::shared_ptr<QVXML> xml = std::exchange(m_reinstating, nullptr);
    QVMarkupExchange* markup = m_controller.markupExchange();
    QVTextView* view = m_controller.textView();
    if (!xml || !markup || !view)
        return;
    platform::TextStorage& storage = view->textStorage();
    const bool sameText = storage.string() == QStringView(xml->attributedString()->string());
    if (!sameText || !markup->automaticMarkupEnabled() || !markup->fullMarkupEnabled() || m_controller.hasMarkedText()
        || m_controller.isCompleting()) {
        release(xml);
        markup->markupDocumentAtOnce();
        return;
    }
    // Work in flight for the text before is stale from here; the tree stands for the text now.
    markup->safelyCancelDocumentMarkupTimer();
    markup->raiseDocumentVersion();
    xml->setVersion(markup->documentVersion());
    ++m_controller.m_textChange;
    storage.removeAttribute(QVXMLNodeAttributeName, platform::Range{0, storage.length()});
    --m_controller.m_textChange;
    QVXMLStringAttributeLink link = xml->document()->attributeLink();
    link.setReferencedObjectIsLive(true);
    if (const auto DTD = xml->document()->DTD()) {
        QVXMLStringAttributeLink DTDLink = DTD->attributeLink();
        DTDLink.setReferencedObjectIsLive(true);
    }
    m_controller.installMarkupResult(xml);
    markup->noteMarkupResultReinstated();
    // As after an edit the engine handled: the grammar's answer for this text comes again.
    markup->scheduleDocumentValidationOrSchemaDerivation();
}
