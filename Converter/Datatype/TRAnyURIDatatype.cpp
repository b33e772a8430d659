#include "Converter/Datatype/TRAnyURIDatatype.h"

#include "platform/libxml/Syntax.h"

namespace {

// Letters, digits and "-._~" alone always make a relative path (the common case: names and
// numbers, checked while anyURI is still a candidate type), so they need no parse.
bool isPlainPathSegment(const QString& value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
              u == u'.' || u == u'_' || u == u'~'))
            return false;
    }
    return true;
}

}  // namespace

bool TRAnyURIDatatype::libxmlAcceptsURI(const QString& value)
{
    if (isPlainPathSegment(value))
        return true;
    // libxml2 collapses white space before it checks.
    QByteArray bytes = collapseWhitespace(value).toUtf8();
    if (bytes.isEmpty())
        return true;
    for (char& c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127 || QByteArrayView(" <>\"{}|\\^`'").contains(c))
            c = '_';
    }
    return platform::libxml::Syntax::parsesAsURI(bytes);
}
