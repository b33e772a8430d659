// The converter's qualified name: a namespace URI ("" for none) and a local name.
//
// A value type: copies are equal and interchangeable in every map and set. Equality and
// order compare UTF-16 code units exactly (no case folding, no canonical equivalence);
// the order is by namespace URI first, then local name, so names without a namespace sort
// before all others. The hash is computed once, at construction, because names key most
// maps of inference and of the XML Schema model.
//
// Immutable; safe to share between threads.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <functional>

class TRName {
public:
    // The empty local name in no namespace (for containers that need a default).
    TRName() : TRName(QString(), QString()) {}
    // A null string is taken as the empty string: both parts are always strings.
    TRName(const QString& namespaceURI, const QString& localName);

    static TRName nameWithNamespaceURILocalName(const QString& namespaceURI, const QString& localName)
    {
        return TRName(namespaceURI, localName);
    }

    // -1, 0 or +1: namespace URIs first, then local names, by UTF-16 code unit.
    static int compareNameTo(const TRName& a, const TRName& b);
    int compare(const TRName& other) const { return compareNameTo(*this, other); }

    // Rejects on differing hashes before it compares any string.
    bool isEqual(const TRName& other) const;
    quint64 hash() const { return m_hash; }

    const QString& namespaceURI() const { return m_namespaceURI; }
    const QString& localName() const { return m_localName; }

    // "[TRName] namespaceURI: %@; localName: %@" (diagnostics).
    QString description() const;

    friend bool operator==(const TRName& a, const TRName& b) { return a.isEqual(b); }
    friend std::strong_ordering operator<=>(const TRName& a, const TRName& b)
    {
        return compareNameTo(a, b) <=> 0;
    }

private:
    QString m_namespaceURI;
    QString m_localName;
    quint64 m_hash = 0;
};

inline size_t qHash(const TRName& name, size_t seed = 0) noexcept
{
    return size_t(name.hash()) ^ seed;
}

template <>
struct std::hash<TRName> {
    size_t operator()(const TRName& name) const noexcept { return size_t(name.hash()); }
};
