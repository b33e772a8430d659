/*
 * Brings public identifiers into a form that can be compared: one function collapses white space,
 * the other decodes a URN into the identifier it wraps. Neither calls the other, so an unwrapped
 * URN is not yet normalised. Null passes unchanged through the first and is the second's answer
 * for text without the prefix.
 */
#include "QVXML/Catalog/QVCatalogRule.h"

namespace {

bool isCatalogBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

}  // namespace

QString QVCatalogRule::normalizePublicID(const QString& publicID)
{
    if (publicID.isNull())
        return publicID;
    // Most identifiers are already normal: they are handed back shared, without a copy.
    bool normal = !publicID.startsWith(QLatin1Char(' ')) && !publicID.endsWith(QLatin1Char(' '));
    for (qsizetype i = 0; normal && i < publicID.size(); ++i) {
        const QChar c = publicID[i];
        // Reading i + 1 stays in range: a trailing blank has already cleared `normal`, so a blank
        // met here has a successor.
        normal = !isCatalogBlank(c) || (c == QLatin1Char(' ') && publicID[i + 1] != QLatin1Char(' '));
    }
    if (normal)
        return publicID;
    QString normalized;
    normalized.reserve(publicID.size());
    bool blank = false;
    for (const QChar c : publicID) {
        if (isCatalogBlank(c)) {
            // A run is only remembered here and written before the next character, so leading and
            // trailing runs vanish: " a\t\n b " becomes "a b".
            blank = !normalized.isEmpty();
            continue;
        }
        if (blank)
            normalized += QLatin1Char(' ');
        blank = false;
        normalized += c;
    }
    return normalized.isNull() ? QString(QLatin1String("")) : normalized;
}

QString QVCatalogRule::unwrapPublicIDURN(const QString& urn)
{
    if (!urn.startsWith(PublicIDURNPrefix))
        return QString();
    // The escapes of the public-identifier URN namespace (RFC 3151).
    static const struct {
        const char* escape;
        char character;
    } escapes[] = {{"%2B", '+'}, {"%3A", ':'}, {"%2F", '/'}, {"%3B", ';'},
                   {"%27", '\''}, {"%3F", '?'}, {"%23", '#'}, {"%25", '%'}};
    // Starts empty, not null, so a bare prefix still counts as a URN. "urn:publicid:-:A:B+C" gives
    // "-//A//B C".
    QString id(QLatin1String(""));
    for (qsizetype i = PublicIDURNPrefix.size(); i < urn.size(); ++i) {
        const QChar c = urn[i];
        if (c == QLatin1Char('+')) {
            id += QLatin1Char(' ');
        } else if (c == QLatin1Char(':')) {
            id += QLatin1String("//");
        } else if (c == QLatin1Char(';')) {
            id += QLatin1String("::");
        } else if (c == QLatin1Char('%')) {
            const QStringView code = QStringView(urn).mid(i, 3);
            bool known = false;
            for (const auto& e : escapes)
                if (code == QLatin1String(e.escape)) {
                    id += QLatin1Char(e.character);
                    // Together with the loop's own step this passes all three characters of the
                    // escape.
                    i += 2;
                    known = true;
                    break;
                }
            if (!known)
                id += c;
        } else {
            id += c;
        }
    }
    return id;
}
