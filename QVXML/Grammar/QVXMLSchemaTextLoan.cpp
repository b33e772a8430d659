/*
 * Records which texts were put into the resource cache and removes them on destruction. A URL is
 * listed before its text is stored, so the destructor covers each lent text.
 */
#include "QVXML/Grammar/QVXMLSchemaTextLoan.h"

#include "QVServices/QVSURLCache.h"
#include "platform/Format.h"

QVXMLSchemaTextLoan::~QVXMLSchemaTextLoan()
{
    for (const platform::URL& url : lentURLs())
        QVSURLCache::sharedURLCache()->invalidateCachedObjectForURL(url);
}

platform::URL QVXMLSchemaTextLoan::URLForName(const QString& name) const
{
    const platform::URL url =
        platform::URL::URLWithString(platform::format("quorvel://schema/%p/%@", static_cast<const void*>(this), name));
    return url.isNull() ? url : url.absoluteURL();
}

platform::URL QVXMLSchemaTextLoan::lendTextWithName(const QString& text, const QString& name)
{
    const platform::URL url = URLForName(name);
    if (url.isNull())
        return url;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Lending a name again hands the new text to the cache but lists the URL once, so the
        // destructor invalidates it once.
        if (!m_lentURLs.contains(url))
            m_lentURLs.append(url);
    }
    QVSURLCache::sharedURLCache()->setCachedObjectForURL(text, url);
    return url;
}

QList<platform::URL> QVXMLSchemaTextLoan::lentURLs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lentURLs;
}
