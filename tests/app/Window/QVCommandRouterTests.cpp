/*
 * Checks how a command finds the object that performs it, and how key equivalents with Command,
 * Control and Option become Qt shortcuts. The router asks the target of the key widget first, then
 * that of the window around it, and the application targets last. The first one that responds to a
 * command also decides whether it is enabled, even if a later one would answer differently. An
 * action keeps its enabled state until the router validates again, for instance when a watched
 * menu is about to show.
 */
#include "app/Window/QVCommandRouter.h"
#include "app/Window/QVKeyMapping.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// Takes the commands of its table; the value says whether each is enabled.
class TableTarget : public QVCommandTarget {
public:
    explicit TableTarget(std::map<QString, bool> commands) : commands(std::move(commands)) {}
    bool respondsToCommand(const QString& command) const override { return commands.count(command) > 0; }
    // at() throws for a name that is not in the table, so a command has to pass respondsToCommand
    // before it is validated.
    bool validateCommand(const QString& command, QAction*) override { return commands.at(command); }
    void performCommand(const QString& command, QObject*) override { performed << command; }

    std::map<QString, bool> commands;
    QStringList performed;
};

TEST(CommandRouterTest, ActionsFollowTheFirstTargetThatTakesTheCommand)
{
    QVCommandRouter router;
    QWidget window;
    // The field is a child of the window, which puts the window's target behind the field's in the
    // chain.
    auto* field = new QLineEdit(&window);
    TableTarget fieldTarget({{"qvSearch", true}, {"qvFormat", false}});
    TableTarget windowTarget({{"qvFormat", true}, {"qvGotoLine", true}});
    TableTarget application({{"qvNewDocument", true}, {"qvGotoLine", false}});
    router.registerTargetForWidget(field, &fieldTarget);
    router.registerTargetForWidget(&window, &windowTarget);
    router.addApplicationTarget(&application);
    router.setKeyWindow(field);

    // qvFormat is disabled because the field's target takes it first, although the window's would
    // enable it. For qvGotoLine the window's yes wins over the application's no.
    struct Case {
        const char* command;
        bool enabled;
        TableTarget* target;
    } cases[] = {
        {"qvSearch", true, &fieldTarget},      {"qvFormat", false, &fieldTarget}, {"qvGotoLine", true, &windowTarget},
        {"qvNewDocument", true, &application}, {"qvUnknown", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QAction* action = router.actionForCommand(QString::fromLatin1(c.command));
        // Asking twice must give the same action, so that menus and other users of a command share
        // one state.
        EXPECT_EQ(router.actionForCommand(QString::fromLatin1(c.command)), action);
        EXPECT_EQ(action->isEnabled(), c.enabled);
        EXPECT_EQ(router.targetForCommand(QString::fromLatin1(c.command)), c.target);
    }
    router.actionForCommand(QStringLiteral("qvGotoLine"))->trigger();
    EXPECT_EQ(windowTarget.performed, QStringList{"qvGotoLine"});

    // Validation answers change; a menu about to show asks again.
    fieldTarget.commands[QStringLiteral("qvFormat")] = true;
    QMenu menu;
    menu.addAction(router.actionForCommand(QStringLiteral("qvFormat")));
    router.watchMenu(&menu);
    // The table has changed, but nothing has made the router ask again, so the old answer still
    // stands.
    EXPECT_FALSE(router.actionForCommand(QStringLiteral("qvFormat"))->isEnabled());
    // The signal is emitted by hand, which spares the test from opening a real menu.
    emit menu.aboutToShow();
    EXPECT_TRUE(router.actionForCommand(QStringLiteral("qvFormat"))->isEnabled());

    // Without the field the window's target takes qvFormat; gone widgets leave the chain.
    delete field;
    router.setKeyWindow(&window);
    router.refresh();
    EXPECT_TRUE(router.actionForCommand(QStringLiteral("qvFormat"))->isEnabled());
    // fieldTarget still exists and would still enable qvSearch; the command is off because the
    // registration went with the deleted widget.
    EXPECT_FALSE(router.actionForCommand(QStringLiteral("qvSearch"))->isEnabled());
    EXPECT_FALSE(router.tryToPerform(QStringLiteral("qvSearch"), nullptr));
}

TEST(KeyMappingTest, CommandIsCtrlControlIsMetaOptionIsAlt)
{
    using namespace QVKeyMapping;
    // Shift comes from the upper-case letter, not from the mask, and arrows and function keys
    // arrive as single private-use characters. An empty key gives an empty sequence whatever the
    // mask says.
    struct Case {
        const char* name;
        QString key;
        quint64 mask;
        QKeySequence expected;
    } cases[] = {
        {"Command-S", "s", CommandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Command-Shift by upper case", "S", CommandKeyMask, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Control-G", "g", ControlKeyMask, QKeySequence(Qt::META | Qt::Key_G)},
        {"Command-Option-up arrow", QString(QChar(0xF700)), CommandKeyMask | AlternateKeyMask,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up)},
        {"Command-Control-D", "d", CommandKeyMask | ControlKeyMask, QKeySequence(Qt::CTRL | Qt::META | Qt::Key_D)},
        {"F5", QString(QChar(0xF708)), 0, QKeySequence(Qt::Key_F5)},
        {"Command-1", "1", CommandKeyMask, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"empty", "", CommandKeyMask, QKeySequence()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keySequenceForKeyEquivalentModifierMask(c.key, c.mask), c.expected);
    }
    EXPECT_EQ(maskForModifiers(Qt::ControlModifier | Qt::AltModifier), CommandKeyMask | AlternateKeyMask);
    // The opposite direction: the two bits set in this number must give the same modifiers that
    // the line above turns into a mask.
    EXPECT_EQ(modifiersForMask(0x180000), Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(substituteShortcutsForCommand(QStringLiteral("qvIndent")),
              QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_I)});
    // A command may have several substitutes, and their order counts in this comparison.
    EXPECT_EQ(substituteShortcutsForCommand(QStringLiteral("qvCancelSearch")),
              (QList<QKeySequence>{QKeySequence(Qt::META | Qt::Key_G), QKeySequence(Qt::Key_F3)}));
    // A command without substitutes gives an empty list.
    EXPECT_TRUE(substituteShortcutsForCommand(QStringLiteral("qvSave")).isEmpty());
}

}  // namespace
