// The document window's own commands: the select and go-to commands it hands to its text view
// (through the router while the focus is elsewhere), the validation of every command of the
// window's table, the go-to panels, stepping through the messages with its beeps, the
// full-markup switch, restored selections and scroll positions, and a colour preference
// changed while two windows are open.
#include "WindowTestSupport.h"

#include "QVServices/QVSPreferences.h"
#include "QVXML/Model/QVXMLError.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVBeep.h"
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVSearchField.h"
#include "app/Window/QVTableView.h"
#include "common/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>

using platform::Error;
using platform::Range;

namespace {

const QString Document = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                        "<r a=\"one\" b=\"two\">some words here<c d=\"x\"/><e/></r>\n"
                                        "<!-- end -->\n");

class DocumentWindowActions : public WindowTest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        QVBeep::setRinger([] {});
        QVBeep::resetCount();
    }
    void TearDown() override
    {
        QVBeep::setRinger(nullptr);
        WindowFixture::TearDown();
    }

    // A shown, active window of `text`, marked up.
    QVDocumentWindowController& activeWindow(const QString& text = Document)
    {
        QVDocumentWindowController& controller = openWindow(text);
        controller.window()->resize(800, 500);
        controller.window()->show();
        controller.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller.window()));
        controller.markupDocumentSynchronously();
        return controller;
    }
    static quint64 at(const QString& marker, int offset = 0) { return quint64(Document.indexOf(marker) + offset); }
    static bool perform(const char* command)
    {
        return QVCommandRouter::sharedRouter().tryToPerform(QString::fromLatin1(command), nullptr);
    }
    static bool enabled(const char* command)
    {
        QVCommandRouter& router = QVCommandRouter::sharedRouter();
        return router.validateAction(router.actionForCommand(QString::fromLatin1(command)));
    }
    static void focus(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }
    // A record of entries with the given lines (0: none) and optional columns.
    static Error record(const std::vector<int>& lines, int recordLine = 0)
    {
        QVariantList list;
        for (size_t i = 0; i < lines.size(); ++i) {
            QVariantMap info{{platform::LocalizedDescriptionKey, QStringLiteral("problem %1").arg(i)},
                             {QVValidationErrorKeyKind, QStringLiteral("Error")}};
            if (lines[i] > 0)
                info.insert(QVValidationErrorKeyLine, lines[i]);
            list << QVariant::fromValue(Error(QStringLiteral("test"), qint64(i), info));
        }
        QVariantMap info{{QVValidationErrorKeyErrors, list}};
        if (recordLine > 0)
            info.insert(QVValidationErrorKeyLine, recordLine);
        return Error(QStringLiteral("test"), 0, info);
    }
};

using ViewOperation = std::function<void(QVTextView&)>;

// The smallest distance (largest channel difference) to `wanted` among the pixels of `area`.
int nearest(const QImage& image, const QRect& area, QColor wanted)
{
    int best = 256;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            best = std::min(best,
                            std::max({std::abs(c.red() - wanted.red()), std::abs(c.green() - wanted.green()),
                                      std::abs(c.blue() - wanted.blue())}));
        }
    return best;
}

}  // namespace

