// Which UTF-16 code units one string encoding can carry, for the XML writer: a unit it cannot
// carry is written as a character reference. Answers for single units are cached in pages of
// 256 marks, one page per 256-unit block that occurs, so every question after the first is a
// table lookup. Pairs are tested each time (astral characters are rare in schemas).
//
// Threads: one conversion, one thread.
#pragma once

#include "platform/StringEncoding.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TRCharacterRepertoire {
public:
    // The lossless test behind the cache: can `text` be converted to `encoding`?
    using EncodableTest = std::function<bool(const QString& text, platform::StringEncoding encoding)>;

    // None when the one-letter string "T" cannot be written in `encoding` (an unknown encoding,
    // or one without Latin letters).
    static std::unique_ptr<TRCharacterRepertoire> characterRepertoireWithEncoding(platform::StringEncoding encoding);
    // The same with another test; tests use it to count the questions that reach the encoder.
    static std::unique_ptr<TRCharacterRepertoire> characterRepertoireWithEncodingTest(
        platform::StringEncoding encoding, EncodableTest test);

    platform::StringEncoding encoding() const { return m_encoding; }
    bool containsCharacter(char16_t unit);
    bool containsCharacterAnd(char16_t high, char16_t low) const;

    // The platform encoding of an IANA character-set name; InvalidStringEncoding when unknown.
    static platform::StringEncoding stringEncodingWithName(const QString& name);

private:
    TRCharacterRepertoire(platform::StringEncoding encoding, EncodableTest test);

    enum Mark : std::uint8_t { Unknown = 0, Encodable = 1, NotEncodable = 255 };
    using Page = std::array<std::uint8_t, 256>;

    platform::StringEncoding m_encoding;
    EncodableTest m_test;
    std::array<std::unique_ptr<Page>, 256> m_table;
};
