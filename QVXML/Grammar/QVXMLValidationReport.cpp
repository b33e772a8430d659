/*
 * Turns one libxml2 problem into an entry in the caller's error record. A libxml2 error is split
 * into its fields, the file and message lose their URL credentials, and QVXMLError then does the
 * recording. The only thing kept between calls is the compiled credentials pattern.
 */
#include "QVXML/Grammar/QVXMLValidationReport.h"

#include <climits>

#include "QVXML/Model/QVXMLError.h"

#include <libxml/xmlerror.h>

#include <QRegularExpression>

QByteArray QVXMLValidationReport::documentURLText(const QString& documentURL)
{
    return documentURL.isEmpty() ? QByteArrayLiteral("noname.xml") : documentURL.toUtf8();
}

QByteArray QVXMLValidationReport::UTF8PrefixOfLengthAtMost(const char* text, qsizetype length, qsizetype maxBytes)
{
    if (!text || length <= 0 || maxBytes <= 0)
        return QByteArray("");
    qsizetype end = qMin(length, maxBytes);
    // The start of the last character, then whether all of its bytes are inside the prefix.
    qsizetype start = end - 1;
    // Steps back over continuation bytes (10xxxxxx) to a lead byte. For 61 C3 A9 cut at 2 bytes,
    // start stays at 1, C3 needs 2 bytes, 1 + 2 exceeds 2, and only 61 is kept.
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80)
        --start;
    const unsigned char lead = static_cast<unsigned char>(text[start]);
    const qsizetype needed = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if (start + needed > end)
        end = start;
    return QByteArray(text, end);
}

QString QVXMLValidationReport::stringByStrippingCredentials(const QString& text)
{
    static const QRegularExpression credentials(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/?#\\s'\"<>@]*@"));
    QString stripped = text;
    stripped.replace(credentials, QStringLiteral("\\1"));
    return stripped;
}

void QVXMLValidationReport::reportProblem(platform::Error* error, const char* kind, const char* file, qint64 line,
                                          qint64 column, const char* message)
{
    // These arrays own the bytes passed on as raw pointers, so they must live until the call
    // returns. A null argument stays null rather than becoming an empty string.
    const QByteArray safeFile = file ? stringByStrippingCredentials(QString::fromUtf8(file)).toUtf8() : QByteArray();
    const QByteArray safeMessage =
        message ? stringByStrippingCredentials(QString::fromUtf8(message)).toUtf8() : QByteArray();
    QVXMLError::XMLErrorWithKindFileLineColMessageError(kind, file ? safeFile.constData() : nullptr, line, column,
                                                        message ? safeMessage.constData() : nullptr, error);
}

void QVXMLValidationReport::reportLibxmlError(platform::Error* error, const char* kind, const xmlError& problem)
{
    // libxml2 keeps the column in int2.
    reportProblem(error, kind, problem.file, problem.line, problem.int2, problem.message);
}