// With the focus in the outline each forwarded command reaches the window, which hands it to
// the text view: the selection is what the text view's own operation makes from the same start.
TEST_F(DocumentWindowActions, ForwardedCommandsReachTheTextViewFromOutsideIt)
{
    QVDocumentWindowController& controller = activeWindow();
    QVTextView& view = *controller.textView();
    struct Case {
        const char* command;
        quint64 caret;
        ViewOperation operation;
    };
    const quint64 inTwo = at(QStringLiteral("two"), 1);
    const quint64 inOne = at(QStringLiteral("one"), 1);
    const quint64 inWords = at(QStringLiteral("words"), 2);
    const quint64 inC = at(QStringLiteral("<c"), 1);
    const Case cases[] = {
        {"qvSelectCurrentWord", inWords, [](QVTextView& v) { v.selectWord(); }},
        {"qvSelectCurrentLine", inWords, [](QVTextView& v) { v.selectLine(); }},
        {"qvSelectCurrentElementName", inC, [](QVTextView& v) { v.selectCurrentElementName(); }},
        {"qvSelectCurrentAttributeOrNamespaceName", inTwo,
         [](QVTextView& v) { v.selectCurrentAttributeOrNamespaceName(); }},
        {"qvSelectCurrentAttributeOrNamespaceValue", inTwo,
         [](QVTextView& v) { v.selectCurrentAttributeOrNamespaceValue(); }},
        {"qvSelectPreviousAttributeOrNamespaceValue", inTwo,
         [](QVTextView& v) { v.selectPreviousAttributeOrNamespaceValue(); }},
        {"qvSelectNextAttributeOrNamespaceValue", inOne,
         [](QVTextView& v) { v.selectNextAttributeOrNamespaceValue(); }},
        {"qvSelectPreviousValue", inWords, [](QVTextView& v) { v.selectPreviousValue(); }},
        {"qvSelectNextValue", inWords, [](QVTextView& v) { v.selectNextValue(); }},
        {"qvSelectCurrentNode", inC, [](QVTextView& v) { v.selectCurrentNodeEscalate(true); }},
        {"qvGotoStartOfCurrentNode", inWords, [](QVTextView& v) { v.gotoStartOfCurrentNode(); }},
        {"qvGotoEndOfCurrentNode", inWords, [](QVTextView& v) { v.gotoEndOfCurrentNode(); }},
        {"qvGotoStartOfCurrentNodeExclusive", inC, [](QVTextView& v) { v.gotoStartOfCurrentNodeExclusive(); }},
        {"qvGotoEndOfCurrentNodeExclusive", inC, [](QVTextView& v) { v.gotoEndOfCurrentNodeExclusive(); }},
        {"qvGotoParentNode", inC, [](QVTextView& v) { v.gotoParentNode(); }},
        {"qvGotoPreviousNode", inC, [](QVTextView& v) { v.gotoPreviousNode(); }},
        {"qvGotoNextNode", inC, [](QVTextView& v) { v.gotoNextNode(); }},
    };
    QStringList covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        covered << QString::fromLatin1(c.command);
        view.setSelectedRange(Range{c.caret, 0});
        c.operation(view);
        const Range expected = view.selectedRange();
        EXPECT_NE(expected, (Range{c.caret, 0}));  // the row would not tell a wrong handler

        view.setSelectedRange(Range{c.caret, 0});
        focus(controller.outline());
        ASSERT_EQ(QVCommandRouter::sharedRouter().targetForCommand(QString::fromLatin1(c.command)),
                  static_cast<QVCommandTarget*>(&controller));
        EXPECT_TRUE(perform(c.command));
        EXPECT_EQ(view.selectedRange(), expected);
        focus(&view);
    }
    EXPECT_EQ(covered, QVDocumentWindowController::forwardedTextViewCommands());

    // The go-to operations with arguments.
    controller.gotoLine(2);
    EXPECT_EQ(view.selectedRange(), (Range{at(QStringLiteral("<r")), 0}));
    controller.gotoLineColumn(2, 4);
    EXPECT_EQ(view.selectedRange(), (Range{at(QStringLiteral("<r"), 3), 0}));
    controller.gotoCharacter(5);
    EXPECT_EQ(view.selectedRange(), (Range{5, 0}));
    controller.gotoRange(Range{7, 3});
    EXPECT_EQ(view.selectedRange(), (Range{7, 3}));
}

