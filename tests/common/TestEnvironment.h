// Helpers shared by every test executable.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace QuorvelTest {

// The temporary folder that HOME and the XDG_* variables point at for this test process.
QString homeFolder();

// Fixture files under tests/data.
QString dataPath(const QString& relativePath);

// Runs the main thread's event loop until `done` answers true or `timeout` passes; answers `done()`.
bool processEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace QuorvelTest
