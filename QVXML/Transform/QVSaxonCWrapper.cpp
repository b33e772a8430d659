/*
 * Resolves the entry points of an already loaded library into function pointers and drives a
 * transformation through them. A wrapper is handed out only when the whole set resolved and the
 * interface version agrees, so the other methods call their pointers without testing them. A
 * stylesheet is compiled, run and freed within one call, which leaves the instance as the only
 * library object that lasts between calls. Text and results allocated by the library are copied
 * into Qt types and then given back through its own free functions.
 */
#include "QVXML/Transform/QVSaxonCWrapper.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "platform/DynamicLibrary.h"
#include "platform/StringEncoding.h"

namespace {

// The text is written only while it is still empty, so of several missing symbols the first is the
// one reported, and a caller has to pass an empty string to learn its name.
template <typename Function>
bool lookUp(void* handle, const char* name, Function* function, QString* problem)
{
    *function = reinterpret_cast<Function>(platform::DynamicLibrary::symbol(handle, name));
    if (!*function && problem && problem->isEmpty())
        *problem = QStringLiteral("the entry point %1 is missing").arg(QString::fromLatin1(name));
    return *function != nullptr;
}

platform::Error transformationError(const QString& messages)
{
    return platform::errorWithDescription(
        QVErrorDomain, 0, messages.trimmed().isEmpty() ? QStringLiteral("The transformation failed.") : messages.trimmed());
}

}  // namespace

std::optional<QVSaxonCWrapper> QVSaxonCWrapper::wrapperWithLibrary(void* handle, QString* problem)
{
    QVSaxonCInterfaceVersionFunction version = nullptr;
    QVSaxonCWrapper wrapper;
    bool complete = lookUp(handle, QVSAXONC_INTERFACE_VERSION_SYMBOL, &version, problem);
    complete = lookUp(handle, QVSAXONC_SHARED_INSTANCE_SYMBOL, &wrapper.m_sharedInstance, problem) && complete;
    complete = lookUp(handle, QVSAXONC_COMPILE_SYMBOL, &wrapper.m_compile, problem) && complete;
    complete = lookUp(handle, QVSAXONC_TRANSFORM_SYMBOL, &wrapper.m_transform, problem) && complete;
    complete = lookUp(handle, QVSAXONC_FREE_STYLESHEET_SYMBOL, &wrapper.m_freeStylesheet, problem) && complete;
    complete = lookUp(handle, QVSAXONC_FREE_RESULT_SYMBOL, &wrapper.m_freeResult, problem) && complete;
    complete = lookUp(handle, QVSAXONC_FREE_SYMBOL, &wrapper.m_free, problem) && complete;
    if (!complete)
        return std::nullopt;
    // The casts in lookUp check no signature, so this number is the one test that the pointers fit
    // their declared types. It comes after the completeness test because the version pointer
    // itself may be null before it.
    if (const int found = version(); found != QVSAXONC_INTERFACE_VERSION) {
        if (problem)
            *problem = QStringLiteral("interface version %1, not %2").arg(found).arg(QVSAXONC_INTERFACE_VERSION);
        return std::nullopt;
    }
    return wrapper;
}

// Takes over a string of the library: the copy is made before the memory goes back through m_free.
// A null pointer gives a null string.
QString QVSaxonCWrapper::takeText(char* text) const
{
    if (!text)
        return {};
    const QString taken = QString::fromUtf8(text);
    m_free(text);
    return taken;
}

QVSaxonCInstance* QVSaxonCWrapper::sharedInstanceForSaxonDylibPath(const QString& saxonCDylibPath,
                                                                   QString* message) const
{
    char* reason = nullptr;
    QVSaxonCInstance* instance = m_sharedInstance(saxonCDylibPath.toUtf8().constData(), &reason);
    const QString text = takeText(reason);
    // Overwritten on success too, with a null string when the library gave no reason.
    if (message)
        *message = text;
    return instance;
}

bool QVSaxonCWrapper::transformXMLURLUsingXSLURLResultsError(QVSaxonCInstance* instance, const QString& XMLURL,
                                                             const QString& XSLURL, QString* results,
                                                             platform::Error* error) const
{
    char* compileMessages = nullptr;
    QVSaxonCStylesheet* stylesheet = m_compile(instance, XSLURL.toUtf8().constData(), &compileMessages);
    const QString compiled = takeText(compileMessages);
    if (!stylesheet)
        return platform::setError(error, transformationError(compiled));

    QVSaxonCResult result{};
    m_transform(stylesheet, XMLURL.toUtf8().constData(), &result);
    // The result is read after this, so it must not depend on the stylesheet still being alive.
    m_freeStylesheet(stylesheet);
    const QString messages = compiled + QString::fromUtf8(result.messages ? result.messages : "");
    bool succeeded = result.succeeded == 1;
    // Tested apart from the success flag, so a failed run can still hand back partial output. The
    // explicit length keeps zero bytes, as in UTF-16, where "<" is 00 3C.
    if (results && result.results) {
        const QByteArray bytes(result.results, qsizetype(result.resultsLength));
        const QString name = result.resultsEncoding ? QString::fromUtf8(result.resultsEncoding) : QStringLiteral("UTF-8");
        qint64 badOffset = 0;
        // Undecodable output fails the call even when the library reported success. The result is
        // freed on this path as well, after the name and bytes were copied out of it.
        if (!platform::decodeStrictly(bytes, platform::stringEncodingForIANACharSetName(name), results, &badOffset)) {
            *results = QString();
            m_freeResult(&result);
            return platform::setError(
                error, platform::errorWithDescription(
                           QVErrorDomain, 0,
                           QStringLiteral("The transformation result could not be read as %1 (byte %2).")
                               .arg(name)
                               .arg(badOffset)));
        }
    }
    m_freeResult(&result);
    if (!succeeded)
        return platform::setError(error, transformationError(messages));
    if (!messages.trimmed().isEmpty())
        QVLogFunction(QVLogLevelInformation, "transformation messages: %@", messages.left(4096));
    return true;
}
