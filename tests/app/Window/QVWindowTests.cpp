// A window's own edit keys: taken only when switched on and the focused text widget left the
// key unhandled.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/Window/QVWindow.h"

namespace {

// A text widget that handles no keys itself (as a view whose keys a menu used to take).
class DeafText : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

}  // namespace

TEST(QVWindow, EditShortcutsWhenSwitchedOn)
{
    QVWindow window;
    auto* text = new DeafText(QStringLiteral("abc"), &window);
    window.show();
    QApplication::setActiveWindow(&window);
    text->setFocus();
    QCoreApplication::processEvents();

    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(text->textCursor().hasSelection());  // off: nothing

    window.setProvideEditShortcuts(true);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("abc"));
    QTest::keyClick(text, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("abc"));
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text->toPlainText(), QString());
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("abc"));
    QTest::keyClick(text, Qt::Key_Q, Qt::ControlModifier);  // no edit key
    EXPECT_EQ(text->toPlainText(), QStringLiteral("abc"));
}
