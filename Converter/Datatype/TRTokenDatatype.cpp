/*
 * Counts a string's length in characters by stepping over the code unit that follows a first
 * surrogate.
 */
#include "Converter/Datatype/TRTokenDatatype.h"

#include "Converter/Base/TRUTF16.h"

qsizetype TRTokenDatatype::lengthForValue(const QString& value) const
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The bound makes a first surrogate at the very end count as one character.
        if (TRUTF16::isSurrogate1Character(value[i].unicode()) && i + 1 < value.size())
            ++i;
        ++length;
    }
    return length;
}
