/*
 * Drives a label through showing a message, fading it out and fading the location back in.
 * display() brings the call to the main thread, the timer's end starts the first fade, and the end
 * of that fade restores the location and starts the second. The state and the generation number
 * together decide whether a finished fade may go on.
 */
#include "app/Window/QVTemporaryMessage.h"

#include "platform/MainThread.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

QVTemporaryMessage::QVTemporaryMessage(QLabel* field, std::function<void()> restoreLocation, QObject* parent)
    : QObject(parent), m_field(field), m_restoreLocation(std::move(restoreLocation))
{
    m_effect = new QGraphicsOpacityEffect(field);
    m_effect->setOpacity(1.0);
    field->setGraphicsEffect(m_effect);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { fadeInDocumentPath(); });
}

double QVTemporaryMessage::opacity() const
{
    return m_effect->opacity();
}

void QVTemporaryMessage::display(const QString& message)
{
    if (platform::isMainThread()) {
        displayOnMainThread(message);
        return;
    }
    // This object may be destroyed before the main thread runs the call; the guarded pointer then
    // turns it into nothing.
    QPointer<QVTemporaryMessage> self(this);
    platform::performOnMainThread(
        [self, message] {
            if (self)
                self->displayOnMainThread(message);
        },
        true);
}

void QVTemporaryMessage::stop()
{
    m_timer.stop();
    if (m_animation)
        m_animation->stop();  // a stopped animation reports no end
    m_effect->setOpacity(1.0);
    m_state = State::Idle;
}

void QVTemporaryMessage::displayOnMainThread(const QString& message)
{
    if (!m_field)
        return;
    // Also resets the opacity to 1, so a message arriving in the middle of a fade is fully visible
    // at once.
    stop();
    ++m_generation;
    m_field->setText(message);
    m_field->setToolTip(message);
    m_state = State::Shown;
    m_timer.start(m_durations.shownMilliseconds);
}

void QVTemporaryMessage::fadeInDocumentPath()
{
    fade(0.0, m_generation, State::FadingOut);
}

void QVTemporaryMessage::fade(double to, quint64 generation, State next)
{
    auto* animation = new QPropertyAnimation(m_effect, "opacity", this);
    animation->setDuration(m_durations.fadeMilliseconds);
    // Starting from the present opacity avoids a jump: 1 to 0 on the way out, 0 to 1 on the way
    // back.
    animation->setStartValue(m_effect->opacity());
    animation->setEndValue(to);
    connect(animation, &QPropertyAnimation::finished, this,
            [this, generation, next] { animationDidStopFinished(generation, next); });
    // Pointer and state are set before start(), since an animation of zero duration can finish
    // inside that call and its handler compares the state. Once it stops, the animation deletes
    // itself and m_animation becomes null.
    m_animation = animation;
    m_state = next;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVTemporaryMessage::animationDidStopFinished(quint64 generation, State finishedState)
{
    // Only the fade of the current message, run to its end, moves on.
    if (generation != m_generation || m_state != finishedState)
        return;
    // The text is exchanged while the opacity is 0, so the change itself is not seen.
    if (finishedState == State::FadingOut) {
        if (m_restoreLocation)
            m_restoreLocation();
        fade(1.0, generation, State::FadingIn);
    } else {
        m_state = State::Idle;
    }
}
