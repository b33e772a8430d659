#include "app/Editor/QVTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using platform::Range;

namespace {

// The document's characters, without its final paragraph separator.
QString viewText(const QVTextView& view)
{
    QString text;
    for (int i = 0; i + 1 < view.document()->characterCount(); ++i)
        text += view.document()->characterAt(i);
    return text;
}

QString folded(QString model)
{
    model.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    model.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    model.replace(QLatin1Char('\n'), QChar(0x2029));
    return model;
}

// A key press that types `text` (QTest simulates only ASCII keys by character).
void typeCharacters(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Ends the event's undo group, as returning to the event loop does.
void endEvent()
{
    QCoreApplication::processEvents();
}

struct Editor {
    explicit Editor(const QString& text) : view(nullptr, text) { view.resize(400, 300); }
    void expectText(const QString& model) const
    {
        ASSERT_EQ(view.string(), model);
        ASSERT_EQ(viewText(view), folded(model));
    }
    void undo()
    {
        QTest::keySequence(&view, QKeySequence::Undo);
        endEvent();
    }
    void redo()
    {
        QTest::keySequence(&view, QKeySequence::Redo);
        endEvent();
    }
    QVTextView view;
};

}  // namespace

TEST(QVTextViewEditing, TypingAndItsUndo)
{
    Editor e(QStringLiteral("<a>\r\n</a>"));
    e.view.setSelectedRange(Range{5, 0});  // start of the second line
    QTest::keyClicks(&e.view, QStringLiteral("x"));
    typeCharacters(&e.view, QStringLiteral("\U0001F600"));
    endEvent();
    e.expectText(QStringLiteral("<a>\r\nx\U0001F600</a>"));
    EXPECT_EQ(e.view.selectedRange(), (Range{8, 0}));
    e.undo();
    e.expectText(QStringLiteral("<a>\r\n</a>"));
    EXPECT_EQ(e.view.selectedRange(), (Range{5, 0}));
    e.redo();
    e.expectText(QStringLiteral("<a>\r\nx\U0001F600</a>"));
}

TEST(QVTextViewEditing, BackspaceAtACRLFAndItsUndo)
{
    Editor e(QStringLiteral("one\r\ntwo"));
    e.view.setSelectedRange(Range{5, 0});
    QTest::keyClick(&e.view, Qt::Key_Backspace);
    endEvent();
    e.expectText(QStringLiteral("onetwo"));  // the pair goes as one line end
    EXPECT_EQ(e.view.selectedRange(), (Range{3, 0}));
    e.undo();
    e.expectText(QStringLiteral("one\r\ntwo"));  // and comes back as it was
    EXPECT_EQ(e.view.selectedRange(), (Range{5, 0}));

    // Delete before the pair, and Backspace over a surrogate pair.
    e.view.setSelectedRange(Range{3, 0});
    QTest::keyClick(&e.view, Qt::Key_Delete);
    endEvent();
    e.expectText(QStringLiteral("onetwo"));
    e.undo();
    Editor astral(QStringLiteral("a\U0001F600"));
    astral.view.setSelectedRange(Range{3, 0});
    QTest::keyClick(&astral.view, Qt::Key_Backspace);
    astral.expectText(QStringLiteral("a"));
}

TEST(QVTextViewEditing, PasteKeepsItsLineEndsAndUndoes)
{
    Editor e(QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("p\r\nq\rr\n"));
    e.view.setSelectedRange(Range{1, 0});
    QTest::keySequence(&e.view, QKeySequence::Paste);
    endEvent();
    e.expectText(QStringLiteral("ap\r\nq\rr\nb"));
    EXPECT_EQ(e.view.selectedRange(), (Range{8, 0}));
    e.undo();
    e.expectText(QStringLiteral("ab"));
    EXPECT_EQ(e.view.selectedRange(), (Range{1, 0}));
}

TEST(QVTextViewEditing, OtherEditingKeys)
{
    Editor e(QStringLiteral("first word\r\nnext"));
    e.view.setSelectedRange(Range{10, 0});
    QTest::keyClick(&e.view, Qt::Key_Return);  // a new line is an LF
    endEvent();
    e.expectText(QStringLiteral("first word\n\r\nnext"));
    QTest::keySequence(&e.view, QKeySequence::DeleteStartOfWord);
    endEvent();
    e.expectText(QStringLiteral("first word\r\nnext"));
    e.view.setSelectedRange(Range{6, 4});  // "word" replaced by typing
    QTest::keyClicks(&e.view, QStringLiteral("w"));
    endEvent();
    e.expectText(QStringLiteral("first w\r\nnext"));
    e.view.setSelectedRange(Range{0, 6});
    QTest::keySequence(&e.view, QKeySequence::Cut);
    endEvent();
    e.expectText(QStringLiteral("w\r\nnext"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first "));
    e.undo();
    e.expectText(QStringLiteral("first w\r\nnext"));
}

TEST(QVTextViewEditing, InputMethodCommit)
{
    Editor e(QStringLiteral("a\r\nb"));
    e.view.setSelectedRange(Range{3, 0});
    QInputMethodEvent composing(QStringLiteral("e"), {});
    QApplication::sendEvent(&e.view, &composing);
    e.expectText(QStringLiteral("a\r\nb"));  // the preedit is never text
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(&e.view, &commit);
    endEvent();
    e.expectText(QStringLiteral("a\r\n\u00e9b"));
    e.undo();
    e.expectText(QStringLiteral("a\r\nb"));
}

// Qt's own cut (as its context menu runs it) changes the document directly: the change is
// caught, applied to the model exactly and undoable.
TEST(QVTextViewEditing, ChangesMadeByQtItselfAreCaught)
{
    Editor e(QStringLiteral("x\r\ny\r\nz"));
    e.view.setSelectedRange(Range{1, 3});  // CR LF y
    e.view.QPlainTextEdit::cut();
    endEvent();
    e.expectText(QStringLiteral("x\r\nz"));
    EXPECT_EQ(e.view.changePoint().capturedViewChanges(), 1u);
    e.undo();
    e.expectText(QStringLiteral("x\r\ny\r\nz"));
    // The view's own setter keeps the text as given.
    e.view.setPlainText(QStringLiteral("a\r\nb\r"));
    e.expectText(QStringLiteral("a\r\nb\r"));
}

TEST(QVTextViewEditing, ReadOnlyViewsRefuseChanges)
{
    Editor e(QStringLiteral("fixed\r\n"));
    e.view.setReadOnly(true);
    e.view.setSelectedRange(Range{0, 0});
    QTest::keyClicks(&e.view, QStringLiteral("x"));
    QTest::keyClick(&e.view, Qt::Key_Delete);
    EXPECT_FALSE(e.view.changeTextInRangeReplacementString(Range{0, 1}, QStringLiteral("F")));
    e.expectText(QStringLiteral("fixed\r\n"));
    EXPECT_FALSE(e.view.textViewUndoManager()->canUndo());
}
