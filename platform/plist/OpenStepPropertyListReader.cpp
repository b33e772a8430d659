/*
 * Turns the bytes of an old-style text list into a Value by recursive descent over one decoded
 * QString. valueWithData decodes, then readValue looks at the first character after the blanks and
 * either builds a container, calling itself for the parts, or hands over to readData, readQuoted
 * or readBare. They share m_at, the position of the next unread character, and m_problem, the
 * first failure. A failing method records its reason through fail and returns nothing, which its
 * callers pass up.
 */
#include "platform/plist/OpenStepPropertyListReader.h"

#include "platform/plist/PropertyListSerialization.h"

#include <QStringDecoder>

namespace platform::plist {

namespace {

// ASCII only: an accented letter, for instance, has to stand in a quoted string.
bool isBareCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
        || u == '+' || u == '/' || u == ':' || u == '.' || u == '-';
}

// Gives 0 to 15, or -1 for any other character; readData treats -1 as an error, the \U escape as
// the end of its digits. For example 'b' gives 98 - 97 + 10 = 11.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Value> OpenStepPropertyListReader::valueWithData(const QByteArray& data, Error* error)
{
    QString text;
    // Only a mark selects UTF-16; text without one goes to the UTF-8 branch.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        auto decode = QStringDecoder(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = decode(data.mid(2));
        if (decode.hasError()) {
            setError(error, readError(QStringLiteral("The text is not valid UTF-16.")));
            return std::nullopt;
        }
    } else {
        // Stateless makes a sequence cut off at the end of the data an error instead of state kept
        // for a next call.
        auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decode(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
        if (decode.hasError()) {
            setError(error, readError(QStringLiteral("The text is not valid UTF-8.")));
            return std::nullopt;
        }
    }
    OpenStepPropertyListReader reader(std::move(text));
    auto value = reader.readValue(0);
    // Only blanks and comments may follow the value. When skipBlanks itself fails on an unclosed
    // comment it has already set m_problem, and the fail below leaves that more exact message in
    // place.
    if (value && (!reader.skipBlanks() || !reader.atEnd())) {
        reader.fail(QStringLiteral("Unexpected text after the value"));
        value.reset();
    }
    if (!value)
        setError(error, readError(reader.m_problem));
    return value;
}

int OpenStepPropertyListReader::line() const
{
    return int(QStringView(m_text).left(std::min(m_at, m_text.size())).count(QLatin1Char('\n'))) + 1;
}

bool OpenStepPropertyListReader::fail(const QString& what)
{
    // Keeps the first message, with the line where m_at stood at that moment; later calls change
    // nothing. The constant false lets a bool method record a failure and return in one statement.
    if (m_problem.isEmpty())
        m_problem = QStringLiteral("%1 (line %2).").arg(what).arg(line());
    return false;
}

bool OpenStepPropertyListReader::skipBlanks()
{
    while (!atEnd()) {
        const QChar c = m_text[m_at];
        if (c.isSpace()) {
            ++m_at;
        } else if (c == QLatin1Char('/') && m_at + 1 < m_text.size() && m_text[m_at + 1] == QLatin1Char('/')) {
            // Stops on the line end without consuming it; the outer loop then takes it as a space.
            while (!atEnd() && m_text[m_at] != QLatin1Char('\n') && m_text[m_at] != QLatin1Char('\r'))
                ++m_at;
        } else if (c == QLatin1Char('/') && m_at + 1 < m_text.size() && m_text[m_at + 1] == QLatin1Char('*')) {
            const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_at + 2);
            if (end < 0)
                return fail(QStringLiteral("A comment is not closed"));
            m_at = end + 2;
        } else {
            // A lone slash also ends the blanks, because a bare string such as /usr/bin may begin
            // with it.
            break;
        }
    }
    return true;
}

std::optional<Value> OpenStepPropertyListReader::readValue(int depth)
{
    // Bounds the recursion and so the stack. valueWithData starts at 0, and keys, values and items
    // are read one level deeper than their container.
    if (depth > MaximumDepth) {
        fail(QStringLiteral("The nesting depth exceeds %1").arg(MaximumDepth));
        return std::nullopt;
    }
    if (!skipBlanks())
        return std::nullopt;
    if (atEnd()) {
        fail(QStringLiteral("A value was expected"));
        return std::nullopt;
    }
    const QChar c = m_text[m_at];
    if (c == QLatin1Char('{')) {
        ++m_at;
        Value dictionary = Value::dictionary();
        while (true) {
            if (!skipBlanks())
                return std::nullopt;
            if (!atEnd() && m_text[m_at] == QLatin1Char('}')) {
                ++m_at;
                return dictionary;
            }
            // Keys go through readValue too, so they may be quoted or bare and may follow a
            // comment. A container in this place is parsed in full before the type check refuses
            // it.
            auto key = readValue(depth + 1);
            if (!key)
                return std::nullopt;
            if (key->type() != Value::Type::String) {
                fail(QStringLiteral("A dictionary key must be a string"));
                return std::nullopt;
            }
            if (!skipBlanks())
                return std::nullopt;
            if (atEnd() || m_text[m_at] != QLatin1Char('=')) {
                fail(QStringLiteral("\"=\" was expected after the key \"%1\"").arg(key->stringValue()));
                return std::nullopt;
            }
            ++m_at;
            auto value = readValue(depth + 1);
            if (!value || !skipBlanks())
                return std::nullopt;
            // The semicolon is required after the last entry as well: "{ a = 1; }" is read, "{ a =
            // 1 }" is not.
            if (atEnd() || m_text[m_at] != QLatin1Char(';')) {
                fail(QStringLiteral("\";\" was expected after the value of \"%1\"").arg(key->stringValue()));
                return std::nullopt;
            }
            ++m_at;
            dictionary.setValueForKey(key->stringValue(), std::move(*value));
        }
    }
    if (c == QLatin1Char('(')) {
        ++m_at;
        Value::Array items;
        while (true) {
            if (!skipBlanks())
                return std::nullopt;
            // Reached at once for "()", after a comma for "( a, b, )", and after the last item for
            // "( a, b )", because the check at the end of the loop leaves the parenthesis unread.
            if (!atEnd() && m_text[m_at] == QLatin1Char(')')) {
                ++m_at;
                return Value::array(std::move(items));
            }
            auto item = readValue(depth + 1);
            if (!item || !skipBlanks())
                return std::nullopt;
            items.push_back(std::move(*item));
            if (!atEnd() && m_text[m_at] == QLatin1Char(',')) {
                ++m_at;
            } else if (atEnd() || m_text[m_at] != QLatin1Char(')')) {
                fail(QStringLiteral("\",\" or \")\" was expected in an array"));
                return std::nullopt;
            }
        }
    }
    if (c == QLatin1Char('<'))
        return readData();
    // Whatever is left is tried as a bare string, so a stray character such as ";" is reported by
    // readBare.
    std::optional<QString> text = c == QLatin1Char('"') ? readQuoted() : readBare();
    if (!text)
        return std::nullopt;
    return Value::string(std::move(*text));
}

