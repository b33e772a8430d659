/*
 * Decides whether a value looks like a URI, using TRURI for the absolute test and two scans of its
 * own for characters that make a URI unlikely.
 */
#include "Converter/Datatype/TRURIType.h"

#include "Converter/Datatype/TRURI.h"

namespace {

// The characters that a typical URI never holds, in this order.
constexpr char16_t excludedCharacters[] = u"<>\"{}|\\^`";

}  // namespace

bool TRURIType::URIIsAbsolute(QStringView value)
{
    return TRURI::isAbsolute(value);
}

bool TRURIType::containsExcluded(QStringView value) const
{
    const QStringView excluded(excludedCharacters);
    for (const QChar c : value) {
        if (excluded.contains(c))
            return true;
    }
    return false;
}

bool TRURIType::containsEmbeddedWhitespace(QStringView value) const
{
    // For " a b " the leading space changes nothing, "a" leads to InText, the next space to
    // SpaceAfterText, and "b" answers true. " a " ends in SpaceAfterText and answers false.
    enum { NothingSeen, InText, SpaceAfterText } state = NothingSeen;
    for (const QChar c : value) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            if (state == InText)
                state = SpaceAfterText;
        } else if (state == SpaceAfterText) {
            return true;
        } else {
            state = InText;
        }
    }
    return false;
}

bool TRURIType::isTypical(const QString& value) const
{
    // Replaces the base class's limit of 32 code units, so a long URI can still be typical.
    return URIIsAbsolute(value) && !containsEmbeddedWhitespace(value) && !containsExcluded(value);
}
