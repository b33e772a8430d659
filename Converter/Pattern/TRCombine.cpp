/*
 * Keeps each combine method in a function-local static, so its address is the same for every
 * caller and can serve as its identity.
 */
#include "Converter/Pattern/TRCombine.h"

const TRCombine* TRCombineChoice()
{
    static const TRCombine choice(QStringLiteral("choice"));
    return &choice;
}

const TRCombine* TRCombineInterleave()
{
    static const TRCombine interleave(QStringLiteral("interleave"));
    return &interleave;
}
