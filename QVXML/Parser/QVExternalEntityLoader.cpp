/*
 * Answers libxml2's requests for external entities from the shared resource cache. The identifiers
 * are converted and checked, the cache resolves them to an absolute URL and a text, and a
 * non-empty text becomes a new parser input. Every other outcome is a null input, with a log entry
 * once the URL is known.
 */
#include "QVXML/Parser/QVExternalEntityLoader.h"

#include "QVServices/NSURLExtensions.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"
#include "QVXML/Parser/QVParserResources.h"
#include "platform/libxml/EntityLoader.h"

void QVExternalEntityLoader::install()
{
    platform::libxml::EntityLoader::install(&external_entity_loader);
}

xmlParserInputPtr external_entity_loader(const char* URL, const char* baseURL, const char* publicID,
                                         xmlParserCtxtPtr context)
{
    const QString publicIDString = publicID ? QString::fromUtf8(publicID) : QString();
    QString systemIDString = URL ? QString::fromUtf8(URL) : QString();
    const platform::URL base = baseURL && *baseURL
        ? NSURLExtensions::URLWithStringRequiringPercentEscaping(QString::fromUtf8(baseURL))
        : platform::URL();
    // Only the system identifier is dropped, so a public identifier can still find the resource.
    if ((base.isNull() || base.absoluteString().isEmpty()) && QVParserResources::isRelativeReference(systemIDString))
        systemIDString = QString();
    if (systemIDString.isNull() && publicIDString.isNull())
        return nullptr;

    platform::URL absolute;
    platform::Error error;
    const QString text =
        QVSURLCache::sharedURLCache()->contentsOfPublicIDSystemIDRelativeToURLAbsoluteURLEncodingBlockError(
            publicIDString, systemIDString, base, &absolute, nullptr, false, &error);
    // Without an absolute URL there is nothing to name in the log or to give the input as its
    // address.
    if (absolute.isNull() || absolute.absoluteString().isEmpty())
        return nullptr;
    if (text.isNull()) {
        // A missing text without an error is logged as a retrieval still under way, not as a
        // failure.
        if (!error.isNull())
            QVLogFunction(QVLogLevelInformation, "couldn't load %@: %@", absolute.displayString(), error.description());
        else
            QVLogFunction(QVLogLevelInformation, "retrieving %@...", absolute.displayString());
        return nullptr;
    }
    // An empty text is refused as well, so libxml2 never gets a zero-length input from here.
    if (text.isEmpty()) {
        QVLogFunction(QVLogLevelInformation, "%@ has zero length", absolute.displayString());
        return nullptr;
    }
    return platform::libxml::EntityLoader::newInput(context, text, absolute.absoluteString());
}
