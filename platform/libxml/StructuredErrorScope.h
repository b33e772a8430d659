// Points this thread's libxml2 structured error handler at a handler of the caller's (or at
// none) for the life of a scope, and puts back the one that was there.
//
// Why: stock libxml2 2.9.14 gives the thread-wide structured handler priority over the
// callbacks of a context whenever that context has no structured handler of its own (the
// validity callbacks of a DTD validation, the SAX error callbacks of a parser context), and
// sends it the problems of the documents it reads by itself (schema includes and imports).
// A handler left installed by an earlier piece of work on this thread would receive them.
//
// Threads: the handler is libxml2's per-thread one; a scope affects its own thread only.
#pragma once

#include <libxml/xmlerror.h>

namespace platform::libxml {

class StructuredErrorScope {
public:
    // `handler` null: no thread-wide handler inside the scope, so each context's own
    // callbacks are used (and problems of contexts without callbacks are dropped).
    StructuredErrorScope(xmlStructuredErrorFunc handler, void* context);
    ~StructuredErrorScope();
    StructuredErrorScope(const StructuredErrorScope&) = delete;
    StructuredErrorScope& operator=(const StructuredErrorScope&) = delete;

private:
    xmlStructuredErrorFunc m_savedHandler;
    void* m_savedContext;
};

}  // namespace platform::libxml
