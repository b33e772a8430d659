// The XML library's constants built from the preferences: the text attributes of each kind
// of markup (only its foreground colour), the outline and user-interface fonts, and the
// longest node display name.
//
// Threads: the constants are an immutable snapshot. The main thread builds a new one when
// an observed preference changes and swaps it in whole; any thread (the markup threads) reads
// the current one without ever seeing a half-built set. Read `sharedConstants()` once when
// several values must belong together.
#pragma once

#include "QVServices/QVSConstants.h"
#include "platform/Colour.h"
#include "platform/Font.h"

#include <QStringList>
#include <array>
#include <memory>
#include <optional>

// The kinds of markup that have their own colour.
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
};
inline constexpr int QVXMLMarkupKindCount = 9;

class QVXMLConstants : public QVSConstants<QVXMLConstants> {
public:
    // The text attributes of one kind of markup.
    struct MarkupAttributes {
        platform::Colour foregroundColour;
        friend bool operator==(const MarkupAttributes&, const MarkupAttributes&) = default;
    };

    struct Snapshot {
        std::array<MarkupAttributes, QVXMLMarkupKindCount> markup;
        std::optional<platform::Font> outlineFont;  // none when neither stored nor default font exists
        std::optional<platform::Font> UIFont;
        quint64 nodeDisplayNameMaxLength = 0;  // 0: the document chooses
        quint64 generation = 0;                // counts the builds of this process, from 1

        const MarkupAttributes& markupAttributes(QVXMLMarkupKind kind) const
        {
            return markup[static_cast<size_t>(kind)];
        }
    };

    // Builds a new snapshot from the shared preferences and publishes it (main thread).
    static void initializeConstants();
    // The current snapshot, never null (the first use sets the constants up).
    static std::shared_ptr<const Snapshot> sharedConstants();
    // The 3 fonts, the 17 scheme colours and the node display-name length.
    static QStringList observedPreferenceProperties();

    static MarkupAttributes markupDictionary(QVXMLMarkupKind kind);
    static MarkupAttributes elementMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Element); }
    static MarkupAttributes attributeNameMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::AttributeName); }
    static MarkupAttributes attributeValueMarkupDictionary()
    {
        return markupDictionary(QVXMLMarkupKind::AttributeValue);
    }
    static MarkupAttributes namespaceNameMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::NamespaceName); }
    static MarkupAttributes namespaceValueMarkupDictionary()
    {
        return markupDictionary(QVXMLMarkupKind::NamespaceValue);
    }
    static MarkupAttributes processingInstructionMarkupDictionary()
    {
        return markupDictionary(QVXMLMarkupKind::ProcessingInstruction);
    }
    static MarkupAttributes commentMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Comment); }
    static MarkupAttributes textMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Text); }
    static MarkupAttributes directiveMarkupDictionary() { return markupDictionary(QVXMLMarkupKind::Directive); }

    static std::optional<platform::Font> outlineFont() { return sharedConstants()->outlineFont; }
    static std::optional<platform::Font> UIFont() { return sharedConstants()->UIFont; }
    static quint64 nodeDisplayNameMaxLength() { return sharedConstants()->nodeDisplayNameMaxLength; }
};
