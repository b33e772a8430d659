#include "platform/UTF8Text.h"

#include <QStringDecoder>

namespace platform {

QString stringFromUTF8(QByteArrayView bytes)
{
    // Only a text that starts with the mark's bytes needs the slower decoder.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString stringFromUTF8(const char* text)
{
    return text ? stringFromUTF8(QByteArrayView(text, qstrlen(text))) : QString();
}

}  // namespace platform
