/*
 * Checks which button answers with which code, how an alert's informative text is put together,
 * and when a long error description gets a scrolling box. The alerts are answered in three ways:
 * by a press queued before runModal, by a key sent to a window-modal sheet, or by a presenter that
 * takes the user's place and returns the code. The default button answers 1, the alternate 0 and
 * the other one -1.
 */
#include "WindowTestSupport.h"

#include "app/Window/QVAlert.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

class AlertTest : public WindowTest::WindowFixture {
protected:
    void TearDown() override
    {
        // The presenter is static and the tests' lambdas capture locals by reference; one left
        // installed could be called by a later alert when those locals are gone. The forced screen
        // height would likewise reach later tests.
        QVAlert::setPresenter(nullptr);
        QVAlert::setVisibleScreenHeightForTesting(0);
        WindowFixture::TearDown();
    }
};

// The description travels in the user info. An error made without that key, such as `undescribed`
// further down, counts as having none.
platform::Error errorWithDescription(const QString& description)
{
    return platform::Error(QStringLiteral("QVTest"), 1, {{platform::LocalizedDescriptionKey, description}});
}

TEST_F(AlertTest, ButtonsAnswerOneZeroAndMinusOne)
{
    struct Case {
        const char* press;
        int code;
    } cases[] = {{"Save", 1}, {"Don't Save", 0}, {"Cancel", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        // The factory returns a plain pointer, which the test owns and deletes at the end of each
        // case.
        std::unique_ptr<QVAlert> alert(QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
            QStringLiteral("Save?"), QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel"),
            QStringLiteral("100% sure")));
        // The per cent sign has to arrive as it is; the text is not a format string.
        EXPECT_EQ(alert->informativeText(), "100% sure");
        // runModal does not return until a button is pressed, so the click is queued beforehand
        // and runs once the alert's event loop turns.
        QTimer::singleShot(0, alert.get(), [&] {
            for (QPushButton* button : alert->findChildren<QPushButton*>())
                if (button->text() == QLatin1String(c.press))
                    button->click();
        });
        EXPECT_EQ(alert->runModal(), c.code);
    }
}

TEST_F(AlertTest, MissingTitlesGiveOKAloneAndEscapePressesCancel)
{
    // With every title null there is still one button, so that the alert can be dismissed.
    std::unique_ptr<QVAlert> plain(QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        QStringLiteral("Done"), QString(), QString(), QString(), QString()));
    ASSERT_EQ(plain->findChildren<QPushButton*>().size(), 1);
    EXPECT_EQ(plain->defaultButton()->text(), "OK");

    // Cancel is the alternate button here, so Escape has to answer 0 and not the -1 it would give
    // as the third button: the key follows the title, not the position.
    std::unique_ptr<QVAlert> question(QVAlert::alertWithMessageTextDefaultButtonAlternateButtonOtherButtonInformativeText(
        QStringLiteral("Replace?"), QStringLiteral("Replace"), QStringLiteral("Cancel"), QString(), QString()));
    QTimer::singleShot(0, question.get(), [&] { QTest::keyClick(question.get(), Qt::Key_Escape); });
    EXPECT_EQ(question->runModal(), QVAlert::AlternateReturn);
}

// `swap` is passed as the argument that makes the alternate button the default one, so Return then
// presses Keep instead of Delete.
TEST_F(AlertTest, ReturnPressesTheDefaultButtonOrTheAlternateAfterTheSwap)
{
    QVDocumentWindowController& controller = openWindow();
    controller.window()->show();
    for (const bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "swapped" : "plain");
        // Optional, because the alternate button's code is 0 and could not be told from "not
        // answered yet" in a plain int.
        std::optional<int> answer;
        QVAlert* alert =
            QVAlert::alertSheetForWindowMessageTitleDetailsDefaultButtonAlternateButtonOtherButtonMakeAlternateButtonDefaultAccessoryViewErrorDidEnd(
                controller.window(), QStringLiteral("Delete?"), QString(), QStringLiteral("Delete"),
                QStringLiteral("Keep"), QString(), swap, nullptr, nullptr, [&](QVAlert&, int code) { answer = code; });
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);  // a sheet: no nested event loop
        EXPECT_FALSE(answer);
        QTest::keyClick(alert, Qt::Key_Return);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, swap ? QVAlert::AlternateReturn : QVAlert::DefaultReturn);
    }
}

