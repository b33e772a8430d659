// The temporary messages of a document window's header: a message replaces the document's
// location in the header's path field for 1.5 s, fades out over 0.5 s, and the location fades
// back in over 0.5 s.
//
// Every message carries a generation number. A new message stops whatever fade is running and
// starts its own full 1.5 s; the end of a fade acts only for the message that started it, so a
// message that arrives while an older one fades is shown for its full time and is not cut off
// by the older message's fade ending.
//
// States: idle → shown (timer pending) → fading out → location fading in → idle.
//
// The work runs on the main thread; display() may be called on any thread and then waits for
// the main thread to take the message.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

class QVTemporaryMessage : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Shown, FadingOut, FadingIn };
    struct Durations {
        int shownMilliseconds = 1500;
        int fadeMilliseconds = 500;
    };

    // `field` (not owned; its parent window outlives this object) shows the messages;
    // `restoreLocation` puts the document's location back into it.
    QVTemporaryMessage(QLabel* field, std::function<void()> restoreLocation, QObject* parent = nullptr);

    void display(const QString& message);

    State state() const { return m_state; }
    quint64 generation() const { return m_generation; }
    // The field's opacity now (1 when no fade ever ran).
    double opacity() const;
    void setDurations(Durations durations) { m_durations = durations; }
    const Durations& durations() const { return m_durations; }
    // Stops any pending timer and fade: the field keeps its text at full opacity.
    void stop();

private:
    void displayOnMainThread(const QString& message);
    void fadeInDocumentPath();
    void fade(double to, quint64 generation, State next);
    void animationDidStopFinished(quint64 generation, State finishedState);

    QPointer<QLabel> m_field;
    QGraphicsOpacityEffect* m_effect = nullptr;  // owned by the field
    std::function<void()> m_restoreLocation;
    QTimer m_timer;
    QPointer<QPropertyAnimation> m_animation;
    Durations m_durations;
    State m_state = State::Idle;
    quint64 m_generation = 0;
};
