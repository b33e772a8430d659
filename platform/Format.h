// printf-style formatting with the platform's "%@" (an object's description).
//
//   platform::format("%s:%d:%p  %@", __func__, __LINE__, this, text)
//
// Rules the rest of the system depends on: "%@" of a null QString, a null pointer or
// nullptr prints "(null)"; "%p" of a null pointer prints "0x0"; "%s" of a null C string
// prints "(null)". Length modifiers (h, l, ll, q, z, j, t) are accepted and ignored: every
// integer is widened to 64 bits. A missing argument formats as null.
#pragma once

#include <QString>
#include <QVariant>
#include <concepts>
#include <initializer_list>
#include <memory>
#include <type_traits>

namespace platform {

class FormatArg {
public:
    enum class Kind { Null, String, Signed, Unsigned, Double, Pointer };

    FormatArg(std::nullptr_t) {}
    FormatArg(const QString& s) : m_kind(s.isNull() ? Kind::Null : Kind::String), m_string(s) {}
    FormatArg(const char* s) : m_kind(s ? Kind::String : Kind::Null), m_string(s ? QString::fromUtf8(s) : QString()) {}
    FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}
    FormatArg(const std::string& s) : m_kind(Kind::String), m_string(QString::fromStdString(s)) {}
    FormatArg(QLatin1String s) : m_kind(Kind::String), m_string(s) {}
    FormatArg(bool b) : m_kind(Kind::Signed), m_signed(b ? 1 : 0) {}
    FormatArg(QChar c) : m_kind(Kind::Unsigned), m_unsigned(c.unicode()) {}
    FormatArg(double d) : m_kind(Kind::Double), m_double(d) {}
    FormatArg(float f) : m_kind(Kind::Double), m_double(f) {}
    FormatArg(const QVariant& v);

    template <std::signed_integral T>
    FormatArg(T v) : m_kind(Kind::Signed), m_signed(static_cast<qint64>(v)) {}
    template <std::unsigned_integral T>
    FormatArg(T v) : m_kind(Kind::Unsigned), m_unsigned(static_cast<quint64>(v)) {}
    template <typename T>
        requires std::is_enum_v<T>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}

    // Objects with a description() print it for "%@" and their address for "%p".
    template <typename T>
        requires requires(const T& t) { { t.description() } -> std::convertible_to<QString>; }
    FormatArg(const T& object) : m_kind(Kind::String), m_string(object.description()), m_pointer(&object) {}

    template <typename T>
    FormatArg(T* pointer) : m_kind(pointer ? Kind::Pointer : Kind::Null), m_pointer(pointer)
    {
        // The void test first: clang refuses even to name `const void&` in the requirement.
        if constexpr (!std::is_void_v<T>) {
            if constexpr (requires(const T& t) { { t.description() } -> std::convertible_to<QString>; }) {
                if (pointer) {
                    m_kind = Kind::String;
                    m_string = pointer->description();
                }
            }
        }
    }
    template <typename T>
    FormatArg(const std::shared_ptr<T>& p) : FormatArg(p.get()) {}

    Kind kind() const { return m_kind; }
    // The text "%@" prints.
    QString objectText() const;
    qint64 asSigned() const;
    quint64 asUnsigned() const;
    double asDouble() const;
    const void* asPointer() const { return m_pointer; }

private:
    Kind m_kind = Kind::Null;
    QString m_string;
    qint64 m_signed = 0;
    quint64 m_unsigned = 0;
    double m_double = 0;
    const void* m_pointer = nullptr;
};

QString formatArgs(const char* format, std::initializer_list<FormatArg> args);

// The platform's description of a value: dictionaries as "{\n    key = value;\n}", lists as
// "(\n    a,\n    b\n)", other values as their text.
QString describe(const QVariant& value);

template <typename... Args>
QString format(const char* fmt, const Args&... args)
{
    return formatArgs(fmt, {FormatArg(args)...});
}

}  // namespace platform
