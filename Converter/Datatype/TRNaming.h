// Whether a string is an XML name, a namespace-aware name (NCName), a qualified name or a
// name token, by the character classes of XML 1.0 (Second Edition), Appendix B: letters
// (BaseChar, Ideographic), "_" and ":" can begin a name; digits, combining characters,
// extenders, "-" and "." can only follow.
//
// Every test works on UTF-16 code units, one at a time: a surrogate code unit is never a
// name character, so a string holding a character above U+FFFF is never a name.
//
// The character table is built once per process, on first use (thread-safe), and is
// immutable afterwards: every call may come from any thread. Character tests are two array
// reads; name tests make one pass and stop at the first failing character.
#pragma once

#include <QStringView>

class TRNaming {
public:
    // The character table's entries.
    enum CharacterType : unsigned char {
        NotNameCharacter = 0,
        NameCharacter = 1,       // may follow, cannot begin a name
        NameStartCharacter = 2,  // may begin a name
    };

    // Builds the table now rather than on first use; later calls do nothing.
    static void initialize();
    static CharacterType characterType(char16_t c);

    static bool isNameStartCharacter(char16_t c) { return characterType(c) == NameStartCharacter; }
    // A name start character other than ":".
    static bool isNameStartCharacterNamespace(char16_t c) { return c != u':' && isNameStartCharacter(c); }
    static bool isNameCharacter(char16_t c) { return characterType(c) != NotNameCharacter; }
    // A name character other than ":".
    static bool isNameCharacterNamespace(char16_t c) { return c != u':' && isNameCharacter(c); }

    // Not empty, a name start character, then name characters ("a:b:c" and ":a" are names).
    static bool isName(QStringView text);
    // Not empty, name characters only ("-1", "...").
    static bool isNMToken(QStringView text);
    // A name without ":".
    static bool isNCName(QStringView text);
    // An NCName, or two NCNames joined by one ":".
    static bool isQName(QStringView text);
};