// Each row of the window's validation table, with the focus in the outline (the window answers)
// and in the text (the view answers the commands it shares with the window the same way).
TEST_F(DocumentWindowActions, EveryCommandIsEnabledExactlyAsTheValidationTableSays)
{
    QVDocumentWindowController& controller = activeWindow();
    QVTextView& view = *controller.textView();
    const QStringList nodeCommands{"qvSelectCurrentElementName",
                                   "qvSelectCurrentNode",
                                   "qvGotoStartOfCurrentNode",
                                   "qvGotoEndOfCurrentNode",
                                   "qvGotoStartOfCurrentNodeExclusive",
                                   "qvGotoEndOfCurrentNodeExclusive",
                                   "qvGotoPreviousNode",
                                   "qvGotoNextNode",
                                   "qvGotoParentNode"};
    const QStringList attributeCommands{
        "qvSelectCurrentAttributeOrNamespaceName", "qvSelectCurrentAttributeOrNamespaceValue",
        "qvSelectPreviousAttributeOrNamespaceValue", "qvSelectNextAttributeOrNamespaceValue"};
    const QStringList alwaysCommands{"qvSelectCurrentWord", "qvSelectCurrentLine", "qvSelectPreviousValue",
                                     "qvSelectNextValue",   "qvGotoLine",          "qvGotoCharacter",
                                     "qvSelectDTD",         "qvToggleFullMarkup"};
    struct Place {
        const char* name;
        quint64 caret;
        bool node;
        bool attribute;
    };
    const Place places[] = {
        {"element content", at(QStringLiteral("words")), true, false},
        {"attribute value", at(QStringLiteral("two"), 1), true, true},
        {"element name", at(QStringLiteral("<c"), 1), true, false},
    };
    for (QWidget* focused : {static_cast<QWidget*>(controller.outline()), static_cast<QWidget*>(&view)}) {
        focus(focused);
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.name) + (focused == &view ? " (text focused)" : " (outline focused)"));
            view.setSelectedRange(Range{place.caret, 0});
            ASSERT_EQ(view.selectedNode(), place.node);
            for (const QString& command : nodeCommands)
                EXPECT_EQ(enabled(command.toLatin1().constData()), place.node) << command.toStdString();
            for (const QString& command : attributeCommands)
                EXPECT_EQ(enabled(command.toLatin1().constData()), place.attribute) << command.toStdString();
            for (const QString& command : alwaysCommands)
                EXPECT_TRUE(enabled(command.toLatin1().constData())) << command.toStdString();
        }
    }

    // An empty text has no node.
    QVDocumentWindowController& plain = activeWindow(QStringLiteral(""));
    plain.textView()->setSelectedRange(Range{0, 0});
    ASSERT_FALSE(plain.textView()->selectedNode());
    focus(plain.outline());
    for (const QString& command : nodeCommands + attributeCommands)
        EXPECT_FALSE(enabled(command.toLatin1().constData())) << command.toStdString();
    focus(plain.textView());
    for (const QString& command : nodeCommands + attributeCommands)
        EXPECT_FALSE(enabled(command.toLatin1().constData())) << command.toStdString();

    controller.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    focus(controller.outline());
    // Reload: only a document with a file.
    EXPECT_FALSE(enabled("qvReload"));
    controller.setDocumentURL(platform::URL::fileURLWithPath(QStringLiteral("/tmp/a.xml")));
    EXPECT_TRUE(enabled("qvReload"));
    // Stepping through messages: only with a record.
    controller.setErrors(Error());
    EXPECT_FALSE(enabled("qvGotoNextParseError"));
    EXPECT_FALSE(enabled("qvGotoPreviousParseError"));
    controller.setErrors(record({2}));
    EXPECT_TRUE(enabled("qvGotoNextParseError"));
    EXPECT_TRUE(enabled("qvGotoPreviousParseError"));
    // Cancelling a search: only while typing in the search field.
    EXPECT_FALSE(enabled("qvCancelSearch"));
    focus(controller.searchField());
    EXPECT_TRUE(enabled("qvCancelSearch"));
    // The full-markup item carries the switch's state.
    QAction* fullMarkup = QVCommandRouter::sharedRouter().actionForCommand(QStringLiteral("qvToggleFullMarkup"));
    enabled("qvToggleFullMarkup");
    EXPECT_TRUE(fullMarkup->isCheckable());
    EXPECT_TRUE(fullMarkup->isChecked());
}

