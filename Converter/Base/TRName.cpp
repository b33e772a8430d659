/*
 * Builds, orders and compares qualified names, with null parts made empty and the hash fixed at
 * construction.
 */
#include "Converter/Base/TRName.h"

#include "platform/Format.h"

namespace {

QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// QString::compare promises only the sign of its result, so this narrows it to the -1, 0 or +1
// that compareNameTo gives.
int sign(int comparison)
{
    return comparison < 0 ? -1 : (comparison > 0 ? 1 : 0);
}

}  // namespace

TRName::TRName(const QString& namespaceURI, const QString& localName)
    : m_namespaceURI(nonNull(namespaceURI)),
      m_localName(nonNull(localName)),
      m_hash(quint64(qHash(m_namespaceURI)) ^ quint64(qHash(m_localName)))
{
}

int TRName::compareNameTo(const TRName& a, const TRName& b)
{
    // QString::compare with Qt::CaseSensitive orders by UTF-16 code unit, not by locale.
    const int byNamespace = a.m_namespaceURI.compare(b.m_namespaceURI, Qt::CaseSensitive);
    if (byNamespace != 0)
        return sign(byNamespace);
    return sign(a.m_localName.compare(b.m_localName, Qt::CaseSensitive));
}

bool TRName::isEqual(const TRName& other) const
{
    // Equal hashes prove nothing: the XOR gives ("a", "b") and ("b", "a") the same hash, so the
    // strings decide.
    return m_hash == other.m_hash && m_namespaceURI == other.m_namespaceURI && m_localName == other.m_localName;
}

QString TRName::description() const
{
    return platform::format("[%@] namespaceURI: %@; localName: %@", "TRName", m_namespaceURI, m_localName);
}
