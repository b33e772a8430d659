// Colours stored as RGBA texts, and colour schemes.
#include "QVServices/QVSPreferences.h"

#include "QVServices/QVSLog.h"

#include <cctype>
#include <cmath>

namespace {

// Scheme names must really be strings. QVariant::toString would also turn a number into text, so a
// numeric "Name" could otherwise match a scheme name that looks like it.
bool isName(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString;
}

// One hexadecimal byte of two ASCII digits; anything else reads 0.
int hexField(const QByteArray& bytes, int at)
{
    // Both digits are checked first because toInt tolerates a sign or leading space: "+5" would
    // read as 5 instead of 0. The uchar cast keeps isxdigit defined for bytes above 127, which
    // non-ASCII text yields in UTF-8.
    if (bytes.size() < at + 2 || !std::isxdigit(uchar(bytes[at])) || !std::isxdigit(uchar(bytes[at + 1])))
        return 0;
    return bytes.mid(at, 2).toInt(nullptr, 16);
}

}  // namespace

QVariantMap QVSPreferences::colourSchemeForName(const QString& name) const
{
    // A null name matches nothing, while an empty one is still compared and can find a scheme
    // whose name is empty.
    if (name.isNull())
        return {};
    // The first match wins when names are duplicated. mergeColourScheme also replaces the first
    // match, so lookup and update reach the same entry.
    for (const QVariant& scheme : colourSchemes()) {
        const QVariant schemeName = scheme.toMap().value(QVColourSchemeNameKey);
        if (isName(schemeName) && schemeName.toString() == name)
            return scheme.toMap();
    }
    return {};
}

QVariantMap QVSPreferences::currentColourScheme() const
{
    return colourSchemeForName(currentColourSchemeName());
}

std::optional<platform::Colour> QVSPreferences::colourForHex(const QString& hex) const
{
    // Going through the RGBA text leaves one parser for both notations. Since unreadable digit
    // pairs become 0, only a wrong length gives no colour here.
    const QString rgba = RGBAForHex(hex);
    return rgba.isNull() ? std::nullopt : colourForRGBA(rgba);
}

std::optional<platform::Colour> QVSPreferences::colourForRGBA(const QString& rgba) const
{
    if (rgba.isNull())
        return std::nullopt;
    const QStringList fields = rgba.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Alpha starts at 1 so that three fields suffice: "1 0.5 0" gives red 1, green 0.5, blue 0,
    // alpha 1.
    double components[4] = {0, 0, 0, 1};
    bool readable = fields.size() == 3 || fields.size() == 4;
    for (qsizetype i = 0; readable && i < fields.size(); ++i) {
        components[i] = fields[i].toDouble(&readable);
        readable = readable && std::isfinite(components[i]);
    }
    if (!readable) {
        QVLog(QVLogLevelInformation, "could not read a colour from \"%@\"", rgba);
        return std::nullopt;
    }
    return platform::Colour::rgba(components[0], components[1], components[2], components[3]);
}

std::optional<platform::Colour> QVSPreferences::colourForKeyForColourScheme(const QString& key,
                                                                            const QVariantMap& scheme) const
{
    // A missing key is an ordinary case and returns without logging, unlike a value of the wrong
    // type below.
    const QVariant value = scheme.value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.metaType().id() != QMetaType::QString) {
        QVLog(QVLogLevelInformation, "colour \"%@\" of colour scheme \"%@\" is not a text: %@", key,
              scheme.value(QVColourSchemeNameKey).toString(), platform::describe(value));
        return std::nullopt;
    }
    return colourForRGBA(value.toString());
}

QString QVSPreferences::RGBAForColor(const std::optional<platform::Colour>& colour) const
{
    // The leading test of the optional guards the dereferences after it. Non-finite components are
    // refused because colourForRGBA would reject their text when reading it back.
    const bool convertible = colour && std::isfinite(colour->red) && std::isfinite(colour->green)
                             && std::isfinite(colour->blue) && std::isfinite(colour->alpha);
    if (!convertible) {
        QVLog(QVLogLevelInformation, "could not convert colour \"%@\" to RGB colour space",
              colour ? colour->description() : QString());
        return QString();
    }
    return platform::format("%f %f %f %f", colour->red, colour->green, colour->blue, colour->alpha);
}

QString QVSPreferences::RGBAForHex(const QString& hex)
{
    if (hex.size() != 6)
        return QString();
    const QByteArray bytes = hex.toUtf8();
    // For example, "FF8000" gives 255/255, 128/255 and 0/255, so the text is "1.000000 0.501961
    // 0.000000 1.0".
    return platform::format("%f %f %f 1.0", hexField(bytes, 0) / 255.0, hexField(bytes, 2) / 255.0,
                            hexField(bytes, 4) / 255.0);
}

