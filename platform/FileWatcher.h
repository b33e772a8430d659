// Watches files for changes: a write, a change of attributes, a deletion or a move away from
// the watched name each call the change handler once with the watched path. A path that is
// deleted or moved stops being watched; watch it again to follow a file that reappears.
//
// Threads: watchPath and stopWatchingPath may be called from any thread and never wait; the
// requests reach the watcher (which lives on the main thread) in the order they were made.
// The handler runs on the main thread and is not called after the FileWatcher is destroyed.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {

class FileWatcher {
public:
    using ChangeHandler = std::function<void(const QString& path)>;

    explicit FileWatcher(ChangeHandler handler);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // A path that does not exist (yet) is not watched.
    void watchPath(const QString& path);
    void stopWatchingPath(const QString& path);

private:
    struct State;
    std::shared_ptr<State> m_state;  // shared with the requests queued for the main thread
};

}  // namespace platform
