// Helpers shared by every test executable.
#pragma once

#include "UserFolders.h"

#include <QString>
#include <chrono>
#include <functional>

namespace QuorvelTest {

// The temporary folder that HOME and the XDG_* variables point at for this test process.
QString homeFolder();

// Fixture files under tests/data.
QString dataPath(const QString& relativePath);

// Expects `actual` to equal the golden file tests/data/<relativePath>. With QUORVEL_UPDATE_GOLDEN
// set, rewrites the file instead (review the difference before committing it).
void expectGoldenFile(const QString& relativePath, const QString& actual);

// Runs `work(0)` and `work(1)` on two threads released at the same moment (so that they really
// overlap, for ThreadSanitizer), and returns once both are done.
void runOnTwoThreadsAtOnce(const std::function<void(int index)>& work);

// Runs the main thread's event loop until `done` answers true or `timeout` passes; answers `done()`.
bool processEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace QuorvelTest