void QVSPreferences::registerDefaultRGBAForKey(const QString& rgba, const QString& key)
{
    defaults().registerDefaults({{key, rgba}});
}

void QVSPreferences::registerDefaultColourForKey(const std::optional<platform::Colour>& colour, const QString& key)
{
    const QString rgba = RGBAForColor(colour);
    // A colour that cannot be expressed registers nothing, so a default registered earlier for the
    // key stays in force.
    if (!rgba.isNull())
        registerDefaultRGBAForKey(rgba, key);
}

void QVSPreferences::setRGBAForKeyForColourScheme(const QString& rgba, const QString& key, QVariantMap& scheme)
{
    if (rgba.isNull())
        return;
    scheme.insert(key, rgba);
    // The merge replaces the whole stored entry, not just this key. Pass a complete scheme,
    // because colours missing from the map are lost from the stored one.
    mergeColourScheme(scheme);
}

void QVSPreferences::setColourForKeyForColourScheme(const std::optional<platform::Colour>& colour, const QString& key,
                                                    QVariantMap& scheme)
{
    const QString rgba = RGBAForColor(colour);
    if (!rgba.isNull())
        setRGBAForKeyForColourScheme(rgba, key, scheme);
}

std::optional<platform::Colour> QVSPreferences::currentColourSchemeColourForKey(const QString& key) const
{
    return colourForKeyForColourScheme(key, currentColourScheme());
}

void QVSPreferences::setCurrentColourSchemeColourForKey(const std::optional<platform::Colour>& colour,
                                                        const QString& key)
{
    // This is a local copy; the edit reaches the store through the merge at the end of the setter
    // chain.
    QVariantMap scheme = currentColourScheme();
    if (scheme.isEmpty()) {
        // Storing a scheme without a name would leave a scheme nobody can select.
        QVLog(QVLogLevelInformation, "no colour scheme is named \"%@\"; colour \"%@\" is not stored",
              currentColourSchemeName(), key);
        return;
    }
    setColourForKeyForColourScheme(colour, key, scheme);
}

QVariantList QVSPreferences::colourSchemes() const
{
    QVariantList schemes;
    for (const QVariant& entry : listValue(QVColourSchemesKey)) {
        if (entry.metaType().id() == QMetaType::QVariantMap)
            schemes.append(entry);
        else
            QVLog(QVLogLevelInformation, "ignoring a stored colour scheme that is not a dictionary: %@",
                  platform::describe(entry));
    }
    return schemes;
}

void QVSPreferences::setColourSchemes(const QVariantList& schemes)
{
    storeValue(QStringLiteral("colourSchemes"), QVColourSchemesKey, schemes, false);
}

void QVSPreferences::mergeColourScheme(const QVariantMap& scheme)
{
    // The list read here is already filtered, so writing it back also drops stored entries that
    // are not dictionaries.
    QVariantList schemes = colourSchemes();
    const QVariant name = scheme.value(QVColourSchemeNameKey);
    bool replaced = false;
    for (QVariant& stored : schemes) {
        // A scheme without a string name never matches and is appended. Iterating by reference
        // lets the replacement keep its position in the list.
        if (isName(name) && stored.toMap().value(QVColourSchemeNameKey) == name) {
            stored = scheme;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        schemes.append(scheme);
    setColourSchemes(schemes);
}

QString QVSPreferences::currentColourSchemeName() const
{
    return stringValue(QVCurrentColourSchemeKey);
}

void QVSPreferences::setCurrentColourScheme(const QString& name)
{
    // A null name is passed as an invalid QVariant, distinct from an empty text. The name is not
    // checked against the stored schemes; with an unknown one, currentColourScheme returns an
    // empty map.
    storeValue(QStringLiteral("currentColourScheme"), QVCurrentColourSchemeKey,
               name.isNull() ? QVariant() : QVariant(name));
}

QVariantMap QVSPreferences::copyOfColourScheme(const QVariantMap& scheme) const
{
    QVariantMap copy = scheme;
    const QVariant name = scheme.value(QVColourSchemeNameKey);
    // Inserting under the existing key overwrites the name in the copy only. Nothing is stored,
    // and uniqueness is not checked: copying "Dark" twice gives "Copy of Dark" both times, and
    // merging the second would replace the first.
    copy.insert(QVColourSchemeNameKey, platform::format("Copy of %@", isName(name) ? name.toString() : QString()));
    return copy;
}
