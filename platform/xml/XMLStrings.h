// libxml2's strings (UTF-8, null for "none") as Qt strings: one conversion for the whole tree.
#pragma once

#include <QString>
#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>

namespace platform {

// A null libxml2 string becomes a null QString, so callers can tell "none" from "empty".
inline QString xmlText(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// libxml2 names text and comment nodes with its own static strings: never freed, never interned.
inline bool isStaticName(const xmlChar* name)
{
    return name == xmlStringText || name == xmlStringTextNoenc || name == xmlStringComment;
}

} // namespace platform
