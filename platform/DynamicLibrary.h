// Loading a shared library at run time: the stand-in for the platform's dynamic loader, as the
// Saxon-C transformer uses it.
//
// Only an absolute path to an existing regular file is handed to the loader: a bare or
// relative name would make it search LD_LIBRARY_PATH and the system folders, and load
// whatever it finds there.
//
// Threads: any thread; the loader serialises itself.
#pragma once

#include <QString>

namespace platform {

class DynamicLibrary {
public:
    // The handle of the library at `path`, loaded with every symbol bound at once (a library
    // already in the process is not loaded again); null with the reason in `message` (the
    // loader's own text when it refused).
    static void* open(const QString& path, QString* message);
    // The address of `name` in the library, or null.
    static void* symbol(void* handle, const char* name);
    // Unloads the library (it stays while other handles of it are open).
    static void close(void* handle);
};

}  // namespace platform
