#include "platform/FileWatcher.h"

#include "platform/MainThread.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <atomic>

namespace platform {

// Everything but `alive` is touched on the main thread only.
struct FileWatcher::State {
    ChangeHandler handler;
    std::atomic<bool> alive{true};
    QFileSystemWatcher* watcher = nullptr;  // made by the first request; deleted on the main thread

    QFileSystemWatcher* ensureWatcher(const std::shared_ptr<State>& self)
    {
        if (!watcher) {
            watcher = new QFileSystemWatcher;
            std::weak_ptr<State> weak = self;
            QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, [weak](const QString& path) {
                if (auto state = weak.lock(); state && state->alive)
                    state->handler(path);
            });
        }
        return watcher;
    }
};

FileWatcher::FileWatcher(ChangeHandler handler) : m_state(std::make_shared<State>())
{
    m_state->handler = std::move(handler);
}

FileWatcher::~FileWatcher()
{
    m_state->alive = false;
    // Requests still queued see `alive` false and keep the state (not the watcher) alive.
    performOnMainThread([state = m_state] {
        delete state->watcher;
        state->watcher = nullptr;
    }, false);
}

void FileWatcher::watchPath(const QString& path)
{
    if (path.isEmpty())
        return;
    performOnMainThreadLater([state = m_state, path] {
        if (!state->alive || !QFileInfo::exists(path))
            return;
        // Watching a path twice would report each change twice.
        QFileSystemWatcher* watcher = state->ensureWatcher(state);
        if (!watcher->files().contains(path))
            watcher->addPath(path);
    });
}

void FileWatcher::stopWatchingPath(const QString& path)
{
    if (path.isEmpty())
        return;
    performOnMainThreadLater([state = m_state, path] {
        if (state->alive && state->watcher)
            state->watcher->removePath(path);
    });
}

}  // namespace platform
