// Table tests of the view's commands in a real document window, whose edit hook keeps the
// node tree current as the commands edit. A case is a text with its selection marked, a
// command, the text and selection expected after it and the beeps it makes. After the
// command the live tree must equal a fresh parse of the text, and one undo must bring back
// the text and the selection as they were.
//
// Marks: "|" is the caret, "«" and "»" enclose a selected range (several for a multiple
// selection, the caret's first). The texts under test hold neither character.
#pragma once

#include "../Window/FreshParseComparison.h"
#include "../Window/WindowTestSupport.h"

#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVBeep.h"

#include <functional>

namespace SelectionTest {

using platform::Range;

// The text without marks and the marked ranges in its units.
inline QString unmarked(QString text, std::vector<Range>* ranges)
{
    ranges->clear();
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u'|') {
            text.remove(i, 1);
            ranges->push_back(Range{quint64(i), 0});
        } else if (c == u'\u00AB') {
            text.remove(i, 1);
            const qsizetype end = text.indexOf(u'\u00BB', i);
            text.remove(end, 1);
            ranges->push_back(Range{quint64(i), quint64(end - i)});
        } else {
            ++i;
        }
    }
    return text;
}

inline QString marked(const QString& text, std::vector<Range> ranges)
{
    QString result = text;
    std::sort(ranges.begin(), ranges.end(), [](Range a, Range b) { return a.location > b.location; });
    for (const Range& range : ranges) {
        if (range.length == 0) {
            result.insert(qsizetype(range.location), u'|');
        } else {
            result.insert(qsizetype(range.end()), u'\u00BB');
            result.insert(qsizetype(range.location), u'\u00AB');
        }
    }
    return result;
}

inline QString markedView(const QVTextView& view)
{
    return marked(view.string(), view.selectedRanges());
}

struct Case {
    const char* name;
    QString before;
    std::function<void(QVTextView&)> command;
    QString after;  // the text and selection after the command
    quint64 beeps = 0;
};

class CommandTableTest : public WindowTest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        QVBeep::setRinger([] {});
    }
    void TearDown() override
    {
        QVBeep::setRinger(nullptr);
        WindowFixture::TearDown();
    }

    QVDocumentWindowController& windowWith(const QString& markedText)
    {
        std::vector<Range> ranges;
        // With the markup thread, as the editor runs: only then does the edit engine take
        // each change.
        QVDocumentWindowController& controller = openWindow(unmarked(markedText, &ranges), true);
        controller.markupDocumentSynchronously();
        if (!ranges.empty())
            controller.textView()->setSelectedRanges(ranges);
        return controller;
    }

    // A markup the edit engine left for later is done now, as the window's timer would.
    static void catchUpMarkup(QVDocumentWindowController& controller)
    {
        if (controller.markupExchange()->fullMarkupRequired())
            controller.markupDocumentSynchronously();
    }

    void run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVDocumentWindowController& controller = windowWith(c.before);
            QVTextView& view = *controller.textView();
            const QString textBefore = view.string();
            const std::vector<Range> selectionBefore = view.selectedRanges();
            QVBeep::resetCount();
            c.command(view);
            catchUpMarkup(controller);
            EXPECT_EQ(markedView(view), c.after);
            EXPECT_EQ(QVBeep::count(), c.beeps);
            EXPECT_EQ(EditTest::treeDifferenceFromFreshParse(controller), QString());
            if (view.string() == textBefore)
                continue;
            view.breakUndoCoalescing();
            view.textViewUndoManager()->undo();
            catchUpMarkup(controller);
            EXPECT_EQ(markedView(view), marked(textBefore, selectionBefore)) << "after one undo";
            EXPECT_EQ(EditTest::treeDifferenceFromFreshParse(controller), QString()) << "after undo";
        }
    }
};

}  // namespace SelectionTest
