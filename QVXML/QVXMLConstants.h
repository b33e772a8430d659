// The XML library's colours, fonts and ready-made text-attribute dictionaries, taken from
// the preferences. This holds the part the node model reads (the markup dictionaries, the
// outline and user-interface fonts and the longest node display name); the constant set-up
// that builds them from the preferences and rebuilds them when a preference changes calls
// setValues().
//
// Thread safety: read on any thread (the markup threads read while the main thread rebuilds);
// a reader always gets a complete set, from before or after a rebuild.
#pragma once

#include "platform/Font.h"
#include "platform/TextAttributes.h"

class QVXMLConstants {
public:
    struct Values {
        // Each holds only the foreground colour of its kind of markup.
        platform::TextAttributes elementMarkupDictionary;
        platform::TextAttributes attributeNameMarkupDictionary;
        platform::TextAttributes attributeValueMarkupDictionary;
        platform::TextAttributes namespaceNameMarkupDictionary;
        platform::TextAttributes namespaceValueMarkupDictionary;
        platform::TextAttributes processingInstructionMarkupDictionary;
        platform::TextAttributes commentMarkupDictionary;
        platform::TextAttributes textMarkupDictionary;
        platform::TextAttributes directiveMarkupDictionary;
        platform::Font outlineFont;
        platform::Font UIFont;
        // The user's longest node display name; 0: the document's automatic maximum applies.
        quint64 nodeDisplayNameMaxLength = 0;
    };

    // Until the first setValues(): every dictionary in black, empty fonts, automatic maximum.
    static Values values();
    static void setValues(const Values& values);

    static platform::TextAttributes elementMarkupDictionary() { return values().elementMarkupDictionary; }
    static platform::TextAttributes attributeNameMarkupDictionary() { return values().attributeNameMarkupDictionary; }
    static platform::TextAttributes attributeValueMarkupDictionary() { return values().attributeValueMarkupDictionary; }
    static platform::TextAttributes namespaceNameMarkupDictionary() { return values().namespaceNameMarkupDictionary; }
    static platform::TextAttributes namespaceValueMarkupDictionary() { return values().namespaceValueMarkupDictionary; }
    static platform::TextAttributes processingInstructionMarkupDictionary()
    {
        return values().processingInstructionMarkupDictionary;
    }
    static platform::TextAttributes commentMarkupDictionary() { return values().commentMarkupDictionary; }
    static platform::TextAttributes textMarkupDictionary() { return values().textMarkupDictionary; }
    static platform::TextAttributes directiveMarkupDictionary() { return values().directiveMarkupDictionary; }
    static platform::Font outlineFont() { return values().outlineFont; }
    static platform::Font UIFont() { return values().UIFont; }
    static quint64 nodeDisplayNameMaxLength() { return values().nodeDisplayNameMaxLength; }
};
