// Validation of a libxml2 tree against the DTD it holds (internal and external subsets read
// with it), through a validity context made and freed for the call.
//
// Threads: any thread; the caller owns the tree for the call.
#pragma once

#include <libxml/valid.h>

namespace platform::libxml {

class DTDValidator {
public:
    // Whether `document` is valid; its problems go to `error` and `warning` with `userData`.
    // False also when no context could be made.
    static bool validate(xmlDocPtr document, void* userData, xmlValidityErrorFunc error,
                         xmlValidityWarningFunc warning);
};

}  // namespace platform::libxml
