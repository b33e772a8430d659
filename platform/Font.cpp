/*
 * Answers font requests through a table of functions that another part installs, so this code
 * calls no font database itself. Until a table is set, named lookups find nothing and system fonts
 * come back unnamed.
 */
#include "platform/Font.h"

#include "platform/FontLookup.h"

#include <atomic>

namespace platform {

namespace detail {

namespace {
// Not owned: the table must outlive its use. The release store pairs with the acquire load, so a
// reader that sees the pointer also sees the filled table.
std::atomic<const FontLookup*> s_lookup{nullptr};
}  // namespace

const FontLookup* fontLookup()
{
    return s_lookup.load(std::memory_order_acquire);
}

void setFontLookup(const FontLookup* lookup)
{
    s_lookup.store(lookup, std::memory_order_release);
}

}  // namespace detail

std::optional<Font> Font::fontWithNameSize(const QString& name, double size)
{
    if (name.isEmpty() || size < 0)
        return std::nullopt;
    const detail::FontLookup* lookup = detail::fontLookup();
    if (!lookup || !lookup->hasFamily(name))
        return std::nullopt;
    return Font{name, size};
}

static Font fromSystem(bool fixedPitch, double size)
{
    const detail::FontLookup* lookup = detail::fontLookup();
    Font font = lookup ? lookup->systemFont(fixedPitch) : Font{};
    // Zero or a negative size keeps the size that the lookup gave.
    if (size > 0)
        font.pointSize = size;
    return font;
}

Font Font::userFixedPitchFont(double size) { return fromSystem(true, size); }
Font Font::systemFont(double size) { return fromSystem(false, size); }

Font Font::boldFont() const
{
    Font font = *this;
    font.bold = true;
    return font;
}

QString Font::description() const
{
    return QStringLiteral("%1 %2pt").arg(name).arg(pointSize) + (bold ? QStringLiteral(" bold") : QString());
}

}  // namespace platform
