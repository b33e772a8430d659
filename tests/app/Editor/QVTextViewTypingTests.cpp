// The typing aids, driven by keys as the user types them (QTest, the mapped modifiers:
// Command = Ctrl, Control = Meta, Option = Alt), over a view whose tree follows every edit.
#include "LiveMarkupTestSupport.h"

#include "app/Window/QVBeep.h"

#include <QInputMethodEvent>

using platform::Range;
using QuorvelTest::setWithCaret;
using QuorvelTest::withCaret;

namespace {

// A view whose completion entry points are seen: complete() opens a "pop-up" when told to.
class CompletingView : public QVTextView {
public:
    explicit CompletingView(bool opens) : m_opens(opens) { resize(500, 300); }
    void complete() override
    {
        ++completions;
        if (m_opens)
            setCompleting(true);
    }
    void completeEntityReference(bool general) override { entityCompletions.push_back(general); }
    void applyCompletionFilter(const QString& filter) override { filters.append(filter); }
    int completions = 0;
    std::vector<bool> entityCompletions;
    QStringList filters;

private:
    bool m_opens;
};

class TypingTest : public QuorvelTest::EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        QVBeep::setRinger([] {});
        QVBeep::resetCount();
    }
    void TearDown() override { QVBeep::setRinger(nullptr); }
    // Types `keys` into a view showing `text` ("|" the caret) and answers the text with the caret.
    QString typed(const QString& text, const QString& keys, bool autoCompletion = false)
    {
        preferences->setAutoInitiateAutoCompletion(autoCompletion);
        live.reset();
        view = std::make_unique<CompletingView>(false);
        view->setIndentSize(4);
        view->setSoftTabs(true);
        setWithCaret(*view, text);
        live = std::make_unique<QuorvelTest::LiveMarkup>(*view);
        QTest::keyClicks(view.get(), keys);
        QCoreApplication::processEvents();
        return withCaret(*view);
    }
    std::unique_ptr<CompletingView> view;
    std::unique_ptr<QuorvelTest::LiveMarkup> live;
};

struct Case {
    const char* name;
    const char* text;
    const char* keys;
    const char* expected;
};

}  // namespace

TEST_F(TypingTest, StepOverPairsAndQuotes)
{
    const Case cases[] = {
        {"close steps over", "<r>(x|)</r>", ")", "<r>(x)|</r>"},
        {"equals steps over", "<a b|=\"1\"/>", "=", "<a b=|\"1\"/>"},
        {"quote steps over", "<a b=\"1|\"/>", "\"", "<a b=\"1\"|/>"},
        {"bracket steps over", "<a|>x</a>", ">", "<a>|x</a>"},
        {"close inserted at the end", "(x|", ")", "(x)|"},
        {"open before a letter", "<r>|x</r>", "(", "<r>(|x</r>"},
        {"open before a space pairs", "<r>| x</r>", "[", "<r>[|] x</r>"},
        {"open at the end pairs", "x|", "{", "x{|}"},
        {"quote after = pairs", "<a b=| c='1'/>", "'", "<a b='|' c='1'/>"},
        {"quote at the end pairs", "<a b=|", "\"", "<a b=\"|\""},
        {"quote before a letter", "<a b=|x/>", "\"", "<a b=\"|x/>"},
        {"apostrophe in a word", "<r>don|</r>", "'", "<r>don'|</r>"},
        {"lt pairs", "<r>|</r>", "<", "<r><|></r>"},
        {"lt before a bracket", "<r>| x></r>", "<", "<r><| x></r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typed(QString::fromUtf8(c.text), QString::fromUtf8(c.keys)), QString::fromUtf8(c.expected));
    }
}

TEST_F(TypingTest, ClosingTagsOnGreaterThanAndSlash)
{
    // A start tag typed whole writes its closing tag, caret between; undo takes the tag away.
    EXPECT_EQ(typed("<r>\n    |\n</r>", "<a>"), QStringLiteral("<r>\n    <a>|</a>\n</r>"));
    QTest::keySequence(view.get(), QKeySequence::Undo);
    EXPECT_EQ(withCaret(*view), QStringLiteral("<r>\n    <a>|\n</r>"));
    // A self-closing or already closed element gets nothing.
    EXPECT_EQ(typed("<r>|</r>", "<a/"), QStringLiteral("<r><a/>|</r>"));
    // "/" after "<" closes the element left open, with or without a ">" after the caret,
    // and re-indents the line.
    EXPECT_EQ(typed("<r>\n    <a>x\n|", "</"), QStringLiteral("<r>\n    <a>x\n    </a>|"));
    EXPECT_EQ(typed("<r><a>x|</r>", "</"), QStringLiteral("<r><a>x</a>|</r>"));
    // Nothing open: the slash is typed, and the caret goes past a ">" it stands before.
    EXPECT_EQ(typed("<a|>", "/"), QStringLiteral("<a/>|"));
    EXPECT_EQ(typed("<r>a|/b</r>", "/"), QStringLiteral("<r>a/|b</r>"));
}

TEST_F(TypingTest, ReturnKeysIndentAndModifiedReturnsDoNothing)
{
    EXPECT_EQ(typed("<r>|</r>", "\r"), QStringLiteral("<r>\n    |\n</r>"));  // between the tags of an empty element
    EXPECT_EQ(typed("<r>\n    <a/>|\n</r>", "\r"), QStringLiteral("<r>\n    <a/>\n    |\n</r>"));
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier);  // Command-Return
    EXPECT_EQ(withCaret(*view), QStringLiteral("<r>\n    <a/>\n    |\n</r>"));
    // Control-Return: a new line after the end of the current one.
    setWithCaret(*view, QStringLiteral("<r>\n    <a|/>\n</r>"));
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::MetaModifier);
    EXPECT_EQ(withCaret(*view), QStringLiteral("<r>\n    <a/>\n    |\n</r>"));
    // Option-Return: two line breaks, the caret on the middle line.
    setWithCaret(*view, QStringLiteral("<r>\n    <a>|</a>\n</r>"));
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(withCaret(*view), QStringLiteral("<r>\n    <a>\n        |\n    </a>\n</r>"));
}

