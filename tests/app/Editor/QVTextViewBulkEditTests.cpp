// Bulk changes of the text view: one change and one undo step whose undo and redo give back
// every character, with the view's document folded and in step, for small texts and for
// texts the view shows lazily.
#include "LiveMarkupTestSupport.h"

#include "../../platform/text/TextTestSupport.h"

using platform::Range;

namespace {

class BulkEditTest : public QuorvelTest::EditorFixture {
protected:
    static void expectViewInStep(QVTextView& view)
    {
        view.finishLoadingText();
        ASSERT_EQ(TextTestSupport::documentText(*view.document()), TextTestSupport::folded(view.string()));
    }
};

}  // namespace

TEST_F(BulkEditTest, OneUndoStepGivesBackEveryCharacter)
{
    // Line ends of every kind, and a text past the view's lazy threshold.
    const QString lines = QStringLiteral("<a>\r\n<b>x</b>\n<c/>\r<!-- d\r\n-->\r\n");
    for (const QString& text : {lines, lines.repeated(20000)}) {
        SCOPED_TRACE(text.size());
        QVTextView view(nullptr, text);
        view.setSelectedRanges({Range{3, 2}, Range{9, 0}});
        // An indentation before every "<", every CR LF made an LF.
        std::vector<Range> ranges;
        QStringList strings;
        QString expected;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'<') {
                ranges.push_back(Range{quint64(i), 0});
                strings.append(QStringLiteral("\t "));
                expected += QStringLiteral("\t ");
            } else if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ranges.push_back(Range{quint64(i), 2});
                strings.append(QStringLiteral("\n"));
                expected += u'\n';
                ++i;
                continue;
            }
            expected += text[i];
        }
        ASSERT_TRUE(view.changeTextInRangesInBulk(ranges, strings));
        EXPECT_EQ(view.string(), expected);
        ASSERT_NO_FATAL_FAILURE(expectViewInStep(view));
        QVTextViewUndoManager* undo = view.textViewUndoManager();
        EXPECT_EQ(undo->undoGroupCount(), 1u);

        undo->undo();
        EXPECT_EQ(view.string(), text);
        EXPECT_EQ(view.selectedRanges(), (std::vector<Range>{Range{3, 2}, Range{9, 0}}));
        ASSERT_NO_FATAL_FAILURE(expectViewInStep(view));
        EXPECT_FALSE(undo->canUndo());
        undo->redo();
        EXPECT_EQ(view.string(), expected);
        ASSERT_NO_FATAL_FAILURE(expectViewInStep(view));
    }
}

TEST_F(BulkEditTest, RefusedChangesLeaveTextAndUndoAlone)
{
    const QString text = QStringLiteral("abc\r\ndef");
    QVTextView view(nullptr, text);
    // Out of order, then overlapping, then a read-only view.
    EXPECT_FALSE(view.changeTextInRangesInBulk({Range{4, 1}, Range{0, 1}}, {QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_FALSE(view.changeTextInRangesInBulk({Range{0, 3}, Range{2, 1}}, {QStringLiteral("x"), QStringLiteral("y")}));
    view.setReadOnly(true);
    EXPECT_FALSE(view.changeTextInRangesInBulk({Range{0, 1}}, {QStringLiteral("x")}));
    EXPECT_EQ(view.string(), text);
    EXPECT_FALSE(view.textViewUndoManager()->canUndo());
}
