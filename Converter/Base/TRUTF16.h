// Tests and conversions for UTF-16 surrogate pairs. A "unit" is one UTF-16 code unit; no
// operation checks its input (a non-pair still gives a number).
#pragma once

#include <QtGlobal>

class TRUTF16 {
public:
    // 0xD800-0xDFFF.
    static constexpr bool isSurrogateCharacter(char16_t c) { return (c & 0xF800) == 0xD800; }
    // A high (first) surrogate, 0xD800-0xDBFF.
    static constexpr bool isSurrogate1Character(char16_t c) { return (c & 0xFC00) == 0xD800; }
    // A low (second) surrogate, 0xDC00-0xDFFF.
    static constexpr bool isSurrogate2Character(char16_t c) { return (c & 0xFC00) == 0xDC00; }
    // The scalar value of the pair c1 c2.
    static constexpr qint64 scalarValueForCharacterAnd(char16_t c1, char16_t c2)
    {
        return ((qint64(c1 & 0x3FF) << 10) | qint64(c2 & 0x3FF)) + 0x10000;
    }
    // The high and low surrogate of a scalar value above 0xFFFF.
    static constexpr char16_t surrogate1ForCharacter(qint64 s) { return char16_t(((s - 0x10000) >> 10) | 0xD800); }
    static constexpr char16_t surrogate2ForCharacter(qint64 s) { return char16_t((s & 0x3FF) | 0xDC00); }
};
