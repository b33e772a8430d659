// Syntax checks of URI references for the anyURI datatype, and telling absolute URIs from
// relative ones. Every check looks at the string as it is: no trimming, no decoding of
// escapes, and white space is not tested ("a b" passes). Stateless; any thread.
#pragma once

#include <QString>
#include <QStringView>

class TRURI {
public:
    // isValidPercent, isValidFragment and isValidScheme, in that order.
    static bool isValidURI(QStringView text);
    static bool isAlpha(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    static bool isHexDigit(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
    // A letter, a digit, "+", "-" or ".".
    static bool isSchemeCharacter(char16_t c)
    {
        return isAlpha(c) || isDigit(c) || c == u'+' || c == u'-' || c == u'.';
    }
    // Every "%" is followed by two hexadecimal digits.
    static bool isValidPercent(QStringView text);
    // At most one "#".
    static bool isValidFragment(QStringView text) { return text.count(u'#') <= 1; }
    // True for a relative reference; an absolute one needs a scheme: a letter, then scheme
    // characters, and something after the ":".
    static bool isValidScheme(QStringView text);
    // `reference` itself when it is absolute or `base` is empty, else the reference resolved
    // against the base (RFC 3986); null when they do not make a URL.
    static QString resolveURIWithBaseURI(const QString& reference, const QString& base);
    static bool hasFragmentID(QStringView text) { return text.contains(u'#'); }
    // Holds a ":" with none of "/", "?" and "#" before the first one.
    static bool isAbsolute(QStringView text);
};