// The two parts are joined by a blank line only when both are there, so a missing part leaves no
// stray line breaks.
TEST_F(AlertTest, SheetInformativeTextJoinsDetailsAndTheErrorsDescription)
{
    const platform::Error described = errorWithDescription(QStringLiteral("The file is locked."));
    const platform::Error undescribed(QStringLiteral("QVTest"), 2);
    struct Case {
        const char* name;
        QString details;
        const platform::Error* error;
        QString expected;
    } cases[] = {
        {"details and description", "Could not save.", &described, "Could not save.\n\nThe file is locked."},
        {"empty details: the description alone", "", &described, "The file is locked."},
        {"an error without a description adds nothing", "Could not save.", &undescribed, "Could not save."},
        {"no error", "Could not save.", nullptr, "Could not save."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVAlert::informativeTextForDetailsError(c.details, c.error), c.expected);
    }
}

TEST_F(AlertTest, QueryInformativeTextIsTheDetailsTheQuestionOrBoth)
{
    struct Case {
        QString details, question, expected;
    } cases[] = {
        {"", "Reload it?", "Reload it?"},
        {"The file changed.", "Reload it?", "The file changed.\n\nReload it?"},
        {"The file changed.", "", "The file changed."},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVDocumentWindowController::queryInformativeTextForDetailsQuestion(c.details, c.question), c.expected);

    // The window's query sheet answers through its handler.
    QVDocumentWindowController& controller = openWindow();
    QStringList shown;
    // Records what the user would have read, then answers as if Keep had been pressed.
    QVAlert::setPresenter([&](QVAlert& alert) {
        shown << alert.messageText() << alert.informativeText() << alert.alternateButton()->text();
        return int(QVAlert::AlternateReturn);
    });
    std::optional<int> answer;
    controller.queryAlertSheetWithMessageTitleDetailsErrorQuestionDefaultButtonAlternateButtonDidEnd(
        QStringLiteral("Reload?"), QStringLiteral("The file changed."), nullptr, QStringLiteral("Reload it?"),
        QStringLiteral("Reload"), QStringLiteral("Keep"), [&](int code) { answer = code; });
    EXPECT_EQ(shown, (QStringList{"Reload?", "The file changed.\n\nReload it?", "Keep"}));
    // The handler need not have run when the call returns, so its answer is waited for, up to two
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
    EXPECT_EQ(*answer, 0);
}

TEST_F(AlertTest, ErrorBoxScrollsOnlyPastSixtyFivePercentOfTheScreen)
{
    QVAlert::setVisibleScreenHeightForTesting(400);  // the box may take up to 260 points
    QStringList lines;
    // Sixty lines pass 260 points in any readable font: they would fit only at about 4 points a
    // line.
    for (int i = 0; i < 60; ++i)
        lines << QStringLiteral("line %1 of a long description").arg(i);
    struct Case {
        const char* name;
        QString description;
        bool box;
        bool scrolls;
    } cases[] = {
        {"white space only: no box", " \n\t ", false, false},
        {"short: plain text under the message", "Short problem.", true, false},
        {"taller than 65 %: scrolling", lines.join(QLatin1Char('\n')), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVAlert alert;
        alert.setMessageText(QStringLiteral("Unable to format document"));
        // The size is taken with the message laid out but before the box is added, because the
        // box's expected width and height both derive from it.
        alert.adjustSize();
        const QSize before = alert.size();
        QWidget* box = alert.addErrorBoxForDescription(c.description);
        EXPECT_EQ(box != nullptr, c.box);
        if (!box)
            continue;
        EXPECT_EQ(alert.accessoryView(), box);
        // The class of the box tells the two forms apart: a scroll area for a long description, a
        // plain widget for a short one.
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(box) != nullptr, c.scrolls);
        // The product is cut to whole points: an alert 421 wide gives 336.8 and so a box of 336.
        EXPECT_EQ(box->width(), int(0.8 * before.width()));
        if (c.scrolls) {
            // The room 65 % of the screen leaves beside the alert itself.
            EXPECT_EQ(box->height(), std::max(260 - before.height(), 60));
        }
    }
}

TEST_F(AlertTest, WindowErrorSheetShowsTheDescriptionTrimmedInItsBox)
{
    QVDocumentWindowController& controller = openWindow();
    QString boxText;
    QVAlert::setPresenter([&](QVAlert& alert) {
        EXPECT_EQ(alert.alertStyle(), QVAlert::CriticalStyle);
        // A short description sits in a label. With another kind of view boxText would stay empty
        // and the comparison at the end would fail.
        if (auto* label = qobject_cast<QLabel*>(alert.accessoryView()))
            boxText = label->text();
        return int(QVAlert::DefaultReturn);
    });
    const platform::Error error = errorWithDescription(QStringLiteral("\n  Line 3: mismatched tag.  \n"));
    // The presenter runs within this call, so boxText can be checked right after it.
    controller.alertSheetWithMessageTitleDetailsError(QStringLiteral("Unable to format document"), QString(), &error);
    EXPECT_EQ(boxText, "Line 3: mismatched tag.");
}

}  // namespace
