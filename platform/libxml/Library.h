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
    // The loaded library's version number, e.g. 20914.
    static int runtimeVersion();
};

}  // namespace platform::libxml
