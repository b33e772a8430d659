/*
 * Swaps a window's content by parking its present child widgets in a hidden holder and adopting
 * the new view. A swap first works out the new frame from the window's and the view's sizes, then
 * parks the old children, and either animates the window's geometry or sets the frame at once. The
 * fades are separate steps for callers to combine; fading in also replaces the content but leaves
 * the window's size alone. The shown view is tracked by a guarded pointer, which turns null if the
 * view is destroyed elsewhere.
 */
#include "app/Window/QVAnimatedWindowController.h"

#include "app/Window/QVCoordinates.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace {

// The platform's frame animations take about this long for a window-sized change.
constexpr int FrameAnimationMilliseconds = 200;
constexpr int FadeMilliseconds = 100;

}  // namespace

QVAnimatedWindowController::QVAnimatedWindowController(QWidget* window)
    : m_window(window ? window : new QWidget), m_keptViews(std::make_unique<QWidget>())
{
}

QVAnimatedWindowController::~QVAnimatedWindowController() = default;

void QVAnimatedWindowController::showWindow()
{
    m_window->show();
}

void QVAnimatedWindowController::removeSubviews()
{
    // findChildren() returns its own list, so reparenting inside the loop does not disturb the
    // iteration. Child dialogs are windows too and stay where they are.
    for (QWidget* child : m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        child->hide();
        child->setParent(m_keptViews.get());
    }
}

void QVAnimatedWindowController::setContentViewAnimateFixTopLeftCorner(QWidget* view, bool animate,
                                                                       bool fixTopLeftCorner)
{
    platform::Rect frame = QVCoordinates::frameOfWindow(m_window.get());
    const QSize container = m_window->size();
    const QSize next = view ? view->size() : QSize();
    const double dW = next.width() - container.width();
    const double dH = next.height() - container.height();
    frame.width += dW;
    frame.height += dH;
    if (fixTopLeftCorner) {
        // The origin is the bottom edge and y grows upwards, so holding the top means lowering the
        // origin by the growth: y 200 and height 300, grown by 100, become y 100 and height 400,
        // with the top still at 500.
        frame.y -= dH;
    } else {
        frame.x -= dW * 0.5;
        frame.y -= dH * 0.5;
    }
    removeSubviews();
    m_targetFrame = frame;
    // An animation still running would go on writing the window's geometry against the new target.
    // Stopping it also disposes of it, through DeleteWhenStopped.
    if (m_frameAnimation)
        m_frameAnimation->stop();
    if (animate && m_window->isVisible()) {
        // Qt animates the client geometry: the frame's target less the window's borders.
        const QRect outer = QVCoordinates::qtRectFromRect(frame).toRect();
        const QMargins borders(m_window->geometry().left() - m_window->frameGeometry().left(),
                               m_window->geometry().top() - m_window->frameGeometry().top(),
                               m_window->frameGeometry().right() - m_window->geometry().right(),
                               m_window->frameGeometry().bottom() - m_window->geometry().bottom());
        auto* animation = new QPropertyAnimation(m_window.get(), "geometry", this);
        animation->setDuration(FrameAnimationMilliseconds);
        animation->setEndValue(outer.marginsRemoved(borders));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        m_frameAnimation = animation;
    } else {
        QVCoordinates::setFrameOfWindow(m_window.get(), frame);
    }
    if (view) {
        // setParent() moves a widget to (0, 0) of its new parent, so the position is read before
        // and restored after.
        const QPoint position = view->pos();
        view->setParent(m_window.get());
        view->move(position);
        view->show();
    }
    m_current = view;
}

void QVAnimatedWindowController::fade(QWidget* widget, double from, double to)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    // The widget takes ownership of the effect and deletes the one it had, so a new fade replaces
    // an earlier one.
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(FadeMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVAnimatedWindowController::fadeOutCurrentContentViewAndIn(QWidget*)
{
    // The container is the window, which cannot carry an effect: its shown view fades.
    if (m_current)
        fade(m_current, 1.0, 0.0);
}

void QVAnimatedWindowController::fadeInNewContentView(QWidget* view)
{
    if (!view)
        return;
    removeSubviews();
    view->setParent(m_window.get());
    view->show();
    m_current = view;
    fade(view, 0.0, 1.0);
}
