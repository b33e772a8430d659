/*
 * Hands out namespace prefixes on demand and remembers each answer. The factory lets the selector
 * place the input's prefixes first; afterwards prefixForNamespace works through its fallbacks, and
 * each grant goes through usePrefixForNamespace, which updates the prefix map and the used set
 * together. A taken prefix is refused to later askers, so the order of requests decides who gets
 * the more readable ones.
 */
#include "Converter/Namespace/TRPrefixManager.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Datatype/TRNaming.h"
#include "Converter/Namespace/TRPrefixSelector.h"

namespace {

// Segments up to this length are used whole; longer ones give their shortest free leading part.
constexpr qsizetype longestWholeSegment = 10;

const QString& xmlPrefix()
{
    static const QString prefix = QStringLiteral("xml");
    return prefix;
}

// A prefix that no document may bind: declaring it is a namespace well-formedness error.
bool isForbiddenPrefix(const QString& prefix)
{
    return prefix == QLatin1String("xmlns");
}

}  // namespace

std::unique_ptr<TRPrefixManager> TRPrefixManager::prefixManagerWithSchemaInfo(const TRXSDSchemaInfo& schemaInfo)
{
    auto manager = std::make_unique<TRPrefixManager>();
    TRPrefixSelector::prefixSelectorWithPrefixManagerSchemaInfo(*manager, schemaInfo).assignPrefixes();
    return manager;
}

TRPrefixManager::TRPrefixManager()
{
    usePrefixForNamespace(xmlPrefix(), TRXMLNamespaceURI);
}

QString TRPrefixManager::prefixForNamespace(const QString& namespaceURI)
{
    if (namespaceURI.isEmpty())
        return QString();
    if (const QString* known = m_prefixMap.find(namespaceURI))
        return *known;
    if (namespaceURI == TRXSDNamespaceURI) {
        // When both are used or reserved, the XML Schema namespace goes through the same steps as
        // other namespaces.
        for (const QString& candidate : {QStringLiteral("xs"), QStringLiteral("xsd")})
            if (tryToUsePrefixForNamespace(candidate, namespaceURI))
                return candidate;
    }
    const QString fromURI = tryToUseNamespaceURI(namespaceURI);
    return fromURI.isNull() ? firstUsableGeneratedPrefix(namespaceURI) : fromURI;
}

// The counter also moves past refused candidates, so no number is tried twice. If the input took
// "ns1", the first call gives "ns2" and the next starts at 3.
QString TRPrefixManager::firstUsableGeneratedPrefix(const QString& namespaceURI)
{
    for (;;) {
        const QString candidate = QStringLiteral("ns") + QString::number(m_nextGenIndex++);
        if (tryToUsePrefixForNamespace(candidate, namespaceURI))
            return candidate;
    }
}

// Asking can itself give the namespace a prefix. The leading slash keeps these URIs apart from
// "local".
QString TRPrefixManager::generateSourceURIForNamespace(const QString& namespaceURI)
{
    if (namespaceURI.isEmpty())
        return QStringLiteral("local");
    return QLatin1Char('/') + prefixForNamespace(namespaceURI);
}

// The used set does not say who holds a prefix, so a namespace's own current prefix is refused as
// well.
bool TRPrefixManager::canUsePrefixForNamespace(const QString& prefix, const QString& namespaceURI) const
{
    if (m_usedPrefixes.contains(prefix) || isForbiddenPrefix(prefix))
        return false;
    return !(m_reservedPrefixes.contains(prefix) && namespaceURI == TRXSDNamespaceURI);
}

// Checks nothing itself: the caller must know the prefix is free, or two namespaces would share
// it.
void TRPrefixManager::usePrefixForNamespace(const QString& prefix, const QString& namespaceURI)
{
    m_usedPrefixes.insert(prefix);
    m_prefixMap.insertOrAssign(namespaceURI, prefix);
}

bool TRPrefixManager::tryToUsePrefixForNamespace(const QString& prefix, const QString& namespaceURI)
{
    if (!canUsePrefixForNamespace(prefix, namespaceURI))
        return false;
    usePrefixForNamespace(prefix, namespaceURI);
    return true;
}

// For the segment "catalog" (7 characters) the first namespace gets "catalog", a second "c" and a
// third "ca", if these are free. The 12-character "transactions" starts at "t".
QString TRPrefixManager::tryToUseNamespaceURI(const QString& namespaceURI)
{
    const QString segment = chooseSegmentForNamespace(namespaceURI);
    if (segment.isNull())
        return QString();
    if (segment.size() <= longestWholeSegment && tryToUsePrefixForNamespace(segment, namespaceURI))
        return segment;
    for (qsizetype length = 1; length <= segment.size(); ++length) {
        const QString part = segment.left(length);
        if (tryToUsePrefixForNamespace(part, namespaceURI))
            return part;
    }
    return QString();
}

QString TRPrefixManager::chooseSegmentForNamespace(const QString& namespaceURI)
{
    qsizetype end = namespaceURI.size();
    const qsizetype hash = namespaceURI.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        const QString fragment = namespaceURI.mid(hash + 1).toLower();
        if (TRNaming::isNCName(fragment))
            return fragment;
        // An unusable fragment is cut off: "a/b/core#" has an empty one, so the path search sees
        // "a/b/core" and finds "core".
        end = hash;
    }
    // Path segments from the end; the character just before `end` is never a separator here,
    // so "a/b/c/" tries "c/" (no name) and then "b". A "/" at the very start, or the "//"
    // of an authority, ends the search.
    while (end >= 2) {
        const qsizetype slash = namespaceURI.lastIndexOf(QLatin1Char('/'), end - 2);
        if (slash <= 0 || namespaceURI[slash - 1] == QLatin1Char('/'))
            break;
        const QString segment = namespaceURI.mid(slash + 1, end - slash - 1).toLower();
        if (canUseSegment(segment))
            return segment;
        end = slash;
    }
    // "urn:books" has no slash and gives "books"; "urn:a:b" leaves "a:b", whose colon makes it no
    // NCName, so the answer is null.
    const qsizetype colon = namespaceURI.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString rest = namespaceURI.mid(colon + 1).toLower();
        if (canUseSegment(rest))
            return rest;
    }
    return QString();
}

// Refusing the two generic words sends the path search one segment back: "a/book/ns" gives "book".
// The comparison is case-sensitive, so callers pass lower case.
bool TRPrefixManager::canUseSegment(const QString& segment)
{
    return TRNaming::isNCName(segment) && segment != QLatin1String("ns") && segment != QLatin1String("namespace");
}
