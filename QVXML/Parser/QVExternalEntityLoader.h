// The process-wide external entity loader of libxml2: every libxml2 parse in the process asks
// it for the text of an external entity or DTD that libxml2 loads itself. It takes the text
// from the resource cache without blocking: a remote resource that is not cached yet is not
// available to this parse; the cache fetches it in the background and announces it, and the
// next parse finds it. It keeps no state.
//
// Threads: install once at launch, before any parse; the loader runs on whichever thread
// parses.
#pragma once

#include "platform/LibXMLForward.h"

class QVExternalEntityLoader {
public:
    // Makes external_entity_loader libxml2's loader for the whole process.
    static void install();
};

// The loader: `URL` (the system identifier, often already resolved by libxml2), the base URL
// of the input that names it, the public identifier (UTF-8, each may be null) and the
// libxml2 context. A new input over the text as UTF-8, whose absolute URL is that of the
// resource; null when the entity is not available now (never an error of its own). A
// relative identifier without a base names nothing (it is not taken against the working
// folder); the cache follows only its own schemes and keeps documents from the web away from
// local files.
xmlParserInputPtr external_entity_loader(const char* URL, const char* baseURL, const char* publicID,
                                         xmlParserCtxtPtr context);
