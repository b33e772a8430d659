/*
 * Answers whether a character fits an encoding by asking a test function, by default the
 * platform's strict encoder. Single units go through a two-level table that fills on demand; pairs
 * go straight to the test.
 */
#include "Converter/Output/TRCharacterRepertoire.h"

#include "platform/StringEncoder.h"

#include <QString>

std::unique_ptr<TRCharacterRepertoire> TRCharacterRepertoire::characterRepertoireWithEncoding(
    platform::StringEncoding encoding)
{
    return characterRepertoireWithEncodingTest(encoding, &platform::canEncodeStrictly);
}

std::unique_ptr<TRCharacterRepertoire> TRCharacterRepertoire::characterRepertoireWithEncodingTest(
    platform::StringEncoding encoding, EncodableTest test)
{
    if (!test(QStringLiteral("T"), encoding))
        return nullptr;
    return std::unique_ptr<TRCharacterRepertoire>(new TRCharacterRepertoire(encoding, std::move(test)));
}

TRCharacterRepertoire::TRCharacterRepertoire(platform::StringEncoding encoding, EncodableTest test)
    : m_encoding(encoding), m_test(std::move(test))
{
}

bool TRCharacterRepertoire::containsCharacter(char16_t unit)
{
    // The high byte picks the page and the low byte the mark: U+20AC is mark 0xAC of page 0x20. A
    // new page is zeroed, which makes all its marks Unknown.
    std::unique_ptr<Page>& page = m_table[unit >> 8];
    if (!page)
        page = std::make_unique<Page>(Page{});
    std::uint8_t& mark = (*page)[unit & 0xFF];
    if (mark == Unknown)
        mark = m_test(QString(QChar(unit)), m_encoding) ? Encodable : NotEncodable;
    return mark == Encodable;
}

bool TRCharacterRepertoire::containsCharacterAnd(char16_t high, char16_t low) const
{
    // Both units are tested as one string, since half a surrogate pair is not a character.
    const QChar pair[2] = {QChar(high), QChar(low)};
    return m_test(QString(pair, 2), m_encoding);
}

platform::StringEncoding TRCharacterRepertoire::stringEncodingWithName(const QString& name)
{
    return platform::stringEncodingForIANACharSetName(name);
}
