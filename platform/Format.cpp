/*
 * Formats text from a printf-like format and a list of typed arguments. Each FormatArg holds one
 * value with its kind, and the as... methods and objectText convert it to what a conversion asks
 * for, so a mismatch between format and argument gives a converted value. formatArgs scans the
 * format once, takes arguments from left to right, and passes numbers to snprintf through
 * printfOne, while texts, characters and pointers are padded here.
 */
#include "platform/Format.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

FormatArg::FormatArg(const QVariant& v)
{
    // An invalid or null variant leaves the members at their defaults.
    if (!v.isValid() || v.isNull())
        return;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        m_kind = Kind::Signed;
        m_signed = v.toLongLong();
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        m_kind = Kind::Unsigned;
        m_unsigned = v.toULongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        m_kind = Kind::Double;
        m_double = v.toDouble();
        break;
    default:
        m_kind = Kind::String;
        m_string = describe(v);
        break;
    }
}

static QString describeIndented(const QVariant& value, int depth)
{
    // Entries sit one level deeper than their closing bracket: at depth 1 that is 8 spaces against
    // 4. A map {a: 1} at depth 0 gives "{", then "    a = 1;", then "}".
    const QString indent(4 * (depth + 1), QLatin1Char(' '));
    const QString closing(4 * depth, QLatin1Char(' '));
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QString text = QStringLiteral("{\n");
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            text += indent + it.key() + QStringLiteral(" = ") + describeIndented(it.value(), depth + 1) + QStringLiteral(";\n");
        return text + closing + QLatin1Char('}');
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        QString text = QStringLiteral("(\n");
        for (qsizetype i = 0; i < list.size(); ++i)
            text += indent + describeIndented(list[i], depth + 1) + (i + 1 < list.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
        return text + closing + QLatin1Char(')');
    }
    default:
        return value.isValid() ? value.toString() : QStringLiteral("(null)");
    }
}

QString describe(const QVariant& value)
{
    return describeIndented(value, 0);
}

QString FormatArg::objectText() const
{
    switch (m_kind) {
    case Kind::Null:
        return QStringLiteral("(null)");
    case Kind::String:
        return m_string;
    case Kind::Signed:
        return QString::number(m_signed);
    case Kind::Unsigned:
        return QString::number(m_unsigned);
    case Kind::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
        return QString::number(m_double, 'g', 15);
    case Kind::Pointer:
        return QStringLiteral("<0x%1>").arg(reinterpret_cast<quintptr>(m_pointer), 0, 16);
    }
    return QString();
}

qint64 FormatArg::asSigned() const
{
    // Doubles lose their fraction (2.9 gives 2), and a string that is not wholly a number gives 0.
    switch (m_kind) {
    case Kind::Signed: return m_signed;
    case Kind::Unsigned: return static_cast<qint64>(m_unsigned);
    case Kind::Double: return static_cast<qint64>(m_double);
    case Kind::Pointer: return static_cast<qint64>(reinterpret_cast<quintptr>(m_pointer));
    case Kind::String: return m_string.toLongLong();
    case Kind::Null: return 0;
    }
    return 0;
}

quint64 FormatArg::asUnsigned() const
{
    // Going through the signed value keeps the bits of an unsigned one, and -1 becomes
    // 18446744073709551615.
    return static_cast<quint64>(asSigned());
}

double FormatArg::asDouble() const
{
    switch (m_kind) {
    case Kind::Double: return m_double;
    case Kind::Signed: return static_cast<double>(m_signed);
    case Kind::Unsigned: return static_cast<double>(m_unsigned);
    case Kind::String: return m_string.toDouble();
    default: return 0;
    }
}

namespace {

// Formats one numeric conversion with the C library, so flags, width and precision behave
// exactly as printf's.
template <typename T>
QString printfOne(const QByteArray& spec, T value)
{
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.constData(), value);
    if (n < 0)
        return QString();
    // snprintf returns the length without the terminator, so 127 characters still fit the small
    // buffer, while 128 need the second pass with 129 bytes.
    if (static_cast<size_t>(n) < sizeof small)
        return QString::fromUtf8(small, n);
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), spec.constData(), value);
    return QString::fromUtf8(big.data(), n);
}

