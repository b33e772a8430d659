/*
 * Checks how a window's frame changes when its content view is swapped for one of another size.
 * Frames have their origin at the bottom left with y growing upwards, so a window that grows
 * downwards gets a smaller y. A plain swap is checked at once, an animated one after waiting for
 * the window to reach its target frame.
 */
#include "WindowTestSupport.h"

#include "app/Window/QVAnimatedWindowController.h"
#include "app/Window/QVCoordinates.h"

#include <QTest>

using platform::Rect;

namespace {

class AnimatedWindowTest : public WindowTest::WindowFixture {};

// The view has no parent yet; the swap puts it under the controller's content view.
QWidget* viewOfSize(int width, int height)
{
    auto* view = new QWidget;
    view->resize(width, height);
    return view;
}

// With the corner fixed, y + height stays 600, so a height of 200 gives y = 400. With the centre
// fixed at (400, 450), a view of 500 by 400 gives 400 - 250 = 150 and 450 - 200 = 250.
TEST_F(AnimatedWindowTest, SwapsKeepTheFixedCornerOrTheCentre)
{
    struct Case {
        const char* name;
        QSize view;
        bool fixTopLeftCorner;
        Rect expected;  // from a window at {200, 300, 400, 300}
    } cases[] = {
        {"100 taller, top-left fixed: the bottom edge moves down", {400, 400}, true, {200, 200, 400, 400}},
        {"100 wider and taller, centre fixed: origin 50 left and 50 down", {500, 400}, false, {150, 250, 500, 400}},
        {"same size: nothing moves", {400, 300}, true, {200, 300, 400, 300}},
        {"smaller, top-left fixed: the top edge stays", {300, 200}, true, {200, 400, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVAnimatedWindowController controller;
        QVCoordinates::setFrameOfWindow(controller.window(), Rect{200, 300, 400, 300});
        QWidget* view = viewOfSize(c.view.width(), c.view.height());
        view->move(3, 4);
        controller.setContentViewAnimateFixTopLeftCorner(view, false, c.fixTopLeftCorner);
        EXPECT_EQ(QVCoordinates::frameOfWindow(controller.window()), c.expected);
        EXPECT_EQ(controller.currentView(), view);
        EXPECT_EQ(view->parentWidget(), controller.contentView());
        EXPECT_EQ(view->pos(), QPoint(3, 4));  // the view keeps its frame
    }
}

TEST_F(AnimatedWindowTest, AnimatedSwapEndsOnTheSameFrameAndHidesTheOldView)
{
    QVAnimatedWindowController controller;
    QVCoordinates::setFrameOfWindow(controller.window(), Rect{200, 300, 400, 300});
    QWidget* first = viewOfSize(400, 300);
    controller.setContentViewAnimateFixTopLeftCorner(first, false, true);
    controller.showWindow();
    controller.setContentViewAnimateFixTopLeftCorner(viewOfSize(400, 400), true, true);
    // The target is already known while the window is still on its way there.
    EXPECT_EQ(controller.targetFrame(), (Rect{200, 200, 400, 400}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QVCoordinates::frameOfWindow(controller.window()) == controller.targetFrame(); }, 3000));
    EXPECT_FALSE(first->isVisible());
    EXPECT_NE(first->parentWidget(), controller.contentView());
    EXPECT_TRUE(controller.windowShouldClose());
}

}  // namespace
