// The scopes' per-thread stack, apart from the forwarder's installation, so that a scope opened
// without installing links no XSLT library.
#include "platform/libxml/XSLTGenericErrors.h"

namespace platform::libxml {

namespace {
thread_local XSLTGenericErrors::Scope* t_innermost = nullptr;
}  // namespace

XSLTGenericErrors::Scope::Scope(xmlGenericErrorFunc channel, void* data, DeferredInstall)
    : m_channel(channel), m_data(data), m_outer(t_innermost)
{
    t_innermost = this;
}

XSLTGenericErrors::Scope::~Scope()
{
    t_innermost = m_outer;
}

const XSLTGenericErrors::Scope* XSLTGenericErrors::innermost()
{
    return t_innermost;
}

}  // namespace platform::libxml
