// The completion pop-up on its own: filtering, the placeholder, the keys, Alt alternatives,
// filter undo, and its size and place with and without a window to bound it.
#include "../AppPreferencesTestSupport.h"

#include "QVXML/Completion/QVXMLCompletion.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Completion/QVCompletionsTableView.h"
#include "app/Completion/QVCompletionsWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

struct Recorder : QVCompletionsWindowControllerDelegate {
    QStringList events;
    void completionsWindowControllerSelectionDidChange(QVCompletionsWindowController&) override
    {
        events << QStringLiteral("selection");
    }
    void completionsWindowControllerSelectedCompletionAlternate(QVCompletionsWindowController&,
                                                                const std::shared_ptr<QVXMLCompletion>& c,
                                                                bool alternate) override
    {
        events << (c ? c->string() : QStringLiteral("(none)")) + (alternate ? QStringLiteral(" alt") : QString());
    }
    void completionsWindowControllerAppliedFilter(QVCompletionsWindowController&, const QString& filter) override
    {
        events << QStringLiteral("filter ") + filter;
    }
    std::optional<platform::AttributedString> documentationForCompletionsWindowController(
        QVCompletionsWindowController&) override
    {
        return std::nullopt;
    }
    void completionsWindowControllerCancelledSelection(QVCompletionsWindowController&) override
    {
        events << QStringLiteral("cancel");
    }
};

class CompletionsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = QuorvelTest::launchAppPreferences();
        QVXMLConstants::initializeConstants();
    }
    static QVXMLCompletionArray items(const QStringList& texts, const QStringList& alternatives = {})
    {
        QVXMLCompletionArray list;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            auto item = QVXMLCompletion::completionWithAttributedString(platform::AttributedString(texts[i]));
            if (i < alternatives.size())
                item->setAlternativeAttributedString(std::make_shared<platform::AttributedString>(alternatives[i]));
            list.push_back(item);
        }
        return list;
    }
    static QStringList shown(const QVCompletionsWindowController& window)
    {
        QStringList texts;
        for (const auto& item : window.tableView()->visibleCompletions())
            texts << item->string();
        return texts;
    }
    std::shared_ptr<QuorvelTest::TestAppPreferences> preferences;
};

// Case-insensitive matches anywhere; no match shows the grey placeholder with nothing
// selected (Return then commits nothing); Backspace brings the items back; Ctrl+V pastes into
// the filter and Ctrl+Z takes back every filter change since the pop-up opened.
TEST_F(CompletionsWindow, FilterPlaceholderPasteAndUndo)
{
    Recorder recorder;
    QVCompletionsWindowController window(items({QStringLiteral("<title>"), QStringLiteral("<subtitle>"), QStringLiteral("<para>")}), QString(), &recorder, QPoint(50, 50));
    QVCompletionsTableView* table = window.tableView();
    EXPECT_EQ(window.documentationView()->toPlainText(), QVCompletionsWindowController::NoDocumentationText);
    QTest::keyClicks(table, QStringLiteral("TIT"));
    EXPECT_EQ(shown(window), (QStringList{QStringLiteral("<title>"), QStringLiteral("<subtitle>")}));
    QTest::keyClick(table, Qt::Key_X);
    EXPECT_EQ(shown(window), QStringList{QStringLiteral("No completions found")});
    EXPECT_FALSE(table->selectedCompletion());
    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_EQ(table->filter(), QStringLiteral("TIT"));
    QApplication::clipboard()->setText(QStringLiteral("le>"));
    QTest::keySequence(table, QKeySequence::Paste);
    EXPECT_EQ(table->filter(), QStringLiteral("TITle>"));
    QTest::keySequence(table, QKeySequence::Undo);
    EXPECT_EQ(table->filter(), QString());
    EXPECT_EQ(shown(window).size(), 3);
    QTest::keySequence(table, QKeySequence::Redo);
    EXPECT_EQ(table->filter(), QStringLiteral("TITle>"));
    QTest::keyClick(table, Qt::Key_X);
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(recorder.events.last(), QStringLiteral("(none)"));
    // After the commit the pop-up tells nothing more.
    const qsizetype count = recorder.events.size();
    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_EQ(recorder.events.size(), count);
}

// Each press of Alt toggles the alternative forms (a held key does not repeat); End and Home
// move; Tab commits the highlighted item with the alternate flag.
TEST_F(CompletionsWindow, AlternativesAndMovement)
{
    Recorder recorder;
    QVCompletionsWindowController window(items({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {QStringLiteral("a-long"), QStringLiteral("b-long"), QStringLiteral("c-long")}), QString(), &recorder,
                                         QPoint(50, 50));
    QVCompletionsTableView* table = window.tableView();
    QTest::keyPress(table, Qt::Key_Alt);
    QTest::keyPress(table, Qt::Key_Alt);  // auto-repeat
    EXPECT_TRUE(window.showingAlternatives());
    QTest::keyRelease(table, Qt::Key_Alt);
    QTest::keyClicks(table, QStringLiteral("long"));
    EXPECT_EQ(shown(window).size(), 3);
    QTest::keyClick(table, Qt::Key_End);
    EXPECT_EQ(table->selectedRow(), 2u);
    QTest::keyClick(table, Qt::Key_Home);
    EXPECT_EQ(table->selectedRow(), 0u);
    QTest::keyClick(table, Qt::Key_Alt);
    EXPECT_FALSE(window.showingAlternatives());
    EXPECT_EQ(shown(window), QStringList{QStringLiteral("No completions found")});  // "long" is only in the alternatives
    QTest::keyClick(table, Qt::Key_Alt);
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(recorder.events.last(), QStringLiteral("a alt"));
}

// At most seven rows (a scroller beyond), at least 500 wide; without a window the screen's
// available area bounds it (a window's frame inset by 10 would be empty); inside a window it
// moves left to stay 10 inside the window's right edge.
TEST_F(CompletionsWindow, SizeAndPlace)
{
    Recorder recorder;
    QStringList eight;
    for (int i = 0; i < 8; ++i)
        eight << QStringLiteral("item%1").arg(i);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVCompletionsWindowController many(items(eight), QString(), &recorder, QPoint(20, 20));
    many.showWindow();
    EXPECT_EQ(many.bound(), screen);
    EXPECT_GE(many.width(), QVCompletionsWindowController::MinimumWidth);
    EXPECT_EQ(many.splitView()->sizes().front(), 7 * many.tableView()->rowHeight());
    EXPECT_EQ(many.tableView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(screen.contains(many.geometry()));

    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    owner.show();
    QVCompletionsWindowController few(items({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}), QString(), &recorder, QPoint(700, 150), &owner);
    few.showWindow();
    EXPECT_EQ(few.splitView()->sizes().front(), 3 * few.tableView()->rowHeight());
    EXPECT_EQ(few.tableView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_LT(few.geometry().right(), owner.frameGeometry().right() - 9);
    few.cancelOperation();
    many.cancelOperation();
}

}  // namespace
