// The five built-in colour schemes and the operations that put them back.
#include "app/QVPreferences.h"

#include <utility>
#include <vector>

namespace {

using Colours = std::vector<std::pair<QVSchemeColour, QString>>;

// A device colour with single-precision components, as the text system keeps them.
platform::Colour deviceRGB(float red, float green, float blue)
{
    return platform::Colour::rgba(red, green, blue);
}

platform::Colour deviceRGB255(int red, int green, int blue)
{
    // Each component is cast before the division, because integer division would turn every value
    // from 0 to 254 into 0. For example, 144 becomes 144 / 255, about 0.565.
    return deviceRGB(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                     static_cast<float>(blue) / 255.0f);
}

QString hex(const char* digits)
{
    return QVSPreferences::RGBAForHex(QString::fromLatin1(digits));
}

// Serves both as the light scheme's name and as the registered current scheme, so the two texts
// cannot drift apart.
const QString SolarizedName = QStringLiteral("Solarized, by @paledrift");

// A scheme named `name`: every colour its default, then the given colours over them.
QVariantMap builtInScheme(const QVSPreferences& preferences, const QString& name, const Colours& colours)
{
    QVariantMap scheme{{QVColourSchemeNameKey, name}};
    // Walks the enumeration by number, which needs its values to run from 0 to QVSchemeColourCount
    // - 1 without gaps.
    for (int i = 0; i < QVSchemeColourCount; ++i) {
        const auto which = static_cast<QVSchemeColour>(i);
        scheme.insert(QVSPreferences::schemeKey(which),
                      preferences.RGBAForColor(preferences.defaultSchemeColour(which)));
    }
    // Has to follow the defaults: inserting under a key that is already present replaces its
    // value, so the given colour wins. If a colour were listed twice, the later one would stay.
    for (const auto& [which, rgba] : colours)
        scheme.insert(QVSPreferences::schemeKey(which), rgba);
    return scheme;
}

// The colours the light and the dark Solarized schemes share.
Colours solarizedColours(const char* background, const char* gutter)
{
    // GutterText is not listed, so both schemes keep its default colour. The line highlight takes
    // the same value as the gutter; apart from their names, the schemes differ only in that value
    // and the background.
    return {
        {QVSchemeColour::Background, hex(background)},
        {QVSchemeColour::Caret, hex("586e75")},
        {QVSchemeColour::Gutter, hex(gutter)},
        {QVSchemeColour::LineHighlight, hex(gutter)},
        {QVSchemeColour::AttributeName, hex("cb4b16")},
        {QVSchemeColour::AttributeValue, hex("b58900")},
        {QVSchemeColour::Comment, hex("93a1a1")},
        {QVSchemeColour::Directive, hex("586e75")},
        {QVSchemeColour::Element, hex("268bd2")},
        {QVSchemeColour::NamespaceName, hex("859900")},
        {QVSchemeColour::NamespaceValue, hex("b58900")},
        {QVSchemeColour::ProcessingInstruction, hex("859900")},
        {QVSchemeColour::Text, hex("586e75")},
        {QVSchemeColour::ValidXML, hex("586e75")},
        {QVSchemeColour::InvalidXML, hex("586e75")},
        {QVSchemeColour::Completion, hex("586e75")},
    };
}

}  // namespace

QVariantMap QVPreferences::quorvelColourScheme() const
{
    // With no colours to lay over them, this scheme is exactly the default colours at the time of
    // the call.
    return builtInScheme(*this, QStringLiteral("Quorvel"), {});
}

QVariantMap QVPreferences::UmbraColourScheme() const
{
    const QString black = RGBAForColor(platform::Colour::black());
    const QString white = RGBAForColor(platform::Colour::white());
    // Nine colours are replaced; the other eight, such as comments and attribute names, stay at
    // their defaults although the background turns black.
    return builtInScheme(*this, QStringLiteral("Umbra"),
                         {
                             {QVSchemeColour::Background, black},
                             {QVSchemeColour::Caret, white},
                             {QVSchemeColour::Gutter, black},
                             {QVSchemeColour::GutterText, white},
                             {QVSchemeColour::LineHighlight, RGBAForColor(deviceRGB(0.114161f, 0.215215f, 0.104701f))},
                             {QVSchemeColour::Element, RGBAForColor(deviceRGB(0.0f, 0.471301f, 0.934654f))},
                             {QVSchemeColour::Text, white},
                             {QVSchemeColour::ValidXML, white},
                             {QVSchemeColour::InvalidXML, white},
                         });
}

