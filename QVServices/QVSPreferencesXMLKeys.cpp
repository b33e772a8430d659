// The XML library's keys of the preferences: fonts, document layout, the 17 scheme colours,
// transformers and node display names. Their defaults are registered by the application,
// except the transformer list (QVXML/Transform/QVXSLTransformerDefaults) and the catalog
// (QVXML/Catalog/QVCatalogPreferences).
#include "QVServices/QVSPreferences.h"

#include <array>
#include <vector>

namespace {

// One row ties a scheme colour to its three faces: the key inside the scheme dictionary, the
// property name announced to observers, and the member that supplies its default. The ValidXML
// row, for example, holds XML.Valid, validXMLColour and defaultValidXMLColor.
struct SchemeColourEntry {
    const char* schemeKey;
    const char* property;
    platform::Colour (QVSPreferences::*defaultColour)() const;
};

// In the order of QVSchemeColour.
const std::array<SchemeColourEntry, QVSchemeColourCount> SchemeColours = {{
    {"Background", "backgroundColour", &QVSPreferences::defaultBackgroundColour},
    {"Caret", "caretColour", &QVSPreferences::defaultCaretColour},
    {"Gutter", "gutterColour", &QVSPreferences::defaultGutterColour},
    {"GutterText", "gutterTextColour", &QVSPreferences::defaultGutterTextColour},
    {"LineHighlight", "lineHighlightColour", &QVSPreferences::defaultLineHighlightColour},
    {"AttributeName", "attributeNameColour", &QVSPreferences::defaultAttributeNameColour},
    {"AttributeValue", "attributeValueColour", &QVSPreferences::defaultAttributeValueColour},
    {"Comment", "commentColour", &QVSPreferences::defaultCommentColor},
    {"Directive", "directiveColour", &QVSPreferences::defaultDirectiveColor},
    {"Element", "elementColour", &QVSPreferences::defaultElementColor},
    {"NamespaceName", "namespaceNameColour", &QVSPreferences::defaultNamespaceNameColour},
    {"NamespaceValue", "namespaceValueColour", &QVSPreferences::defaultNamespaceValueColour},
    {"ProcessingInstruction", "processingInstructionColour", &QVSPreferences::defaultProcessingInstructionColor},
    {"Text", "textColour", &QVSPreferences::defaultTextColor},
    {"XML.Valid", "validXMLColour", &QVSPreferences::defaultValidXMLColor},
    {"XML.Invalid", "invalidXMLColour", &QVSPreferences::defaultInvalidXMLColor},
    {"Completion", "completionColour", &QVSPreferences::defaultCompletionColor},
}};

// The enumerator's number is the row index, and the array access is unchecked. A value must
// therefore lie from 0 to QVSchemeColourCount - 1, and a new enumerator needs its row at the same
// position, or colours get each other's keys and defaults.
const SchemeColourEntry& entry(QVSchemeColour which)
{
    return SchemeColours[static_cast<size_t>(which)];
}

// A device colour given in 255ths, with single-precision components as the text system keeps them.
platform::Colour deviceRGB(int red, int green, int blue)
{
    // The divisor is a float as well, so nothing is cut to an integer: deviceRGB(9, 128, 33) gives
    // about 0.035, 0.502 and 0.129.
    return platform::Colour::rgba(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                                  static_cast<float>(blue) / 255.0f);
}

// Separates "no text" from "empty text": a null string becomes an invalid QVariant, while an empty
// but non-null string stays a value to be stored.
QVariant orNothing(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

}  // namespace

// ---- Fonts and document layout -----------------------------------------------------------

namespace {

// Writes the font in either case but announces the property only when its name or size differs
// from what is stored, so setting the same font again does not stir the observers.
void setFontProperty(QVSPreferences& preferences, const QString& property, const QString& key,
                     const platform::Font& font)
{
    const platform::UserDefaults& d = preferences.defaults();
    // Must be worked out before the write, after which both parts would match the new font. One
    // differing part is enough: the same name at 13 instead of 12 points counts as a change.
    const bool changes = d.objectForKey(QVSFontNameKey(key)) != QVariant(font.name)
                         || d.doubleForKey(QVSFontSizeKey(key)) != font.pointSize;
    if (changes)
        preferences.willChangeValueForKey(property);
    // Stands between the two announcements, so observers can still read the old font at the first
    // and find the new one at the second. Both depend on the same flag, which keeps them paired.
    preferences.setFontForKey(font, key);
    if (changes)
        preferences.didChangeValueForKey(property);
}

}  // namespace

// The font key QVEditor covers two stored values, QVEditor.Font.Name and QVEditor.Font.Size. The
// result is optional, so callers must be ready for no font at all.
std::optional<platform::Font> QVSPreferences::editorFont() { return fontForKey(QVEditorFontKey); }
void QVSPreferences::setEditorFont(const platform::Font& font)
{
    setFontProperty(*this, QStringLiteral("editorFont"), QVEditorFontKey, font);
}
std::optional<platform::Font> QVSPreferences::outlineFont() { return fontForKey(QVOutlineFontKey); }
void QVSPreferences::setOutlineFont(const platform::Font& font)
{
    setFontProperty(*this, QStringLiteral("outlineFont"), QVOutlineFontKey, font);
}
std::optional<platform::Font> QVSPreferences::UIFont() { return fontForKey(QVUIFontKey); }
void QVSPreferences::setUIFont(const platform::Font& font)
{
    setFontProperty(*this, QStringLiteral("UIFont"), QVUIFontKey, font);
}

qint64 QVSPreferences::indentSize() const { return integerValue(QVDocumentIndentSizeKey); }
void QVSPreferences::setIndentSize(qint64 size)
{
    // The first argument is the property name and the second the key in the preferences. The size
    // is passed on as given, with no range check, so zero and negative numbers go through too.
    storeValue(QStringLiteral("indentSize"), QVDocumentIndentSizeKey, size);
}
bool QVSPreferences::useSoftTabs() const { return boolValue(QVDocumentUseSoftTabsKey); }
void QVSPreferences::setUseSoftTabs(bool use)
{
    storeValue(QStringLiteral("useSoftTabs"), QVDocumentUseSoftTabsKey, use);
}
bool QVSPreferences::lineWrap() const { return boolValue(QVDocumentLineWrapKey); }
void QVSPreferences::setLineWrap(bool wrap)
{
    storeValue(QStringLiteral("lineWrap"), QVDocumentLineWrapKey, wrap);
}
bool QVSPreferences::wordWrap() const { return boolValue(QVDocumentWordWrapKey); }
void QVSPreferences::setWordWrap(bool wrap)
{
    storeValue(QStringLiteral("wordWrap"), QVDocumentWordWrapKey, wrap);
}

// A null pointer means that no setting is known and counts as false: only a pointer to true gives
// word wrapping, the other two cases break at characters.
QVSPreferences::LineBreakMode QVSPreferences::lineBreakModeForWordWrap(const bool* wordWrap)
{
    return wordWrap && *wordWrap ? LineBreakByWordWrapping : LineBreakByCharWrapping;
}

QVSPreferences::LineBreakMode QVSPreferences::lineBreakMode() const
{
    // Held in a local variable because the mapping takes a pointer, which has to stay valid during
    // the call.
    const bool wrap = wordWrap();
    return lineBreakModeForWordWrap(&wrap);
}

// ---- The 17 scheme colours ---------------------------------------------------------------

platform::Colour QVSPreferences::defaultBackgroundColour() const { return platform::Colour::white(); }
platform::Colour QVSPreferences::defaultCaretColour() const { return platform::Colour::textColour(); }
// The gutter and the line highlight start out with the same system colour.
platform::Colour QVSPreferences::defaultGutterColour() const { return platform::Colour::controlHighlight(); }
platform::Colour QVSPreferences::defaultGutterTextColour() const { return platform::Colour::gray(); }
platform::Colour QVSPreferences::defaultLineHighlightColour() const { return platform::Colour::controlHighlight(); }
platform::Colour QVSPreferences::defaultAttributeNameColour() const { return deviceRGB(9, 128, 33); }
platform::Colour QVSPreferences::defaultAttributeValueColour() const { return platform::Colour::orange(); }
platform::Colour QVSPreferences::defaultCommentColor() const { return platform::Colour::lightGray(); }
platform::Colour QVSPreferences::defaultDirectiveColor() const { return deviceRGB(76, 90, 125); }
platform::Colour QVSPreferences::defaultElementColor() const { return deviceRGB(9, 16, 128); }
// Namespace names start with the same colour as directives, and namespace values with the same
// orange as attribute values.
platform::Colour QVSPreferences::defaultNamespaceNameColour() const { return deviceRGB(76, 90, 125); }
platform::Colour QVSPreferences::defaultNamespaceValueColour() const { return platform::Colour::orange(); }
platform::Colour QVSPreferences::defaultProcessingInstructionColor() const { return deviceRGB(90, 125, 76); }
platform::Colour QVSPreferences::defaultTextColor() const { return platform::Colour::rgba(0.2f, 0.2f, 0.2f); }
// Valid and invalid XML share one default, in keeping with setSchemeColour, which writes the two
// together.
platform::Colour QVSPreferences::defaultValidXMLColor() const { return platform::Colour::textColour(); }
platform::Colour QVSPreferences::defaultInvalidXMLColor() const { return platform::Colour::textColour(); }
platform::Colour QVSPreferences::defaultCompletionColor() const { return platform::Colour::black(); }

QString QVSPreferences::schemeKey(QVSchemeColour which)
{
    return QString::fromLatin1(entry(which).schemeKey);
}

// The property name is for observers and is not the scheme key: Caret is stored in the scheme,
// caretColour is announced.
QString QVSPreferences::colourProperty(QVSchemeColour which)
{
    return QString::fromLatin1(entry(which).property);
}

platform::Colour QVSPreferences::defaultSchemeColour(QVSchemeColour which) const
{
    // The parentheses are needed, since a call binds more tightly than the member pointer
    // operator.
    return (this->*entry(which).defaultColour)();
}

platform::Colour QVSPreferences::schemeColour(QVSchemeColour which) const
{
    // A colour missing from the current scheme falls back to its default, so callers get a colour
    // in either case. The default is computed on each call, even when the scheme has the colour.
    return currentColourSchemeColourForKey(schemeKey(which)).value_or(defaultSchemeColour(which));
}

void QVSPreferences::setSchemeColour(QVSchemeColour which, const std::optional<platform::Colour>& colour)
{
    // A colour without an RGBA text is ignored: nothing is written and nothing announced. The text
    // also serves below for the comparison with the stored values.
    const QString rgba = RGBAForColor(colour);
    if (rgba.isNull())
        return;
    // The valid and the invalid XML colour are always set together, the named one first.
    std::vector<QVSchemeColour> targets = {which};
    // Setting ValidXML gives the targets ValidXML, InvalidXML; setting InvalidXML gives them the
    // other way round; any other colour stays alone.
    if (which == QVSchemeColour::ValidXML)
        targets.push_back(QVSchemeColour::InvalidXML);
    else if (which == QVSchemeColour::InvalidXML)
        targets.push_back(QVSchemeColour::ValidXML);

    // Read once before the writes, so both targets are compared with their old values. With an
    // empty scheme no target counts as changing, and the writes below run without announcements.
    const QVariantMap scheme = currentColourScheme();
    std::vector<QVSchemeColour> changing;
    for (QVSchemeColour target : targets)
        if (!scheme.isEmpty() && scheme.value(schemeKey(target)) != QVariant(rgba))
            changing.push_back(target);

    // Announcements nest: all that will change come before the first write, and the completed ones
    // follow in reverse order after the last. An observer of one XML colour thus never sees the
    // pair half written.
    for (QVSchemeColour target : changing)
        willChangeValueForKey(colourProperty(target));
    // Goes through all targets, not just the changing ones, so both XML colours are written even
    // if one already had the value.
    for (QVSchemeColour target : targets)
        setCurrentColourSchemeColourForKey(colour, schemeKey(target));
    for (auto it = changing.rbegin(); it != changing.rend(); ++it)
        didChangeValueForKey(colourProperty(*it));
}

// A different scheme may alter any colour, so each of the 17 properties is announced without
// comparing, and the name is not used. Each call needs its didSetCurrentQVXMLColourScheme
// afterwards, or the announcements stay open.
void QVSPreferences::willSetCurrentQVXMLColourScheme(const QString&)
{
    for (int i = 0; i < QVSchemeColourCount; ++i)
        willChangeValueForKey(colourProperty(static_cast<QVSchemeColour>(i)));
}

void QVSPreferences::didSetCurrentQVXMLColourScheme(const QString&)
{
    // Runs from 16 down to 0, the reverse of the opening loop, so that the pairs nest.
    for (int i = QVSchemeColourCount - 1; i >= 0; --i)
        didChangeValueForKey(colourProperty(static_cast<QVSchemeColour>(i)));
}

// ---- Transformers and node names ---------------------------------------------------------

QVariantList QVSPreferences::storedCatalog() const
{
    return listValue(QVCatalogKey);
}
void QVSPreferences::setStoredCatalog(const QVariantList& entries)
{
    // Here the key itself also serves as the property name, so observers of the catalog must use
    // QVCatalog.
    storeValue(QVCatalogKey, QVCatalogKey, entries);
}

QVariantList QVSPreferences::transformers() const { return listValue(QVXSLTransformersKey); }
void QVSPreferences::setTransformers(const QVariantList& configurations)
{
    storeValue(QStringLiteral("transformers"), QVXSLTransformersKey, configurations);
}

QString QVSPreferences::defaultTransformer() const { return stringValue(QVXSLTransformersDefaultKey); }
void QVSPreferences::setDefaultTransformer(const QString& displayName)
{
    // A null name is handed on as an invalid value, meaning no default transformer, and not as an
    // empty text.
    storeValue(QStringLiteral("defaultTransformer"), QVXSLTransformersDefaultKey, orNothing(displayName));
}

QString QVSPreferences::QVSaxonCDylibPath() const { return stringValue(QVXSLTransformersQVSaxonCDylibPathKey); }
void QVSPreferences::setQVSaxonCDylibPath(const QString& path)
{
    // As with the default transformer, a null path is handed on as no value, while an empty one is
    // kept as text.
    storeValue(QStringLiteral("QVSaxonCDylibPath"), QVXSLTransformersQVSaxonCDylibPathKey, orNothing(path));
}

quint64 QVSPreferences::nodeDisplayNameMaxLength() const { return unsignedValue(NodeDisplayNameMaxLengthKey); }
