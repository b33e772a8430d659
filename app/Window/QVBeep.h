// The one beep of the application. Every beep goes through qvBeep(), which counts it and then
// rings (QApplication::beep() unless a test installed its own ringer), so tests can tell how
// many beeps an action made.
//
// Main thread only.
#pragma once

#include <QtGlobal>

#include <functional>

void qvBeep();

namespace QVBeep {

// Beeps since the process started (or since the last reset).
quint64 count();
void resetCount();
// Null restores QApplication::beep().
void setRinger(std::function<void()> ringer);

}  // namespace QVBeep
