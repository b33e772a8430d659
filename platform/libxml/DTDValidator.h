// Validation of a libxml2 tree against the DTD it holds (internal and external subsets read
// with it), through a validity context made and freed for the call. The tree is walked in
// steps: a stop request of the thread (ValidationStop) ends the walk early, answering false.
//
// Threads: any thread; the caller owns the tree for the call.
#pragma once

#include <libxml/valid.h>

namespace platform::libxml {

class DTDValidator {
public:
    // Whether `document` is valid; its problems go to `error` and `warning` with `userData`.
    // False also when no context could be made.
    // The document's URL is lifted while it runs (see the .cpp): a problem callback names
    // the problem's file through fileOfProblem.
    static bool validate(xmlDocPtr document, void* userData, xmlValidityErrorFunc error,
                         xmlValidityWarningFunc warning);
    // The file of `problem` (this thread's last error, read in a problem callback) as libxml2
    // would name it with the document's URL (read before the validation) in place.
    static const char* fileOfProblem(const xmlError* problem, const char* documentURL);
};

}  // namespace platform::libxml
