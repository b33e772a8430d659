/*
 * Turns a Value tree into the text of an XML property list. dataWithValue writes the header and
 * footer and between them calls write, which recurses through arrays and dictionaries, one tab
 * deeper per level. Everything is appended to one QString that the writer only refers to, and that
 * is encoded as UTF-8 once at the end. Strings and keys pass through writeEscaped; a character it
 * refuses leaves a message in m_problem, and false travels up through the write calls until
 * dataWithValue drops the partial text.
 */
#include "platform/plist/XMLPropertyListWriter.h"

#include "platform/plist/PropertyListSerialization.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace platform::plist {

namespace {

bool isXMLCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Code-point order (QString's own order is by UTF-16 unit, which differs above U+FFFF).
bool codePointLess(const QString& a, const QString& b)
{
    // Compared by UTF-16 unit, U+10000 (whose first unit is D800) would sort before U+FF61; as
    // UCS-4 values it sorts after it.
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

QString realString(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // The fewest digits that read back as the same double, so 0.1 gives "0.1". QString::number
    // ignores the user's locale, so the decimal separator stays a point.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QByteArray XMLPropertyListWriter::dataWithValue(const Value& value, Error* error)
{
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n");
    XMLPropertyListWriter writer(out);
    if (!writer.write(value, 0)) {
        setError(error, writeError(writer.m_problem));
        return QByteArray();
    }
    out += QStringLiteral("</plist>\n");
    return out.toUtf8();
}

QString XMLPropertyListWriter::dateString(double secondsSinceReferenceDate)
{
    // Rounding down keeps times before the reference date in their own second: -0.5 becomes -1,
    // where a plain cast would give 0, the reference date itself.
    const qint64 seconds = qint64(std::floor(secondsSinceReferenceDate)) + ReferenceDateUnixSeconds;
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

void XMLPropertyListWriter::line(int depth, QStringView text)
{
    m_out += QString(depth, QLatin1Char('\t'));
    m_out += text;
    m_out += QLatin1Char('\n');
}

bool XMLPropertyListWriter::writeEscaped(const QString& text)
{
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t c = it->unicode();
        // A valid pair is copied whole here: the increment inside takes the low half and the
        // loop's own increment steps past it. A surrogate that gets beyond this branch is
        // therefore unpaired and is refused below.
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(*it, *(it + 1));
            m_out += *it++;
            m_out += *it;
            continue;
        }
        if (!isXMLCharacter(c) || QChar::isSurrogate(c)) {
            m_problem = QStringLiteral("A string holds the character U+%1, which XML cannot hold.")
                            .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
            return false;
        }
        switch (c) {
        case '&': m_out += QStringLiteral("&amp;"); break;
        case '<': m_out += QStringLiteral("&lt;"); break;
        // XML forbids a bare "]]>" in content; escaping each '>' rules that out without looking at
        // its neighbours.
        case '>': m_out += QStringLiteral("&gt;"); break;
        // A raw CR would be read back as LF.
        case '\r': m_out += QStringLiteral("&#13;"); break;
        default: m_out += *it;
        }
    }
    return true;
}

bool XMLPropertyListWriter::write(const Value& value, int depth)
{
    const QString indent(depth, QLatin1Char('\t'));
    // Writes one leaf element on a line of its own. It stops after the opening tag when the text
    // is refused, which is harmless only because the caller discards the output on false.
    auto element = [&](const char* name, const QString& text) {
        m_out += indent + QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>');
        if (!writeEscaped(text))
            return false;
        m_out += QStringLiteral("</") + QLatin1String(name) + QStringLiteral(">\n");
        return true;
    };
    switch (value.type()) {
    case Value::Type::String: return element("string", value.stringValue());
    case Value::Type::Integer:
        // The cast reads the same 64 bits as unsigned: an integerValue() of -1 is written as
        // 18446744073709551615 when the value is marked unsigned.
        return element("integer",
                       value.integerIsUnsigned() ? QString::number(quint64(value.integerValue()))
                                                 : QString::number(value.integerValue()));
    case Value::Type::Real: return element("real", realString(value.realValue()));
    case Value::Type::Boolean: line(depth, value.booleanValue() ? u"<true/>" : u"<false/>"); return true;
    case Value::Type::Date: return element("date", dateString(value.realValue()));
    case Value::Type::Data: {
        line(depth, u"<data>");
        const QByteArray base64 = value.dataValue().toBase64();
        // Lines of at most 76 characters less the indentation, as the common layout has it.
        const qsizetype width = std::max<qsizetype>(16, 76 - 8 * depth);
        // Depth 1 gives lines of 68 characters; from depth 8 on the minimum of 16 applies. Each
        // width is a multiple of 4, so no base64 group is split. Empty data writes just the two
        // tags.
        for (qsizetype at = 0; at < base64.size(); at += width)
            line(depth, QString::fromLatin1(base64.mid(at, width)));
        line(depth, u"</data>");
        return true;
    }
    case Value::Type::Array:
        if (value.arrayValue().empty()) {
            line(depth, u"<array/>");
            return true;
        }
        line(depth, u"<array>");
        for (const Value& item : value.arrayValue())
            if (!write(item, depth + 1))
                return false;
        line(depth, u"</array>");
        return true;
    case Value::Type::Dictionary: {
        if (value.dictionaryValue().empty()) {
            line(depth, u"<dict/>");
            return true;
        }
        // Pointers spare copying whole subtrees for the sort; they need dictionaryValue() to refer
        // to the entries held by the value itself.
        std::vector<const std::pair<QString, Value>*> entries;
        for (const auto& entry : value.dictionaryValue())
            entries.push_back(&entry);
        std::stable_sort(entries.begin(), entries.end(),
                         [](auto* a, auto* b) { return codePointLess(a->first, b->first); });
        line(depth, u"<dict>");
        for (const auto* entry : entries) {
            m_out += QString(depth + 1, QLatin1Char('\t')) + QStringLiteral("<key>");
            if (!writeEscaped(entry->first))
                return false;
            m_out += QStringLiteral("</key>\n");
            if (!write(entry->second, depth + 1))
                return false;
        }
        line(depth, u"</dict>");
        return true;
    }
    }
    return false;
}

}  // namespace platform::plist
