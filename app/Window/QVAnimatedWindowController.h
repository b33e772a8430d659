// The base of the auxiliary windows that show one of several content views at a time
// (preferences, feedback, crash and error reports, derive). Swapping the view resizes the
// window by the difference in size, with or without an animation of its frame, keeping either
// its top-left corner or its centre in place.
//
// The window itself is the fixed container; the shown view is its only child widget. A view
// swapped out is kept (hidden) by the controller, so a subclass may show it again.
//
// Main thread only.
#pragma once

#include "platform/Rect.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPropertyAnimation;

class QVAnimatedWindowController : public QObject {
    Q_OBJECT

public:
    // Owns `window` (a new plain window when null).
    explicit QVAnimatedWindowController(QWidget* window = nullptr);
    ~QVAnimatedWindowController() override;

    QWidget* window() const { return m_window.get(); }
    // The fixed container: the window itself.
    QWidget* contentView() const { return m_window.get(); }
    // The view shown now (null before the first swap).
    QWidget* currentView() const { return m_current; }

    virtual void showWindow();
    // The close button always closes the window.
    virtual bool windowShouldClose() { return true; }

    // Grows the window by the new view's size less the container's and shows the view. With
    // `fixTopLeftCorner` the top and left edges stay, else the centre stays. `animate` moves
    // the frame in an animation of the platform's usual length.
    void setContentViewAnimateFixTopLeftCorner(QWidget* view, bool animate, bool fixTopLeftCorner);
    // The frame the last swap aimed at (bottom-left coordinates).
    platform::Rect targetFrame() const { return m_targetFrame; }

    // Fades the shown view out over 0.1 s (the argument is not used).
    void fadeOutCurrentContentViewAndIn(QWidget* view);
    // Makes `view` the only child and fades it in over 0.1 s.
    void fadeInNewContentView(QWidget* view);

private:
    void removeSubviews();
    void fade(QWidget* widget, double from, double to);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QWidget> m_keptViews;  // hidden holder of the views swapped out
    QPointer<QWidget> m_current;
    QPointer<QPropertyAnimation> m_frameAnimation;
    platform::Rect m_targetFrame;
};
