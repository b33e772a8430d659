/*
 * Gathers problems from two sources, libxml2's structured errors and the check of a text against
 * its declared encoding, and sends both through addProblem into the caller's record. For a libxml2
 * error, one helper finds the object it belongs to, another names its kind, and a third copies its
 * details.
 */
#include "QVXML/Parser/QVParseErrors.h"

#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLError.h"
#include "platform/Format.h"
#include "platform/StringEncoder.h"
#include "platform/libxml/ParserContext.h"
#include "platform/libxml/XMLDeclaration.h"

namespace {

// A null pointer stays a null string, which addProblem then passes on as null, so a missing file
// or message is not mistaken for an empty one.
QString fromUTF8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void logMissing(const char* piece)
{
    // Calls the logging function directly so that the entry carries the name "parse_error" and not
    // that of this helper.
    quorvel_log_function(QVLogLevelError, "parse_error", __LINE__, platform::format("%s is NULL!", piece));
}

}  // namespace

void QVParseErrors::addProblem(platform::Error& record, const QString& kind, const QString& file, qint64 line,
                               qint64 column, const QString& message)
{
    // The byte arrays are named locals because the call below takes raw pointers into them;
    // temporaries made in a separate statement would be gone by then.
    const QByteArray kindBytes = kind.toUtf8();
    const QByteArray fileBytes = file.toUtf8();
    const QByteArray messageBytes = message.toUtf8();
    QVXMLError::XMLErrorWithKindFileLineColMessageError(kind.isNull() ? nullptr : kindBytes.constData(),
                                                        file.isNull() ? nullptr : fileBytes.constData(), line,
                                                        column, message.isNull() ? nullptr : messageBytes.constData(),
                                                        &record);
}

void* QVParseErrors::receiverOfLibXMLError(void* userData, const xmlError* error)
{
    if (!error) {
        logMissing("error");
        return nullptr;
    }
    // This test comes before the context is looked at, so an error without a parser context still
    // finds its receiver when user data is given.
    if (userData)
        return userData;
    if (!error->ctxt) {
        logMissing("error->ctxt");
        return nullptr;
    }
    void* receiver = platform::libxml::ParserContext::userData(error->ctxt);
    if (!receiver)
        logMissing("error->ctxt->userData");
    return receiver;
}

QString QVParseErrors::kindForLevel(int level)
{
    // Recoverable and fatal errors share one kind, so the record does not tell them apart.
    if (level == XML_ERR_ERROR || level == XML_ERR_FATAL)
        return QStringLiteral("Parse Error");
    if (level == XML_ERR_WARNING)
        return QStringLiteral("Parse Warning");
    return QStringLiteral("Error");
}

void QVParseErrors::addLibXMLError(platform::Error& record, const QString& kind, const xmlError& error)
{
    addProblem(record, kind, fromUTF8(error.file), error.line, error.int2, fromUTF8(error.message));
}

bool QVParseErrors::checkDeclaredEncoding(platform::Error& record, const QString& text, const char* textName)
{
    const platform::StringEncoding encoding =
        QVSEncodingUtils::encodingFromXMLDeclarationWithStringDefaultEncoding(text, platform::UTF8StringEncoding);
    // The test is strict: a text that declares US-ASCII but holds "é" fails, because a lossy
    // conversion does not count. On success the record is left untouched.
    if (platform::canEncodeStrictly(text, encoding))
        return true;
    addEncodingError(record, text, encoding, textName);
    return false;
}

void QVParseErrors::addEncodingError(platform::Error& record, const QString& text, platform::StringEncoding encoding,
                                     const char* textName)
{
    QString name = QVSEncodingUtils::charSetNameForNSStringEncoding(encoding);
    // An encoding without a charset name is reported under the name written in the declaration, so
    // the message still shows what the document asked for.
    if (name.isEmpty())
        name = platform::libxml::XMLDeclaration::scan(text).encoding;
    QVLogFunction(QVLogLevelInformation, "unable to convert %s string to requested encoding (%@)...", textName, name);
    addProblem(record, QStringLiteral("Encoding Error"), QString(), 1, -1,
               platform::format("Either the specified encoding \"%@\" is unsupported, or else the document cannot be "
                                "converted to this encoding without losing data.",
                                name));
}
