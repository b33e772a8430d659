/*
 * Compares and hashes decimals as text, without converting to a floating-point type, so numbers of
 * any length keep every digit. The two comparisons and the hash pass their strings through
 * canonical, which asks lexicallyAllowsValue first and then reduces the string to a sign and two
 * stripped digit runs. compareNumbers settles the sign and leaves the rest to compareMagnitude.
 */
#include "Converter/Datatype/TRDecimalDatatype.h"

#include <optional>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A decimal number as sign, integer digits without leading zeros and fraction digits
// without trailing zeros; zero is never negative.
struct Canonical {
    bool negative = false;
    QString integer;
    QString fraction;

    bool isZero() const { return integer.isEmpty() && fraction.isEmpty(); }
};

std::optional<Canonical> canonical(const QString& value, const TRDecimalDatatype& type)
{
    // The code below relies on this test: front() needs a non-empty string, and the split at the
    // point assumes there is at most one.
    if (!type.lexicallyAllowsValue(value))
        return std::nullopt;
    Canonical c;
    QStringView digits(value);
    if (digits.front() == u'+' || digits.front() == u'-') {
        c.negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    const qsizetype point = digits.indexOf(u'.');
    QStringView integer = point < 0 ? digits : digits.left(point);
    QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    // "-007.50" is split into "007" and "50", which become "7" and "5"; "0.0" leaves both parts
    // empty, which is how isZero knows zero.
    while (!integer.isEmpty() && integer.front() == u'0')
        integer = integer.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    c.integer = integer.toString();
    c.fraction = fraction.toString();
    // Without this "-0" would sort below "0" and hash differently, although both are the same
    // number.
    if (c.isZero())
        c.negative = false;
    return c;
}

// Compares magnitudes: -1, 0 or +1.
int compareMagnitude(const Canonical& a, const Canonical& b)
{
    // With leading zeros gone, the longer integer is the larger: "10" beats "9", where a plain
    // string comparison would put "10" first.
    if (a.integer.size() != b.integer.size())
        return a.integer.size() < b.integer.size() ? -1 : 1;
    if (const int byInteger = a.integer.compare(b.integer); byInteger != 0)
        return byInteger < 0 ? -1 : 1;
    // Fractions compare digit by digit; a missing digit is a zero, and no trailing zero is left.
    const int byFraction = a.fraction.compare(b.fraction);
    return byFraction < 0 ? -1 : (byFraction > 0 ? 1 : 0);
}

int compareNumbers(const Canonical& a, const Canonical& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int magnitude = compareMagnitude(a, b);
    // Between two negatives the larger magnitude is the smaller number: for -2 and -1 the
    // magnitude gives 1, so the answer is -1.
    return a.negative ? -magnitude : magnitude;
}

}  // namespace

bool TRDecimalDatatype::lexicallyAllowsValue(const QString& value) const
{
    qsizetype i = 0;
    if (value.isEmpty())
        return false;
    if (value[0] == u'+' || value[0] == u'-') {
        if (value.size() == 1)
            return false;
        ++i;
    }
    bool sawPoint = false;
    if (value[i] == u'.') {
        // Refuses "." and "+.". With a character left after a leading point, the loop accepts only
        // digits, because sawPoint is already set; so ".5" passes and ".." fails.
        if (i + 1 == value.size())
            return false;
        sawPoint = true;
        ++i;
    }
    for (; i < value.size(); ++i) {
        if (isDigit(value[i]))
            continue;
        if (value[i] != u'.' || sawPoint)
            return false;
        sawPoint = true;
    }
    return true;
}

bool TRDecimalDatatype::objectIsLessThanObject(const QString& a, const QString& b) const
{
    const auto x = canonical(a, *this);
    const auto y = canonical(b, *this);
    return x && y && compareNumbers(*x, *y) < 0;
}

bool TRDecimalDatatype::valueMatchesValue(const QString& a, const QString& b) const
{
    const auto x = canonical(a, *this);
    const auto y = canonical(b, *this);
    return x && y && compareNumbers(*x, *y) == 0;
}

std::size_t TRDecimalDatatype::hashForValue(const QString& value) const
{
    const auto c = canonical(value, *this);
    // valueMatchesValue matches such a string with nothing, so hashing its raw text cannot
    // separate two equal values.
    if (!c)
        return qHash(value);
    // The factor 31 makes the two parts count differently; a plain exclusive or would give "1.2"
    // and "2.1" the same hash.
    return qHash(c->integer) ^ (qHash(c->fraction) * 31) ^ std::size_t(c->negative);
}
