/*
 * Passes character and URI questions straight to libxml2, keeping nothing between calls, so the
 * answers are libxml2's own.
 */
#include "platform/libxml/Syntax.h"

#include <libxml/chvalid.h>
#include <libxml/uri.h>

namespace platform::libxml {

bool Syntax::isBaseChar(unsigned int c)
{
    return xmlIsBaseChar(c);
}

bool Syntax::isIdeographic(unsigned int c)
{
    return xmlIsIdeographic(c);
}

bool Syntax::isDigit(unsigned int c)
{
    return xmlIsDigit(c);
}

bool Syntax::isCombining(unsigned int c)
{
    return xmlIsCombining(c);
}

bool Syntax::isExtender(unsigned int c)
{
    return xmlIsExtender(c);
}

bool Syntax::parsesAsURI(const QByteArray& bytes)
{
    xmlURIPtr uri = xmlParseURI(bytes.constData());
    if (!uri)
        return false;
    // The parsed URI serves only as proof of success; it belongs to this function and would leak
    // if not freed.
    xmlFreeURI(uri);
    return true;
}

}  // namespace platform::libxml
