// The system's font database as Font's lookups reach it: installed by Font::installSystemFonts
// (FontSystemLookup.cpp, the only file of Font that needs the GUI library), so that a process
// that never shows text links no GUI library for the fonts its preferences name.
#pragma once

#include "platform/Font.h"

namespace platform::detail {

struct FontLookup {
    // Whether the system has the family (case-insensitive); false without a QGuiApplication.
    bool (*hasFamily)(const QString& name);
    // The system's fixed-pitch or user-interface font at its own size.
    Font (*systemFont)(bool fixedPitch);
};

// The installed lookup, or null before installSystemFonts ran. Any thread.
const FontLookup* fontLookup();
void setFontLookup(const FontLookup* lookup);

}  // namespace platform::detail
