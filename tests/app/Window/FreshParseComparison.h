// The oracle of incremental edits as one call: the first difference between a window's live
// node tree (with the node every character is tagged with) and a fresh parse of its current
// text, or an empty text when they agree. Commands that edit through the view check with it
// that the edit engine left the tree as a full markup would have.
#pragma once

#include "EditTreeDump.h"

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentEditHook.h"
#include "app/Window/QVDocumentWindowController.h"

#include <utility>

namespace EditTest {

inline QString firstDumpDifference(const QStringList& live, const QStringList& fresh)
{
    for (qsizetype i = 0; i < std::max(live.size(), fresh.size()); ++i) {
        const QString a = i < live.size() ? live[i] : QStringLiteral("(none)");
        const QString b = i < fresh.size() ? fresh[i] : QStringLiteral("(none)");
        if (a != b)
            return QStringLiteral("line %1\n  live:  %2\n  fresh: %3").arg(i).arg(a, b);
    }
    return QString();
}

// The node every character of the window's text is tagged with, as its line in the live tree's
// dump (the lazy copy first tags what is left untagged, as scrolling through the text would).
inline QStringList liveTagLines(QVDocumentWindowController& controller)
{
    controller.editHook()->markupRestoreSelection(false, false);
    const TreeDump tree(*controller.XML()->document());
    const platform::TextStorage& storage = controller.textView()->textStorage();
    QStringList lines;
    for (quint64 i = 0; i < storage.length(); ++i) {
        const auto value =
            storage.attributeAtIndex(QVXMLNodeAttributeName, i).value<std::shared_ptr<QVXMLStringAttribute>>();
        lines << QString::number(tree.indexOf(value ? value->node().get() : nullptr));
    }
    return lines;
}

// A fresh parse of `text`: its tree's dump and the node of every character as its line there.
inline std::pair<QStringList, QStringList> freshTreeAndTagLines(const QString& text)
{
    QVXML fresh;
    fresh.markupURLSupplementalDTDVersionVersionCheck(text, platform::URL(), nullptr, 0, nullptr);
    const TreeDump tree(*fresh.document());
    QStringList lines;
    for (quint64 i = 0; i < fresh.attributedString()->length(); ++i)
        lines << QString::number(tree.indexOf(fresh.attributedString()->nodeAtIndex(i).get()));
    return {tree.lines, lines};
}

inline QString treeDifferenceFromFreshParse(QVDocumentWindowController& controller)
{
    platform::TextStorage& storage = controller.textView()->textStorage();
    const QString text = storage.string().toString();
    QVXML fresh;
    fresh.markupURLSupplementalDTDVersionVersionCheck(text, controller.documentURL(), nullptr, 0, nullptr);
    const auto live = controller.XML();
    if (!fresh.document() && (!live || !live->document()))
        return QString();
    if (!live || !live->document() || !fresh.document())
        return QStringLiteral("no tree");
    const TreeDump a(*live->document()), b(*fresh.document());
    if (QString difference = firstDumpDifference(a.lines, b.lines); !difference.isEmpty())
        return difference;
    // The lazy copy first tags what is left untagged, as scrolling through the text would.
    controller.editHook()->markupRestoreSelection(false, false);
    const auto marked = fresh.attributedString();
    for (quint64 i = 0; i < storage.length(); ++i) {
        const auto value =
            storage.attributeAtIndex(QVXMLNodeAttributeName, i).value<std::shared_ptr<QVXMLStringAttribute>>();
        const int liveIndex = a.indexOf(value ? value->node().get() : nullptr);
        const int freshIndex = b.indexOf(marked->nodeAtIndex(i).get());
        if (liveIndex != freshIndex)
            return QStringLiteral("tag at %1: live node %2, fresh node %3").arg(i).arg(liveIndex).arg(freshIndex);
    }
    return QString();
}

}  // namespace EditTest
