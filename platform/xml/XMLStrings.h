// libxml2's strings (UTF-8, null for "none") as Qt strings: one conversion for the whole tree.
#pragma once

#include <QString>
#include <libxml/xmlstring.h>

namespace platform {

// A null libxml2 string becomes a null QString, so callers can tell "none" from "empty".
inline QString xmlText(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

} // namespace platform
