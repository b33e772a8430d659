#include "platform/Font.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace platform {

std::optional<Font> Font::fontWithNameSize(const QString& name, double size)
{
    if (name.isEmpty() || size < 0)
        return std::nullopt;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    if (!QFontDatabase::families().contains(name, Qt::CaseInsensitive))
        return std::nullopt;
    return Font{name, size};
}

static Font fromSystem(QFontDatabase::SystemFont kind, double size)
{
    QFont f;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        f = QFontDatabase::systemFont(kind);
    Font font = Font::fromQFont(f);
    if (size > 0)
        font.pointSize = size;
    return font;
}

Font Font::userFixedPitchFont(double size) { return fromSystem(QFontDatabase::FixedFont, size); }
Font Font::systemFont(double size) { return fromSystem(QFontDatabase::GeneralFont, size); }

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