TEST_F(TypingTest, CommandKeysReIndentAndComplete)
{
    typed("<r>\n<a>|</a>\n</r>", "");
    // Control-Tab is Ctrl+I here.
    QTest::keyClick(view.get(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(withCaret(*view), QStringLiteral("<r>\n    <a>|</a>\n</r>"));
    QTest::keyClick(view.get(), Qt::Key_Space, Qt::MetaModifier);
    EXPECT_EQ(view->completions, 1);
    QTest::keyClicks(view.get(), QStringLiteral("&"));
    EXPECT_EQ(view->entityCompletions, std::vector<bool>{true});
    // Plain Tab goes to the next value stop: nothing is typed.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(withCaret(*view), QStringLiteral("<r>\n    <a>&|</a>\n</r>"));
}

TEST_F(TypingTest, LessThanWithAutomaticCompletion)
{
    // Off: the pop-up is not asked for; "<" pairs.
    EXPECT_EQ(typed("<r>|</r>", "<", false), QStringLiteral("<r><|></r>"));
    EXPECT_EQ(view->completions, 0);
    // On, and the pop-up opens: "<" becomes its filter and is not typed.
    preferences->setAutoInitiateAutoCompletion(true);
    CompletingView opening(true);
    setWithCaret(opening, QStringLiteral("<r>|</r>"));
    QTest::keyClicks(&opening, QStringLiteral("<"));
    EXPECT_EQ(withCaret(opening), QStringLiteral("<r>|</r>"));
    EXPECT_EQ(opening.filters, QStringList{QStringLiteral("<")});
    EXPECT_TRUE(opening.autoCancelCompletionsWindow());
    // On, but no pop-up came (the entry point does nothing yet): typed as with it off.
    EXPECT_EQ(typed("<r>|</r>", "<", true), QStringLiteral("<r><|></r>"));
    EXPECT_EQ(view->completions, 1);
}

TEST_F(TypingTest, FlashesLastATenthOfASecondAndUnmatchedClosersBeep)
{
    typed("<r>(a|</r>", ")");
    EXPECT_EQ(view->flashedRanges(), (std::vector<Range>{{3, 1}, {5, 1}}));
    QTest::qWait(200);
    EXPECT_TRUE(view->flashedRanges().empty());
    EXPECT_EQ(QVBeep::count(), 0u);
    typed("<r>a|</r>", "]");
    EXPECT_EQ(QVBeep::count(), 1u);
    EXPECT_TRUE(view->flashedRanges().empty());
}

TEST_F(TypingTest, ComposedCharacterIsOneChange)
{
    typed("<r>|</r>", "");
    int changes = 0;
    struct Counter : platform::TextStorageObserver {
        int* changes;
        void textStorageDidReplaceCharacters(platform::TextStorage&, const platform::TextStorageReplacement&) override
        {
            ++*changes;
        }
    } counter;
    counter.changes = &changes;
    view->textStorage().addObserver(&counter);
    QInputMethodEvent preedit(QStringLiteral("e"), {});
    QApplication::sendEvent(view.get(), &preedit);
    EXPECT_TRUE(view->hasMarkedText());
    EXPECT_EQ(changes, 0);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00E9"));
    QApplication::sendEvent(view.get(), &commit);
    view->textStorage().removeObserver(&counter);
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(withCaret(*view), QStringLiteral("<r>\u00E9|</r>"));
    view->textViewUndoManager()->undo();
    EXPECT_EQ(view->string(), QStringLiteral("<r></r>"));
}