std::optional<Value> OpenStepPropertyListReader::readData()
{
    ++m_at;  // '<'
    QByteArray bytes;
    // The first digit of an unfinished pair, or -1 between pairs. "0fbd 77" gives 0 * 16 + 15 =
    // 15, 11 * 16 + 13 = 189 and 7 * 16 + 7 = 119. Blanks may fall anywhere, even inside a pair.
    int high = -1;
    while (!atEnd() && m_text[m_at] != QLatin1Char('>')) {
        const QChar c = m_text[m_at++];
        if (c.isSpace())
            continue;
        const int v = hexValue(c);
        if (v < 0) {
            fail(QStringLiteral("Data holds the character \"%1\", which is no hexadecimal digit").arg(c));
            return std::nullopt;
        }
        if (high < 0) {
            high = v;
        } else {
            bytes.append(char(high * 16 + v));
            high = -1;
        }
    }
    // A missing ">" is reported ahead of a half-finished byte. "<>" passes and gives empty data.
    if (atEnd() || high >= 0) {
        fail(atEnd() ? QStringLiteral("Data is not closed with \">\"")
                     : QStringLiteral("Data has an odd number of digits"));
        return std::nullopt;
    }
    ++m_at;
    return Value::data(bytes);
}

std::optional<QString> OpenStepPropertyListReader::readQuoted()
{
    ++m_at;  // '"'
    QString out;
    while (!atEnd()) {
        const QChar c = m_text[m_at++];
        if (c == QLatin1Char('"'))
            return out;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash as the very last character has nothing to escape, so the string counts as
        // unclosed.
        if (atEnd())
            break;
        const QChar e = m_text[m_at++];
        switch (e.unicode()) {
        case 'a': out += QChar(7); break;
        case 'b': out += QChar(8); break;
        case 'f': out += QChar(12); break;
        case 'n': out += QChar(10); break;
        case 'r': out += QChar(13); break;
        case 't': out += QChar(9); break;
        case 'v': out += QChar(11); break;
        case 'U':
        case 'u': {
            int value = 0, digits = 0;
            // Takes one to four digits: \U41 gives 4 * 16 + 1 = 65, "A", and a fifth digit is
            // ordinary text. Each escape yields one UTF-16 unit, so a character above U+FFFF needs
            // two of them, a surrogate pair.
            while (digits < 4 && !atEnd() && hexValue(m_text[m_at]) >= 0)
                value = value * 16 + hexValue(m_text[m_at++]), ++digits;
            if (digits == 0) {
                fail(QStringLiteral("\\U must be followed by hexadecimal digits"));
                return std::nullopt;
            }
            out += QChar(char16_t(value));
            break;
        }
        default:
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                // Up to three octal digits, the first already read: \101 goes 1, then 1 * 8 + 0 =
                // 8, then 8 * 8 + 1 = 65, "A".
                int value = e.unicode() - '0', digits = 1;
                while (digits < 3 && !atEnd() && m_text[m_at] >= QLatin1Char('0') && m_text[m_at] <= QLatin1Char('7'))
                    value = value * 8 + (m_text[m_at++].unicode() - '0'), ++digits;
                out += QChar(char16_t(value));
            } else {
                out += e;  // \" \\ and any other character stand for themselves
            }
        }
    }
    fail(QStringLiteral("A quoted string is not closed"));
    return std::nullopt;
}

std::optional<QString> OpenStepPropertyListReader::readBare()
{
    const qsizetype start = m_at;
    while (!atEnd() && isBareCharacter(m_text[m_at]))
        ++m_at;
    // readValue calls this with a character at hand, so an empty run means that this character
    // cannot be bare, and indexing it for the message stays inside the text.
    if (m_at == start) {
        fail(QStringLiteral("Unexpected character \"%1\"").arg(m_text[m_at]));
        return std::nullopt;
    }
    return m_text.mid(start, m_at - start);
}

}  // namespace platform::plist
