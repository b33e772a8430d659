/*
 * Transforms inside the process through two dynamic libraries that are loaded when first needed. A
 * transformation clears its outputs, obtains an instance from QVSaxonC(), writes both texts to a
 * temporary work area and passes the file URLs to the wrapper. Failures go to the log and travel
 * back through the caller's error pointer. The paths are guarded by mutexes, but the loaded handle
 * and the wrapper object are not, so one transformer must not run transformations on two threads
 * at once.
 */
#include "QVXML/Transform/QVXSLTransformerSaxonC.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Transform/QVXSLTransformationWorkArea.h"
#include "platform/DynamicLibrary.h"

namespace {

std::mutex g_defaultPathMutex;
// Constructors that are not given a wrapper path copy this value, so changing it later does not
// reach transformers that already exist.
QString g_defaultQVSaxonDylibPath;  // guarded by g_defaultPathMutex


// Errors made here share one domain and code 0, so the description is what tells one failure from
// another.
platform::Error saxonError(const QString& description)
{
    return platform::errorWithDescription(QVErrorDomain, 0, description);
}

}  // namespace

QVXSLTransformerSaxonC::QVXSLTransformerSaxonC()
    : QVXSLTransformerSaxonC(QStringLiteral("Saxon/C"), defaultQVSaxonDylibPath(), QString())
{
}

QVXSLTransformerSaxonC::QVXSLTransformerSaxonC(const QString& displayName, const QString& saxonCDylibPath)
    : QVXSLTransformerSaxonC(displayName, defaultQVSaxonDylibPath(), saxonCDylibPath)
{
}

// The base class gets a null command path because this kind starts no command; it overrides the
// transformation itself.
QVXSLTransformerSaxonC::QVXSLTransformerSaxonC(const QString& displayName, const QString& QVSaxonDylibPath,
                                               const QString& saxonCDylibPath)
    : QVXSLTransformer(displayName, QString(), QString()), m_QVSaxonDylibPath(QVSaxonDylibPath),
      m_saxonCDylibPath(saxonCDylibPath)
{
}

QVXSLTransformerSaxonC::QVXSLTransformerSaxonC(const QVariantMap& config)
    : QVXSLTransformerSaxonC(configValue(config, QVXSLTransformerConfigKeyDisplayName),
                             configValue(config, QVXSLTransformerConfigKeySaxonCDylibPath))
{
}

void QVXSLTransformerSaxonC::setDefaultTransformer()
{
    QVXSLTransformer::setDefaultTransformer(std::make_shared<QVXSLTransformerSaxonC>());
}

QString QVXSLTransformerSaxonC::defaultQVSaxonDylibPath()
{
    std::lock_guard<std::mutex> lock(g_defaultPathMutex);
    return g_defaultQVSaxonDylibPath;
}

void QVXSLTransformerSaxonC::setDefaultQVSaxonDylibPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_defaultPathMutex);
    g_defaultQVSaxonDylibPath = path;
}

QVariantMap QVXSLTransformerSaxonC::config() const
{
    QVariantMap config = QVXSLTransformer::config();
    // The path is fetched once, so the null test and the inserted value agree even if another
    // thread sets a new path in between.
    const QString path = saxonCDylibPath();
    if (!path.isNull())
        config.insert(QVXSLTransformerConfigKeySaxonCDylibPath, path);
    return config;
}

QString QVXSLTransformerSaxonC::transformerClassName() const { return QStringLiteral("QVXSLTransformerSaxonC"); }
QString QVXSLTransformerSaxonC::transformerTypeDisplayName() const { return QStringLiteral("Saxon/C (External)"); }

// ---- Loading ------------------------------------------------------------------------------

void* QVXSLTransformerSaxonC::loadSaxonDylib(platform::Error* error)
{
    const QString path = saxonCDylibPath();
    // An empty path is caught before the loader sees it, so that the user reads which preference
    // to fill in instead of a loader message.
    if (path.isEmpty()) {
        platform::setError(error, saxonError(QStringLiteral(
                                      "The path to libSaxon.dylib must be specified in the configuration for this "
                                      "Transformer.\n\nOpen Quorvel | Preferences | Transformers and enter the path in "
                                      "the \"Saxon/C Dylib Path\" field.")));
        return nullptr;
    }
    QVLog(QVLogLevelInformation, "loading libSaxon at %@...", path);
    QString message;
    void* handle = platform::DynamicLibrary::open(path, &message);
    if (handle) {
        QVLog(QVLogLevelInformation, "successfully loaded libSaxon");
        return handle;
    }
    QVLog(QVLogLevelInformation, "failed to libSaxon: %s", message);
    platform::setError(error, saxonError(platform::format("Unable to load libSaxon dylib at path %@: %s", path, message)));
    return nullptr;
}

void* QVXSLTransformerSaxonC::loadQVSaxonCDylib(platform::Error* error)
{
    const QString path = QVSaxonDylibPath();
    QVLog(QVLogLevelInformation, "loading libQVSaxonC at %@...", path);
    QString message;
    // The result goes straight into the member, null included. After a failed load the member is
    // therefore still null, and QVSaxonC() tries again on its next call.
    m_QVSaxonDylibImage = platform::DynamicLibrary::open(path, &message);
    if (m_QVSaxonDylibImage) {
        QVLog(QVLogLevelInformation, "successfully loaded libQVSaxonC");
    } else {
        QVLog(QVLogLevelInformation, "failed to libQVSaxonC: %s", message);
        platform::setError(error,
                           saxonError(platform::format("Unable to load libQVSaxonC dylib at path %@: %s", path, message)));
    }
    return m_QVSaxonDylibImage;
}