// The messages in order, entries without a line passed over; off the end a beep and no entry
// selected, so the next step starts again at the first (or, backwards, the last) entry.
TEST_F(DocumentWindowActions, SteppingThroughMessagesWrapsWithABeep)
{
    const QString text = QStringLiteral("<r>\n<a/>\n<b/>\n<c/>\n</r>\n");
    QVDocumentWindowController& controller = activeWindow(text);
    QVTextView& view = *controller.textView();
    const auto line = [&] {
        quint64 column = 0;
        return view.lineNumberForLocationColumn(view.selectedRange().location, &column);
    };

    // No record: nothing at all.
    controller.setErrors(Error());
    controller.gotoNextParseError(true);
    EXPECT_EQ(QVBeep::count(), 0u);

    controller.setErrors(record({2, 0, 4}));
    ASSERT_EQ(controller.nextError(), -1);
    struct Step {
        bool forwards;
        qint64 index;
        quint64 line;  // 0: the caret stays
        quint64 beeps;
    };
    const Step steps[] = {
        {true, 0, 2, 0},
        {true, 2, 4, 0},
        {true, -1, 0, 1},
        {true, 0, 2, 1},
        // Backwards from the first: the record has no line of its own.
        {false, -1, 0, 2},
        {false, 2, 4, 2},
        {false, 0, 2, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << (step.forwards ? "forwards to " : "backwards to ") << step.index);
        const quint64 before = line();
        controller.gotoNextParseError(step.forwards);
        EXPECT_EQ(controller.nextError(), step.index);
        EXPECT_EQ(line(), step.line ? step.line : before);
        EXPECT_EQ(QVBeep::count(), step.beeps);
        EXPECT_EQ(controller.selectedErrors(),
                  step.index < 0 ? std::vector<qint64>{} : std::vector<qint64>{step.index});
    }

    // A record with a line of its own stands before the first entry.
    controller.setErrors(record({3}, 5));
    controller.setNextError(-1);
    controller.gotoNextParseError(true);
    EXPECT_EQ(line(), 3u);
    controller.gotoNextParseError(false);
    EXPECT_EQ(controller.nextError(), -1);
    EXPECT_EQ(line(), 5u);
    EXPECT_EQ(QVBeep::count(), 2u);

    // Entries without lines only: round the list to the start, one beep each way.
    controller.setErrors(record({0, 0}));
    controller.setNextError(-1);
    QVBeep::resetCount();
    controller.gotoNextParseError(false);
    EXPECT_EQ(QVBeep::count(), 1u);
    controller.gotoNextParseError(true);
    EXPECT_EQ(QVBeep::count(), 2u);
    EXPECT_EQ(controller.nextError(), -1);

    // The menu items run the same steps.
    controller.setErrors(record({4}));
    controller.setNextError(-1);
    focus(controller.outline());
    EXPECT_TRUE(perform("qvGotoNextParseError"));
    EXPECT_EQ(line(), 4u);
}

