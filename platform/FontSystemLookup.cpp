#include "platform/FontLookup.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace platform {

namespace {

bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool hasFamily(const QString& name)
{
    return hasGuiApplication() && QFontDatabase::families().contains(name, Qt::CaseInsensitive);
}

Font systemFont(bool fixedPitch)
{
    QFont font;
    if (hasGuiApplication())
        font = QFontDatabase::systemFont(fixedPitch ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    return Font::fromQFont(font);
}

const detail::FontLookup SystemLookup{&hasFamily, &systemFont};

// Every program that turns fonts into QFonts (all GUI code) links this file, and so finds
// the system's fonts even when its entry point does not install them.
[[maybe_unused]] const bool InstalledWithTheConversions = (detail::setFontLookup(&SystemLookup), true);

}  // namespace

void Font::installSystemFonts()
{
    detail::setFontLookup(&SystemLookup);
}

QFont Font::toQFont() const
{
    QFont f(name);
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

Font Font::fromQFont(const QFont& font)
{
    return Font{font.family(), font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize())};
}

}  // namespace platform
