/*
 * Exercises row dragging on an array controller by calling its model interface directly, with no
 * view or event loop. Rows carry one-letter names, so a whole arrangement reads as a short string
 * that can be compared after each drop. A drag packs source rows into mime data and hands that to
 * the target's drop method; the tests then check the resulting order, the selection, which drops
 * are refused, and how row removal behaves after a move.
 */
#include "app/Window/QVDNDArrayController.h"

#include <QMimeData>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Names run from "a" in code-unit order, so a count of 5 reads back as "abcde"; counts above 26
// would leave the letters.
QVariantList rowsAB(int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(QVariantMap{{QStringLiteral("Name"), QString(QChar(u'a' + i))}});
    return rows;
}

QString names(const QVDNDArrayController& controller)
{
    QString text;
    for (const QVariant& row : controller.arrangedObjects())
        text += row.toMap().value(QStringLiteral("Name")).toString();
    return text;
}

// Drags `rows` of `from` and drops them on `to` above `row` (or on the row `onRow`).
bool drag(QVDNDArrayController& from, QVDNDArrayController& to, std::vector<int> rows, int row, Qt::DropAction action,
          int onRow = -1)
{
    QModelIndexList indexes;
    for (const int r : rows)
        indexes.append(from.index(r, 0));
    // The caller owns the mime data that the model returns, so it is held here until the drop is
    // over.
    std::unique_ptr<QMimeData> data(from.mimeData(indexes));
    // Qt reports a drop on an item as row -1 with that item as parent, so a given `onRow`
    // overrides `row`.
    return to.dropMimeData(data.get(), action, onRow >= 0 ? -1 : row, 0, onRow >= 0 ? to.index(onRow, 0) : QModelIndex());
}

// The target counts rows before the move, so each dragged row above it lowers the landing place by
// one: rows 0 and 4 dropped at 2 land from 2 - 1 = 1, giving "baecd".
TEST(DNDArrayControllerTest, MovesFollowTheIndexArithmetic)
{
    struct Case {
        const char* name;
        std::vector<int> dragged;
        int target;
        const char* expected;
        std::vector<int> selection;
    } cases[] = {
        {"rows 0 and 1 to row 4 land at 2 and 3", {0, 1}, 4, "cdabe", {2, 3}},
        {"row 3 to row 0 goes first", {3}, 0, "dabce", {0}},
        {"rows on both sides of the target", {0, 4}, 2, "baecd", {1, 2}},
        {"to the end", {1}, 5, "acdeb", {4}},
        {"onto itself", {2}, 2, "abcde", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVDNDArrayController controller;
        controller.setArrangedObjects(rowsAB(5));
        EXPECT_TRUE(drag(controller, controller, c.dragged, c.target, Qt::MoveAction));
        EXPECT_EQ(names(controller), c.expected);
        EXPECT_EQ(controller.selectionIndexes(), c.selection);
    }
}

TEST(DNDArrayControllerTest, CopiesInsertValuesAndKeepTheOriginals)
{
    QVDNDArrayController controller;
    controller.setArrangedObjects(rowsAB(5));
    // Alt held over the own table copies.
    EXPECT_EQ(QVDNDArrayController::dropOperationForDragFromOwnTableModifiers(true, Qt::AltModifier), Qt::CopyAction);
    EXPECT_EQ(QVDNDArrayController::dropOperationForDragFromOwnTableModifiers(true, Qt::NoModifier), Qt::MoveAction);
    EXPECT_EQ(QVDNDArrayController::dropOperationForDragFromOwnTableModifiers(false, Qt::NoModifier), Qt::CopyAction);
    EXPECT_TRUE(drag(controller, controller, {0}, 2, Qt::CopyAction));
    EXPECT_EQ(names(controller), "abacde");
    EXPECT_EQ(controller.selectionIndexes(), std::vector<int>{2});

    // From another table: copies, in row order.
    QVDNDArrayController other;
    other.setArrangedObjects(rowsAB(3));
    // Rows are dragged as 4, 1 ("d", "b") but arrive as "b", "d".
    EXPECT_TRUE(drag(controller, other, {4, 1}, 1, Qt::MoveAction));
    EXPECT_EQ(names(other), "abdbc");
    EXPECT_EQ(other.selectionIndexes(), (std::vector<int>{1, 2}));
    // The source keeps its rows although a move was asked for.
    EXPECT_EQ(names(controller), "abacde");
}

TEST(DNDArrayControllerTest, DropsGoAboveRowsAndForeignDataIsRefused)
{
    QVDNDArrayController controller;
    controller.setArrangedObjects(rowsAB(5));
    // Dropped on row 1: above it.
    EXPECT_TRUE(drag(controller, controller, {4}, -1, Qt::MoveAction, 1));
    EXPECT_EQ(names(controller), "aebcd");
    // The flag is off even though a direct drop with a row as parent is accepted, as just shown.
    EXPECT_FALSE(controller.flags(controller.index(0, 0)).testFlag(Qt::ItemIsDropEnabled));
    // A negative row counts as 0.
    std::unique_ptr<QMimeData> data(controller.mimeData({controller.index(3, 0)}));
    EXPECT_TRUE(controller.acceptDropRowOperation(data.get(), -5, Qt::CopyAction));
    EXPECT_EQ(names(controller), "caebcd");

    QMimeData links;
    links.setUrls({QUrl(QStringLiteral("file:///tmp/a.xml"))});
    // Refused even though the URL type is among the advertised mime types.
    EXPECT_FALSE(controller.dropMimeData(&links, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_EQ(controller.mimeTypes(), (QStringList{"QVDragTypeCopied", "QVDragTypeMoved", "text/uri-list"}));
}

TEST(DNDArrayControllerTest, ViewsRemovalAfterAMoveIsIgnoredOnce)
{
    QVDNDArrayController controller;
    controller.setArrangedObjects(rowsAB(3));
    EXPECT_TRUE(drag(controller, controller, {0}, 3, Qt::MoveAction));
    EXPECT_EQ(names(controller), "bca");
    // The view would now remove the dragged row it believes is still at 0.
    EXPECT_TRUE(controller.removeRows(0, 1));
    EXPECT_EQ(names(controller), "bca");
    // The same call now really removes row 0, the "b" of "bca", so only one removal is swallowed
    // per move.
    EXPECT_TRUE(controller.removeRows(0, 1));
    EXPECT_EQ(names(controller), "ca");
}

}  // namespace
