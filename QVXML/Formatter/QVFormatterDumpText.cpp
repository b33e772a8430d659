/*
 * Gathers dump pieces through append() and hands over one string from take(), which is called
 * once, after the last piece. The constructor picks the route for both: UTF-8 is decoded on
 * arrival into m_text, whose size is capacity while m_length marks the part in use; other
 * encodings wait in m_bytes.
 */
#include "QVXML/Formatter/QVFormatterDumpText.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "platform/StringEncoding.h"

QVFormatterDumpText::QVFormatterDumpText(const xmlChar* encoding, qsizetype expectedLength)
    : m_utf8(!encoding || xmlStrcasecmp(encoding, reinterpret_cast<const xmlChar*>("UTF-8")) == 0),
      m_decoder(QStringDecoder::Utf8)
{
    if (!m_utf8)
        m_encodingName = QString::fromUtf8(reinterpret_cast<const char*>(encoding));
    if (m_utf8 && expectedLength > 0)
        m_text.resize(expectedLength);
}

bool QVFormatterDumpText::append(const char* bytes, int length)
{
    if (!m_utf8) {
        m_bytes.append(bytes, length);
        return true;
    }
    // An upper bound, so the decoder cannot write past the buffer. Growth is by half at least:
    // size 1000 and needed 1100 give 1500.
    const qsizetype needed = m_length + m_decoder.requiredSpace(length);
    if (needed > m_text.size())
        m_text.resize(qMax(needed, m_text.size() * 3 / 2));
    QChar* const start = m_text.data();
    // The decoder carries a character split between two pieces over to the next call.
    m_length = m_decoder.appendToBuffer(start + m_length, QByteArrayView(bytes, length)) - start;
    return true;
}

QString QVFormatterDumpText::take()
{
    if (m_utf8) {
        // The error state persists across pieces, so one bad sequence anywhere discards the whole
        // text.
        if (m_length == 0 || m_decoder.hasError())
            return QString();
        m_text.truncate(m_length);
        return std::move(m_text);
    }
    if (m_bytes.isEmpty())
        return QString();
    const platform::StringEncoding written = platform::stringEncodingForIANACharSetName(m_encodingName);
    if (written != platform::InvalidStringEncoding) {
        QString text;
        qint64 badOffset = 0;
        // A failure here ends in null, without falling back to detection.
        if (platform::decodeStrictly(m_bytes, written, &text, &badOffset))
            return text;
        QVLogFunction(QVLogLevelInformation, "unable to decode libxml2 document dump from %@ at byte %lld",
                      m_encodingName, badOffset);
        return QString();
    }
    platform::Error error;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(m_bytes, nullptr, &error);
    if (text.isNull())
        QVLogFunction(QVLogLevelInformation, "unable to convert libxml2 document dump to an NSString: %@", error);
    return text;
}