QVSaxonCInstance* QVXSLTransformerSaxonC::QVSaxonC(platform::Error* error)
{
    // A non-null handle means that loading is done and the block is skipped. The code after it
    // dereferences m_QVSaxonClass, so the handle may stay set only together with a wrapper whose
    // entry points were found; the failure branch below resets it for that reason.
    if (!m_QVSaxonDylibImage) {
        // The user's library comes first, and || stops at the first failure: the wrapper is not
        // opened without it, and the error describes the library that failed.
        if (!loadSaxonDylib(error) || !loadQVSaxonCDylib(error))
            return nullptr;
        QString problem;
        m_QVSaxonClass = QVSaxonCWrapper::wrapperWithLibrary(m_QVSaxonDylibImage, &problem);
        if (!m_QVSaxonClass) {
            // Unloaded again, so that the next transformation tries afresh.
            const QString path = QVSaxonDylibPath();
            QVLog(QVLogLevelInformation, "no QVSaxonC entry points in %@: %@", path, problem);
            platform::DynamicLibrary::close(m_QVSaxonDylibImage);
            m_QVSaxonDylibImage = nullptr;
            platform::setError(error, saxonError(platform::format("no QVSaxonC entry points in %@ (%@)", path, problem)));
            return nullptr;
        }
    }
    QString message;
    // The path is read afresh on each call and handed to the wrapper, also when the libraries are
    // loaded already.
    const QString path = saxonCDylibPath();
    QVSaxonCInstance* instance = m_QVSaxonClass->sharedInstanceForSaxonDylibPath(path, &message);
    if (!instance)
        platform::setError(error, saxonError(platform::format(
                                      "libQVSaxonC cannot use the Saxon-C library at %@: %@", path,
                                      message.isEmpty() ? QStringLiteral("no reason given") : message)));
    return instance;
}

// ---- Transformation -----------------------------------------------------------------------

bool QVXSLTransformerSaxonC::transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(
    const QString& XMLText, const QString&, const QString& XSLText, const QString&, QString* results,
    platform::Error* error)
{
    // Both outputs are optional. They are reset first so that a failure cannot leave results or an
    // error from an earlier call.
    if (results)
        *results = QString();
    if (error)
        *error = platform::Error();
    QVSaxonCInstance* instance = QVSaxonC(error);
    // Without an instance the && stops here, and QVSaxonC() has already filled in the error.
    return instance && transformInWorkArea(instance, XMLText, XSLText, results, error);
}

bool QVXSLTransformerSaxonC::transformInWorkArea(QVSaxonCInstance* instance, const QString& XMLText,
                                                 const QString& XSLText, QString* results, platform::Error* error)
{
    // Failures are collected in a local record because the log lines need a description even when
    // the caller passes no error pointer.
    platform::Error failure;
    const auto area = QVXSLTransformationWorkArea::workAreaWithError(&failure);
    // Returning early is right here alone: no directory exists yet, so there is nothing to remove.
    // Every later path must reach removeDirectory() below.
    if (!area) {
        QVLog(QVLogLevelInformation, "unable to create temporary working directory: %@", failure.description());
        return platform::setError(error, failure);
    }
    bool succeeded = false;
    if (!area->populateWithXMLTextXSLTextError(XMLText, XSLText, &failure)) {
        QVLog(QVLogLevelInformation, "unable to create copy XML and/or XSL to temporary working directory: %@",
              failure.description());
        platform::setError(error, failure);
    } else {
        succeeded = m_QVSaxonClass->transformXMLURLUsingXSLURLResultsError(
            instance, area->XMLURL().absoluteString(), area->XSLURL().absoluteString(), results, &failure);
        if (!succeeded) {
            QVLog(QVLogLevelInformation, "unable to transform: %@", failure.description());
            platform::setError(error, failure);
        }
    }
    // The work area is removed after success and failure alike. A failed removal sets the error
    // but leaves `succeeded` as it was, so callers must judge by the return value and not by
    // whether an error is present.
    if (!area->removeDirectory(&failure)) {
        QVLog(QVLogLevelInformation, "unable to remove temporary working directory %@: %@", area->directory().path(),
              failure.description());
        platform::setError(error, failure);
    }
    return succeeded;
}

QString QVXSLTransformerSaxonC::QVSaxonDylibPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_QVSaxonDylibPath;
}

void QVXSLTransformerSaxonC::setQVSaxonDylibPath(const QString& path)
{
    // A new path counts until the wrapper is loaded; after that QVSaxonC() finds the handle set
    // and does not read this path for loading again.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_QVSaxonDylibPath = path;
}

QString QVXSLTransformerSaxonC::saxonCDylibPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_saxonCDylibPath;
}

void QVXSLTransformerSaxonC::setSaxonCDylibPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_saxonCDylibPath = path;
}
