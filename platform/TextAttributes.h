// An immutable set of named text attributes (foreground colour, font, paragraph style, the
// XML library's node values, ...), shared cheaply between the runs of attributed strings:
// copying one copies a pointer. Values are QVariants; equal sets are merged into one run,
// so value types must compare with ==.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Attribute names of the text system. Values: Colour, Colour, Font, ParagraphStyle, int
// (1 = single underline), Colour, QString (URL text), QString.
inline const QString ForegroundColourAttributeName = QStringLiteral("ForegroundColour");
inline const QString BackgroundColourAttributeName = QStringLiteral("BackgroundColour");
inline const QString FontAttributeName = QStringLiteral("Font");
inline const QString ParagraphStyleAttributeName = QStringLiteral("ParagraphStyle");
inline const QString UnderlineStyleAttributeName = QStringLiteral("UnderlineStyle");
inline const QString UnderlineColourAttributeName = QStringLiteral("UnderlineColour");
inline const QString LinkAttributeName = QStringLiteral("Link");
inline const QString ToolTipAttributeName = QStringLiteral("ToolTip");

class TextAttributes {
public:
    TextAttributes() = default;
    TextAttributes(std::initializer_list<std::pair<QString, QVariant>> entries);

    bool isEmpty() const { return !m_entries || m_entries->empty(); }
    qsizetype count() const { return m_entries ? static_cast<qsizetype>(m_entries->size()) : 0; }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    // The value of that name; an invalid QVariant when absent.
    QVariant value(const QString& name) const;
    template <typename T>
    T valueAs(const QString& name) const { return value(name).template value<T>(); }
    QStringList names() const;

    // A new set with the name set to the value (an invalid value removes the name).
    TextAttributes withValue(const QString& name, const QVariant& value) const;
    TextAttributes without(const QString& name) const { return withValue(name, QVariant()); }
    // A new set with every entry of `overrides` laid over this one.
    TextAttributes mergedWith(const TextAttributes& overrides) const;

    // "{name = value; ...}" in name order.
    QString description() const;

    friend bool operator==(const TextAttributes& a, const TextAttributes& b);

private:
    struct Entry {
        QString name;
        QVariant value;
    };
    using Entries = std::vector<Entry>;  // sorted by name, names unique

    explicit TextAttributes(Entries entries);
    const QVariant* find(const QString& name) const;

    std::shared_ptr<const Entries> m_entries;
};

}  // namespace platform