// Pads a text to a printf width ("-" flag: pad on the right).
QString padded(const QString& text, const QByteArray& flags, int width)
{
    // Also covers a missing width, which arrives as -1. With width 5, "ab" gets three spaces in
    // front, or behind with the "-" flag.
    if (width <= text.size())
        return text;
    const QString fill(width - text.size(), QLatin1Char(' '));
    return flags.contains('-') ? text + fill : fill + text;
}

}  // namespace

QString formatArgs(const char* format, std::initializer_list<FormatArg> args)
{
    static const FormatArg nullArg(nullptr);
    QString out;
    if (!format)
        return out;
    auto next = args.begin();
    // Each call uses up one argument. When the list has run out it hands back nullArg, so a format
    // with too many conversions does not read past the end.
    auto take = [&]() -> const FormatArg& { return next == args.end() ? nullArg : *next++; };

    const char* p = format;
    const char* literalStart = p;
    while (*p) {
        if (*p != '%') {
            ++p;
            continue;
        }
        // The literal run is decoded in one piece, so multi-byte UTF-8 characters stay whole; the
        // byte '%' cannot occur inside one.
        out += QString::fromUtf8(literalStart, p - literalStart);
        const char* specStart = p++;
        QByteArray flags;
        // The test for the end comes first because strchr also finds the terminating zero. A
        // leading 0 is taken here as a flag, so "%05d" has flag 0 and width 5.
        while (*p && std::strchr("-+ #0'", *p))
            flags += *p++;
        int width = -1;
        if (*p == '*') {
            // The width is taken before the value, as in printf: "%*d" with 5 and 42 gives "
            // 42".
            width = static_cast<int>(take().asSigned());
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            width = 0;
            while (*p >= '0' && *p <= '9')
                width = width * 10 + (*p++ - '0');
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = static_cast<int>(take().asSigned());
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    precision = precision * 10 + (*p++ - '0');
            }
        }
        // Length modifiers are skipped because integers are held in 64 bits; the spec gets its own
        // "ll" below.
        while (*p && std::strchr("hlqLzjt", *p))
            ++p;
        const char conversion = *p;
        // The format ended inside a conversion, so it is copied as written: "50%" stays "50%".
        // Moving literalStart to the end keeps the append after the loop from repeating it.
        if (!conversion) {
            out += QString::fromUtf8(specStart);
            literalStart = p;
            break;
        }
        ++p;
        QByteArray spec = "%" + flags;
        if (width >= 0)
            spec += QByteArray::number(width);
        // A negative precision from "*" counts as none, as in C.
        if (precision >= 0)
            spec += '.' + QByteArray::number(precision);

        switch (conversion) {
        case '%':
            out += QLatin1Char('%');
            break;
        case '@':
        case 's':
        case 'S': {
            QString text = take().objectText();
            // "%.3s" cuts "abcdef" to "abc", counted in UTF-16 units; "%@" ignores the precision.
            if (precision >= 0 && conversion != '@')
                text.truncate(precision);
            out += padded(text, flags, width);
            break;
        }
        case 'd':
        case 'i':
            // The rebuilt spec must match the type passed: "%-5.3d" becomes "%-5.3lld", and 7
            // prints as "007" and two spaces.
            out += printfOne(spec + "lld", static_cast<long long>(take().asSigned()));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            out += printfOne(spec + "ll" + conversion, static_cast<unsigned long long>(take().asUnsigned()));
            break;
        case 'c':
        case 'C':
            // The low 16 bits become one UTF-16 unit, so 65 gives "A".
            out += padded(QString(QChar(static_cast<char16_t>(take().asUnsigned()))), flags, width);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            out += printfOne(spec + conversion, take().asDouble());
            break;
        case 'p': {
            const FormatArg& a = take();
            // A null argument prints as 0x0, and a value without a pointer prints its number: 255
            // gives 0xff.
            const quintptr address = a.kind() == FormatArg::Kind::Null ? 0
                                     : a.asPointer()                   ? reinterpret_cast<quintptr>(a.asPointer())
                                                                       : static_cast<quintptr>(a.asUnsigned());
            out += padded(QStringLiteral("0x%1").arg(static_cast<qulonglong>(address), 0, 16), flags, width);
            break;
        }
        default:
            // An unknown conversion is copied as text and takes no value argument, though a "*"
            // before it has already used one.
            out += QString::fromUtf8(specStart, p - specStart);
            break;
        }
        literalStart = p;
    }
    out += QString::fromUtf8(literalStart, p - literalStart);
    return out;
}

}  // namespace platform
