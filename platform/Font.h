// A font as a family name, a size in points and a bold flag (documentation texts set
// names in bold). Looking fonts up needs a QGuiApplication and the GUI layer's lookup
// (installSystemFonts).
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

    // Routes the lookups above to the system's font database. A program that links toQFont
    // or fromQFont has it done before main; other entry points call it once. Until then no
    // family is found and the system fonts are unnamed, as in a process without a
    // QGuiApplication: a program that only parses links no GUI library for its fonts.
    static void installSystemFonts();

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
