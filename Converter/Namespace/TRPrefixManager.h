// One prefix per namespace for a whole conversion, never changed once given. Preference: the
// prefix the input used most for the namespace (counted by TRPrefixSelector at creation),
// "xs" then "xsd" for the XML Schema namespace, a readable segment of the namespace URI (or
// its shortest free leading part), then generated "ns1", "ns2", ...
//
// The XML namespace always has "xml"; "xml" and "xmlns" are never given to another namespace.
// The absent namespace ("") never gets a prefix: prefixForNamespace answers a null string.
//
// Also the namespace manager's source URI generator: "/<prefix>" for a namespace, "local"
// for the absent one.
//
// Orders: namespaces and prefixes of the input are considered in first-met order (a tie of
// counts keeps the first met). Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TROrderedMap.h"
#include "Converter/Namespace/TRSourceURIGenerator.h"

#include <QSet>
#include <QString>

#include <memory>

class TRXSDSchemaInfo;

class TRPrefixManager final : public TRSourceURIGenerator {
public:
    // A manager with the input's own prefixes already given. `schemaInfo` is only read here.
    static std::unique_ptr<TRPrefixManager> prefixManagerWithSchemaInfo(const TRXSDSchemaInfo& schemaInfo);
    // A manager that knows only "xml" (for callers without an analysed input).
    TRPrefixManager();

    QString prefixForNamespace(const QString& namespaceURI);
    QString generateSourceURIForNamespace(const QString& namespaceURI) override;

    bool canUsePrefixForNamespace(const QString& prefix, const QString& namespaceURI) const;
    void usePrefixForNamespace(const QString& prefix, const QString& namespaceURI);
    bool tryToUsePrefixForNamespace(const QString& prefix, const QString& namespaceURI);
    // A prefix made from the URI's segment, recorded; null when none is usable.
    QString tryToUseNamespaceURI(const QString& namespaceURI);
    // A lower-case piece of the URI usable as a prefix (its fragment, a path segment from the
    // end, or what follows its scheme); null when there is none.
    static QString chooseSegmentForNamespace(const QString& namespaceURI);
    static bool canUseSegment(const QString& segment);

    // Marks `prefix` as bound by the input, inside values, to a namespace other than the XML
    // Schema namespace: the XML Schema namespace can then not have it.
    void reservePrefix(const QString& prefix) { m_reservedPrefixes.insert(prefix); }

    // Namespace URI -> prefix, in the order given.
    const TROrderedMap<QString, QString>& prefixMap() const { return m_prefixMap; }
    const QSet<QString>& usedPrefixes() const { return m_usedPrefixes; }
    const QSet<QString>& reservedPrefixes() const { return m_reservedPrefixes; }

private:
    QString firstUsableGeneratedPrefix(const QString& namespaceURI);

    TROrderedMap<QString, QString> m_prefixMap;
    QSet<QString> m_usedPrefixes;
    QSet<QString> m_reservedPrefixes;
    qint64 m_nextGenIndex = 1;
};