// The go-to panels: the menu item shows the panel; Return in its field closes it and goes.
TEST_F(DocumentWindowActions, GotoPanelsReadTheirFields)
{
    QVDocumentWindowController& controller = activeWindow();
    QVTextView& view = *controller.textView();
    QAction* character = QVCommandRouter::sharedRouter().actionForCommand(QStringLiteral("qvGotoCharacter"));
    struct Case {
        const char* field;
        Range selection;
    };
    const Case cases[] = {
        {"{10, 4}", {10, 4}}, {"10 4", {10, 4}}, {"57", {57, 0}}, {"0", {0, 0}}, {"words", {0, 0}}, {"-3", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        view.setSelectedRange(Range{3, 0});
        controller.qvGotoCharacter(character);
        ASSERT_TRUE(controller.gotoCharacterWindow()->isVisible());
        controller.gotoCharacterField()->setText(QString::fromLatin1(c.field));
        QTest::keyClick(controller.gotoCharacterField(), Qt::Key_Return);
        EXPECT_FALSE(controller.gotoCharacterWindow()->isVisible());
        // A field that names no place ("words", a negative number) goes to character 0 as
        // "0" does, or leaves the caret when there is nothing at all to go to.
        if (QByteArray(c.field) == "-3")
            EXPECT_EQ(view.selectedRange(), (Range{3, 0}));
        else
            EXPECT_EQ(view.selectedRange(), c.selection);
    }

    controller.qvGotoLine(QVCommandRouter::sharedRouter().actionForCommand(QStringLiteral("qvGotoLine")));
    ASSERT_TRUE(controller.gotoLineWindow()->isVisible());
    controller.gotoLineField()->setText(QStringLiteral("3"));
    QTest::keyClick(controller.gotoLineField(), Qt::Key_Return);
    EXPECT_FALSE(controller.gotoLineWindow()->isVisible());
    EXPECT_EQ(view.selectedRange(), (Range{at(QStringLiteral("<!--")), 0}));
    // Another sender does nothing.
    controller.qvGotoLine(nullptr);
    EXPECT_FALSE(controller.gotoLineWindow()->isVisible());

    // A range named by an item's title.
    QAction titled(QStringLiteral("{5, 2}"));
    controller.qvSelectRange(&titled);
    EXPECT_EQ(view.selectedRange(), (Range{5, 2}));
}

// Selections and scroll positions restored from a document's state.
TEST_F(DocumentWindowActions, RestoredSelectionsMustLieWithinTheText)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("<line n=\"%1\"/>\n").arg(i);
    text = QStringLiteral("<r>\n") + text + QStringLiteral("</r>\n");
    QVDocumentWindowController& controller = activeWindow(text);
    QVTextView& view = *controller.textView();
    const quint64 length = quint64(text.size());

    view.setSelectedRange(Range{1, 0});
    controller.setSelectedRange(Range{length - 2, 3});
    EXPECT_EQ(view.selectedRange(), (Range{1, 0}));
    controller.setSelectedRange(Range{length - 2, 2});
    EXPECT_EQ(view.selectedRange(), (Range{length - 2, 2}));
    // One range outside the text cancels them all; nothing for none.
    controller.setSelectedRanges({Range{4, 2}, Range{length, 1}});
    EXPECT_EQ(view.selectedRange(), (Range{length - 2, 2}));
    controller.setSelectedRanges({});
    EXPECT_EQ(view.selectedRange(), (Range{length - 2, 2}));
    controller.setSelectedRanges({Range{4, 2}, Range{20, 3}});
    EXPECT_EQ(view.selectedRanges(), (std::vector<Range>{{4, 2}, {20, 3}}));

    // A rectangle far down scrolls there and keeps the selection; y 0 only scrolls.
    const double spacing = view.fontMetrics().lineSpacing();
    controller.setVisibleRect(platform::Rect{0, 200 * spacing, 400, 300});
    EXPECT_EQ(view.verticalScrollBar()->value(), 200);
    EXPECT_EQ(view.selectedRanges(), (std::vector<Range>{{4, 2}, {20, 3}}));
    controller.setVisibleRect(platform::Rect{0, 0, 400, 300});
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    controller.setVisibleRect(platform::Rect{});
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

// The full-markup switch: results are ignored while it is off; switched on, the text is marked
// up again (the tree would not match the text edited meanwhile).
TEST_F(DocumentWindowActions, FullMarkupSwitchesOffAndOnAgainWithAMarkup)
{
    QVDocumentWindowController& controller = activeWindow();
    QStringList changes;
    QObject receiver;  // ends the connection with the test's locals
    QObject::connect(&controller, &QVDocumentWindowController::didChangeValueForKey, &receiver,
                     [&](const QString& key) { changes << key; });
    focus(controller.outline());
    ASSERT_TRUE(controller.fullMarkupEnabled());
    EXPECT_TRUE(perform("qvToggleFullMarkup"));
    EXPECT_FALSE(controller.fullMarkupEnabled());
    EXPECT_FALSE(controller.markupExchange()->fullMarkupEnabled());
    EXPECT_TRUE(changes.contains(QStringLiteral("fullMarkupEnabled")));
    EXPECT_FALSE(controller.markupExchange()->markupTimer());
    EXPECT_TRUE(perform("qvToggleFullMarkup"));
    EXPECT_TRUE(controller.fullMarkupEnabled());
    EXPECT_TRUE(controller.markupExchange()->markupTimer());
}

// A colour preference changed while two windows are open: each raises its version once,
// marks up once, and shows the new colour in its element names and its line highlight.
TEST_F(DocumentWindowActions, AColourPreferenceChangeRestylesEveryOpenWindowAfterOneMarkup)
{
    std::vector<QVDocumentWindowController*> windows{&activeWindow(), &activeWindow()};
    struct Seen {
        qint64 version = 0;
        int markups = 0;
    };
    std::vector<Seen> seen(windows.size());
    QObject receiver;  // ends the connections with the test's locals
    for (size_t i = 0; i < windows.size(); ++i) {
        seen[i].version = windows[i]->markupExchange()->documentVersion();
        QObject::connect(windows[i], &QVDocumentWindowController::didChangeValueForKey, &receiver,
                         [&seen, i](const QString& key) {
                             if (key == QLatin1String("XMLDocument"))
                                 ++seen[i].markups;
                         });
    }
    const platform::Colour element = platform::Colour::rgba(0.9, 0.1, 0.6, 1);
    const platform::Colour highlight = platform::Colour::rgba(0.2, 0.8, 0.2, 1);
    preferences->setSchemeColour(QVSchemeColour::Element, element);
    preferences->setSchemeColour(QVSchemeColour::LineHighlight, highlight);
    ASSERT_EQ(QVXMLConstants::elementColour(), element);

    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        QVDocumentWindowController& controller = *windows[i];
        // Two changes: two raises, one markup scheduled.
        EXPECT_EQ(controller.markupExchange()->documentVersion(), seen[i].version + 2);
        EXPECT_TRUE(controller.markupExchange()->markupTimer());
        EXPECT_EQ(controller.textView()->lineHighlightColourWhenFirstResponder(), highlight);
        EXPECT_EQ(controller.textView()->lineHighlightColourWhenNotFirstResponder(), highlight);
    }
    EXPECT_TRUE(QuorvelTest::processEventsUntil(
        [&] { return !windows[0]->markupExchange()->markupTimer() && !windows[1]->markupExchange()->markupTimer(); }));
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        QVDocumentWindowController& controller = *windows[i];
        EXPECT_EQ(seen[i].markups, 1);
        // The element name's glyphs in the new colour.
        QVTextView& view = *controller.textView();
        view.setSelectedRange(Range{0, 0});
        view.verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        QTextCursor cursor(view.document());
        cursor.setPosition(int(at(QStringLiteral("<r ")) + 1));
        const QRect glyph =
            view.cursorRect(cursor).adjusted(0, 0, QFontMetrics(view.font()).horizontalAdvance(u'r'), 0);
        EXPECT_LE(nearest(view.viewport()->grab().toImage(), glyph, element.toQColor()), 12);
    }
}

