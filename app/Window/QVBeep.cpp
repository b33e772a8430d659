/*
 * Counts each beep, then sounds it through the installed ringer or, with none, through Qt.
 */
#include "app/Window/QVBeep.h"

#include <QApplication>

namespace {

quint64 beeps = 0;

std::function<void()>& ringer()
{
    static auto* installed = new std::function<void()>;  // outlives exit
    return *installed;
}

}  // namespace

void qvBeep()
{
    // Counted before ringing, so a ringer that calls count() already sees this beep.
    ++beeps;
    if (ringer())
        ringer()();
    else
        QApplication::beep();
}

namespace QVBeep {

quint64 count()
{
    return beeps;
}

void resetCount()
{
    beeps = 0;
}

void setRinger(std::function<void()> newRinger)
{
    ringer() = std::move(newRinger);
}

}  // namespace QVBeep
