#include "Converter/Datatype/TRAnyURIDatatype.h"

#include <libxml/uri.h>

bool TRAnyURIDatatype::libxmlAcceptsURI(const QString& value)
{
    // libxml2 collapses white space before it checks.
    QByteArray bytes = collapseWhitespace(value).toUtf8();
    if (bytes.isEmpty())
        return true;
    for (char& c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127 || QByteArrayView(" <>\"{}|\\^`'").contains(c))
            c = '_';
    }
    xmlURIPtr uri = xmlParseURI(bytes.constData());
    if (!uri)
        return false;
    xmlFreeURI(uri);
    return true;
}
