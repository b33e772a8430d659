// Start-up of libxml2 for this layer: the version check and the library's own set-up.
#pragma once

#include <QString>

namespace platform::libxml {

class Library {
public:
    // Call once on the main thread before any other thread parses. Answers false, with the
    // reason in `problem`, when the loaded libxml2 is not a 2.9 release from 2.9.14 on: the
    // layer relies on that series' callback order and context fields.
    static bool initialize(QString* problem = nullptr);
    // Runs libxml2's one-time set-up, once per process, from whichever thread comes first.
    // libxml2 2.9 sets up its dictionaries and locks lazily and without a lock of its own, so
    // two threads making their first document at once can deadlock; every entry point of our
    // layer that makes a libxml2 document, dictionary or parser context calls this first.
    static void ensureInitialized();
    // The loaded library's version number, e.g. 20914.
    static int runtimeVersion();
};

}  // namespace platform::libxml
