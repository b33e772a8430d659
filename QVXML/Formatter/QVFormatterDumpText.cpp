#include "QVXML/Formatter/QVFormatterDumpText.h"

#include "QVServices/QVSLog.h"

QVFormatterDumpText::QVFormatterDumpText(qsizetype expectedLength)
    // A leading U+FEFF would be a character of the document, never a mark.
    : m_decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom)
{
    if (expectedLength > 0)
        m_text.resize(expectedLength);
}

bool QVFormatterDumpText::append(const char* bytes, int length)
{
    const qsizetype needed = m_length + m_decoder.requiredSpace(length);
    if (needed > m_text.size())
        m_text.resize(qMax(needed, m_text.size() * 3 / 2));
    QChar* const start = m_text.data();
    m_length = m_decoder.appendToBuffer(start + m_length, QByteArrayView(bytes, length)) - start;
    return true;
}

QString QVFormatterDumpText::take()
{
    if (m_length == 0)
        return QString();
    if (m_decoder.hasError()) {
        QVLogFunction(QVLogLevelInformation, "unable to convert libxml2 document dump to an NSString: %@",
                      QStringLiteral("invalid UTF-8"));
        return QString();
    }
    m_text.truncate(m_length);
    return std::move(m_text);
}
