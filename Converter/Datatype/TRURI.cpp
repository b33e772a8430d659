/*
 * Checks URI references by plain scans of the text and leaves only the resolving of a relative
 * reference to platform::URL. isAbsolute decides the course of both isValidScheme and
 * resolveURIWithBaseURI.
 */
#include "Converter/Datatype/TRURI.h"

#include "platform/URL.h"

bool TRURI::isValidURI(QStringView text)
{
    return isValidPercent(text) && isValidFragment(text) && isValidScheme(text);
}

bool TRURI::isValidPercent(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        // Both digits must lie inside the text: in "%4" the index i + 2 equals the size, so it
        // fails before text[i + 2] is read.
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1].unicode()) || !isHexDigit(text[i + 2].unicode()))
            return false;
    }
    return true;
}

bool TRURI::isValidScheme(QStringView text)
{
    if (!isAbsolute(text))
        return true;
    const qsizetype colon = text.indexOf(u':');
    // isAbsolute has ensured that a colon exists, so the text is not empty here. ":a", "a:" and
    // "1a:b" are refused, "a+b:c" passes.
    if (colon == 0 || colon == text.size() - 1 || !isAlpha(text.front().unicode()))
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(text[i].unicode()))
            return false;
    }
    return true;
}

QString TRURI::resolveURIWithBaseURI(const QString& reference, const QString& base)
{
    if (isAbsolute(reference) || base.isEmpty())
        return reference;
    const platform::URL resolved =
        platform::URL::URLWithStringRelativeToURL(reference, platform::URL::URLWithString(base));
    return resolved.isNull() ? QString() : resolved.absoluteString();
}

bool TRURI::isAbsolute(QStringView text)
{
    for (const QChar c : text) {
        // Whichever delimiter comes first decides: "a:b/c" is absolute, "a/b:c" is relative.
        if (c == u':')
            return true;
        if (c == u'/' || c == u'?' || c == u'#')
            return false;
    }
    return false;
}
