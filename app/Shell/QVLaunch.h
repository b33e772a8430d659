// The application's run after the process's start-up (QVProcessStartup): the application
// object, the hand-over to a running instance, the document controller's launch, the main
// loop, and a relaunch after it when one was asked for. main() calls it once.
#pragma once

#include <functional>

// Runs the application; answers the process's exit status. `noRedirect`: the option given,
// passed on to a relaunched process.
int QVRunApplication(int& argc, char** argv, bool noRedirect);

// Called once, when the first document window has painted (benchmarks measure start-up to it).
void QVSetFirstWindowPaintHandler(std::function<void()> handler);
