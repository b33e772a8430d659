/*
 * Wraps dlopen, dlsym and dlclose, checking the path before the loader sees it; a handle from open
 * serves symbol until it is passed to close.
 */
#include "platform/DynamicLibrary.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace platform {

void* DynamicLibrary::open(const QString& path, QString* message)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isAbsolute() || !file.isFile()) {
        if (message)
            *message = QStringLiteral("%1: not an absolute path to an existing file").arg(path);
        return nullptr;
    }
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
    if (!handle && message) {
        // dlerror clears its message when read, so it is called once and kept.
        const char* reason = dlerror();
        *message = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown error");
    }
    return handle;
}

void* DynamicLibrary::symbol(void* handle, const char* name)
{
    // A null handle can mean the global search scope to dlsym, so it is stopped here.
    return handle ? dlsym(handle, name) : nullptr;
}

void DynamicLibrary::close(void* handle)
{
    if (handle)
        dlclose(handle);
}

}  // namespace platform