QVariantMap QVPreferences::railsDispatchColourScheme() const
{
    const QString green = RGBAForColor(deviceRGB255(144, 171, 57));
    return builtInScheme(*this, QStringLiteral("2010"),
                         {
                             {QVSchemeColour::AttributeName, RGBAForColor(deviceRGB255(224, 116, 35))},
                             {QVSchemeColour::AttributeValue, green},
                             {QVSchemeColour::Element, RGBAForColor(deviceRGB255(19, 82, 127))},
                             {QVSchemeColour::NamespaceValue, green},
                         });
}

QVariantMap QVPreferences::solarizedColourScheme() const
{
    return builtInScheme(*this, SolarizedName, solarizedColours("fdf6e3", "eee8d5"));
}

QVariantMap QVPreferences::darkSolarizedColourScheme() const
{
    // Needs a name of its own, because merging matches schemes by name and would otherwise replace
    // the light scheme with this one.
    return builtInScheme(*this, QStringLiteral("Dark Solarized, by @paledrift"), solarizedColours("002b36", "073642"));
}

QVariantList QVPreferences::defaultColourSchemes() const
{
    return {quorvelColourScheme(), UmbraColourScheme(), railsDispatchColourScheme(), solarizedColourScheme(),
            darkSolarizedColourScheme()};
}

void QVPreferences::registerDefaultColourSchemes()
{
    // Registered values apply only while the store has none of its own under these keys, so stored
    // schemes and a stored choice win. The current name has to match a scheme in the list
    // registered beside it.
    defaults().registerDefaults(
        {{QVColourSchemesKey, defaultColourSchemes()}, {QVCurrentColourSchemeKey, SolarizedName}});
}

void QVPreferences::revertToDefaultColours()
{
    // Announced as one change of the scheme, so observers rebuild once rather than 17 times.
    const QString name = currentColourSchemeName();
    // The same name is announced before and after, since the colours change but the choice of
    // scheme does not. Leaving between the two calls would leave the announcement unfinished.
    willSetCurrentQVXMLColourScheme(name);
    for (int i = 0; i < QVSchemeColourCount; ++i) {
        const auto which = static_cast<QVSchemeColour>(i);
        setSchemeColour(which, defaultSchemeColour(which));
    }
    didSetCurrentQVXMLColourScheme(name);
}

void QVPreferences::revertToDefaultColourSchemes()
{
    // Changes the user made to a scheme still called "Quorvel" are lost here, while one renamed to
    // "Copy of Quorvel" is kept. The choice of current scheme is not set here.
    for (const QVariant& scheme : defaultColourSchemes())
        mergeColourScheme(scheme.toMap());
}

void QVPreferences::setCurrentColourScheme(const QString& name)
{
    willSetCurrentQVXMLColourScheme(name);
    // The qualified call reaches the base class's setter; without the qualifier this override
    // would call itself endlessly. It stands between the announcements so that observers can see
    // the old colours before it and the new ones after.
    QVSPreferences::setCurrentColourScheme(name);
    didSetCurrentQVXMLColourScheme(name);
}

QVariantMap QVPreferences::copyOfDefaultColourScheme() const
{
    // Caret, Gutter, GutterText, ValidXML, InvalidXML and Completion are the six left out. The
    // order is free, as the map sorts by key.
    static const QVSchemeColour copied[] = {
        QVSchemeColour::Background,     QVSchemeColour::LineHighlight, QVSchemeColour::AttributeName,
        QVSchemeColour::AttributeValue, QVSchemeColour::Comment,       QVSchemeColour::Directive,
        QVSchemeColour::Element,        QVSchemeColour::NamespaceName, QVSchemeColour::NamespaceValue,
        QVSchemeColour::ProcessingInstruction, QVSchemeColour::Text,
    };
    QVariantMap scheme{{QVColourSchemeNameKey, QStringLiteral("Copy of Quorvel")}};
    for (QVSchemeColour which : copied)
        scheme.insert(schemeKey(which), RGBAForColor(defaultSchemeColour(which)));
    // The copy is only handed back; adding it to the stored schemes is up to the caller.
    return scheme;
}
