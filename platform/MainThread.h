// Running work on the main thread (the thread of the Qt application object).
#pragma once

#include <functional>

namespace platform {

// True on the application's main thread, and on any thread while no application exists.
bool isMainThread();

// Runs `work` on the main thread. On the main thread it runs at once. From another thread,
// `waitUntilDone` blocks until the main thread has run it; never call it while holding a
// lock the main thread may wait for. Without an application object the work runs at once
// on the calling thread, except work another thread hands over without waiting: that is
// dropped, since no main thread is left to run it (the application has gone) and running it
// on a worker would touch widgets from there.
void performOnMainThread(std::function<void()> work, bool waitUntilDone);

// Queues `work` for a later pass of the main thread's event loop, also when called on it.
void performOnMainThreadLater(std::function<void()> work);

}  // namespace platform
