// The XML library's constants built from the preferences: the 17 colours of the current
// colour scheme, the editor, outline and user-interface fonts, the ready-made text
// attributes of each kind of markup, and the longest node display name.
//
// Threads: the constants are an immutable snapshot. The main thread builds a new one when
// an observed preference changes and swaps it in whole; any thread (the markup threads) reads
// the current one without ever seeing a half-built set. Read `sharedConstants()` once when
// several values must belong together (a markup takes all its colours from one snapshot).
#pragma once

#include "QVServices/QVSConstants.h"
#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/TextAttributes.h"

#include <QStringList>
#include <array>
#include <memory>
#include <optional>

// The kinds of markup that have text attributes of their own.
enum class QVXMLMarkupKind {
    Element,
    AttributeName,
    AttributeValue,
    NamespaceName,
    NamespaceValue,
    ProcessingInstruction,
    Comment,
    Text,
    Directive,
    Completion,  // the completion colour, single underline in it, the editor font
    Link,        // a single underline
};
inline constexpr int QVXMLMarkupKindCount = 11;

class QVXMLConstants : public QVSConstants<QVXMLConstants> {
public:
    struct Snapshot {
        std::array<platform::Colour, QVSchemeColourCount> colours;  // by QVSchemeColour
        std::optional<platform::Font> editorFont;  // none when neither stored nor default font exists
        std::optional<platform::Font> outlineFont;
        std::optional<platform::Font> UIFont;
        // Text attributes keyed by the text system's names (ForegroundColourAttributeName, ...).
        std::array<platform::TextAttributes, QVXMLMarkupKindCount> markupDictionaries;
        quint64 nodeDisplayNameMaxLength = 0;  // 0: the document chooses
        quint64 generation = 0;                // counts the builds of this process, from 1

        const platform::Colour& colour(QVSchemeColour which) const { return colours[static_cast<size_t>(which)]; }
        const platform::TextAttributes& markupDictionary(QVXMLMarkupKind kind) const
        {
            return markupDictionaries[static_cast<size_t>(kind)];
        }
    };

    // Builds a new snapshot from the shared preferences and publishes it (main thread).
    static void initializeConstants();
    // The current snapshot, never null (the first use sets the constants up).
    static std::shared_ptr<const Snapshot> sharedConstants();
    // The 3 fonts, the 17 scheme colours and the node display-name length.
    static QStringList observedPreferenceProperties();

    // Each getter reads the current snapshot.
    static platform::Colour colour(QVSchemeColour which) { return sharedConstants()->colour(which); }
    static platform::Colour attributeNameColour() { return colour(QVSchemeColour::AttributeName); }
    static platform::Colour attributeValueColour() { return colour(QVSchemeColour::AttributeValue); }
    static platform::Colour backgroundColour() { return colour(QVSchemeColour::Background); }
    static platform::Colour caretColour() { return colour(QVSchemeColour::Caret); }
    static platform::Colour commentColour() { return colour(QVSchemeColour::Comment); }
    static platform::Colour directiveColour() { return colour(QVSchemeColour::Directive); }
    static platform::Colour elementColour() { return colour(QVSchemeColour::Element); }
    static platform::Colour gutterColour() { return colour(QVSchemeColour::Gutter); }
    static platform::Colour gutterTextColour() { return colour(QVSchemeColour::GutterText); }
    static platform::Colour lineHighlightColour() { return colour(QVSchemeColour::LineHighlight); }
    static platform::Colour namespaceNameColour() { return colour(QVSchemeColour::NamespaceName); }
    static platform::Colour namespaceValueColour() { return colour(QVSchemeColour::NamespaceValue); }
    static platform::Colour processingInstructionColour() { return colour(QVSchemeColour::ProcessingInstruction); }
    static platform::Colour textColour() { return colour(QVSchemeColour::Text); }
    static platform::Colour validXMLColour() { return colour(QVSchemeColour::ValidXML); }
    static platform::Colour invalidXMLColour() { return colour(QVSchemeColour::InvalidXML); }
    static platform::Colour completionColour() { return colour(QVSchemeColour::Completion); }

    // Only opaque white in RGB (every component exactly 1) is white.
    static bool colourIsWhite(const platform::Colour& colour) { return colour == platform::Colour::white(); }
    // Tables alternate their row colours on a white background only.
    static bool tablesShouldUseAlternatingRowBackgroundColors() { return colourIsWhite(backgroundColour()); }

    static std::optional<platform::Font> editorFont() { return sharedConstants()->editorFont; }
    static std::optional<platform::Font> outlineFont() { return sharedConstants()->outlineFont; }
    static std::optional<platform::Font> UIFont() { return sharedConstants()->UIFont; }

    static platform::TextAttributes markupDictionary(QVXMLMarkupKind kind)
    {
        return sharedConstants()->markupDictionary(kind);
    }
    static platform::TextAttributes attributeNameMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::AttributeName); }
    static platform::TextAttributes attributeValueMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::AttributeValue); }
    static platform::TextAttributes commentMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Comment); }
    static platform::TextAttributes directiveMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Directive); }
    static platform::TextAttributes elementMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Element); }
    static platform::TextAttributes namespaceNameMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::NamespaceName); }
    static platform::TextAttributes namespaceValueMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::NamespaceValue); }
    static platform::TextAttributes processingInstructionMarkupDictionary()
    {
        return markupDictionary(QVXMLMarkupKind::ProcessingInstruction);
    }
    static platform::TextAttributes textMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Text); }
    static platform::TextAttributes completionMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Completion); }
    static platform::TextAttributes linkMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Link); }

    static quint64 nodeDisplayNameMaxLength() { return sharedConstants()->nodeDisplayNameMaxLength; }
};
