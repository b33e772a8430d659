/*
 * Saves the thread's handler together with its context on entry and restores both on exit, so
 * nested scopes must end in reverse order.
 */
#include "platform/libxml/StructuredErrorScope.h"

#include <libxml/globals.h>

namespace platform::libxml {

StructuredErrorScope::StructuredErrorScope(xmlStructuredErrorFunc handler, void* context)
    : m_savedHandler(xmlStructuredError), m_savedContext(xmlStructuredErrorContext)
{
    xmlSetStructuredErrorFunc(context, handler);
}

StructuredErrorScope::~StructuredErrorScope()
{
    xmlSetStructuredErrorFunc(m_savedContext, m_savedHandler);
}

}  // namespace platform::libxml
