// A font as a family name, a size in points and a bold flag (documentation texts set
// names in bold). Looking fonts up needs a QGuiApplication.
#pragma once

#include <QFont>
#include <QMetaType>
#include <QString>
#include <optional>

namespace platform {

struct Font {
    QString name;
    double pointSize = 0;
    bool bold = false;

    // The font of that family and size when the system has the family, else nothing.
    static std::optional<Font> fontWithNameSize(const QString& name, double size);
    // The user's fixed-pitch font at the given size (the system's when size is 0).
    static Font userFixedPitchFont(double size);
    // The user-interface font at the given size (the system's when size is 0).
    static Font systemFont(double size);

    QFont toQFont() const;
    static Font fromQFont(const QFont& font);
    // The same family and size in the bold face.
    Font boldFont() const;
    // "<name> <size>pt", then " bold" for the bold face.
    QString description() const;

    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::Font)