// A new editor font reaches the whole text, also the part first shown after the change (lazy
// colouring copies the font of the installed result, so the window marks up again).
TEST_F(DocumentWindowActions, ANewEditorFontReachesTextShownLater)
{
    QString text = QStringLiteral("<r>\n");
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("  <line n=\"%1\">words</line>\n").arg(i);
    text += QStringLiteral("</r>\n");
    QVDocumentWindowController& controller = activeWindow(text);
    QVTextView& view = *controller.textView();
    const quint64 far = quint64(text.indexOf(QStringLiteral("n=\"2990\"")));
    const auto fontAt = [&](quint64 location) {
        return view.textStorage().attributeAtIndex(platform::FontAttributeName, location).value<platform::Font>();
    };
    const platform::Font font = platform::Font::systemFont(17);
    ASSERT_NE(fontAt(0), font);
    const qint64 version = controller.markupExchange()->documentVersion();
    preferences->setEditorFont(font);
    EXPECT_GT(controller.markupExchange()->documentVersion(), version);
    EXPECT_EQ(fontAt(0), font);
    ASSERT_TRUE(QuorvelTest::processEventsUntil([&] { return !controller.markupExchange()->markupTimer(); }));
    // Scrolled to the end: the characters coloured now are in the new font too.
    view.gotoCharacter(far);
    EXPECT_TRUE(QuorvelTest::processEventsUntil([&] { return fontAt(far) == font; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fontAt(far), font);
}

// Copy from the messages table gives its selected rows with their column titles; with the
// focus elsewhere outside the text the command copies nothing.
TEST_F(DocumentWindowActions, CopyTakesTheFocusedTablesRows)
{
    QVDocumentWindowController& controller = activeWindow();
    controller.setMessagesAreVisible(true);
    controller.setErrors(record({2}));
    controller.setSelectedError(0);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    focus(controller.searchField());
    EXPECT_TRUE(perform("copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    focus(controller.messagesTable());
    EXPECT_TRUE(perform("copy"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral(": \t"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("problem 0"))) << copied.toStdString();
}

// Removing all markup leaves the whole text in the valid-XML colour without its nodes.
TEST_F(DocumentWindowActions, RemoveAllMarkupDropsColoursAndNodes)
{
    QVDocumentWindowController& controller = activeWindow();
    QVTextView& view = *controller.textView();
    const quint64 element = at(QStringLiteral("<c"), 1);
    const auto colourAt = [&](quint64 location) {
        return view.textStorage()
            .attributeAtIndex(platform::ForegroundColourAttributeName, location)
            .value<platform::Colour>();
    };
    const platform::Colour valid = QVXMLConstants::sharedConstants()->colour(QVSchemeColour::ValidXML);
    ASSERT_NE(colourAt(element), valid);
    controller.removeAllMarkup();
    for (const quint64 location : {quint64(0), element, at(QStringLiteral("one")), at(QStringLiteral("end"))}) {
        EXPECT_EQ(colourAt(location), valid) << location;
        EXPECT_FALSE(view.nodeAt(location)) << location;
    }
}
