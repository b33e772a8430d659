#include "Converter/Datatype/TRNaming.h"

#include "platform/libxml/Syntax.h"

#include <array>
#include <vector>

namespace {

using Page = std::array<TRNaming::CharacterType, 256>;

// 256 pages, one per high byte of a code unit. A page whose 256 entries are all alike
// points at one shared uniform page (the CJK ideographs and Hangul syllables fill whole
// pages; most pages are all zero), so the table stays small.
struct CharacterTable {
    std::array<const Page*, 256> pages{};
    std::array<Page, 3> uniform{};  // one per character type
    std::vector<Page> mixed;

    CharacterTable();
};

// libxml2 answers exactly the classes of XML 1.0 (Second Edition), Appendix B.
TRNaming::CharacterType typeOf(unsigned int c)
{
    using platform::libxml::Syntax;
    if (c == u'_' || c == u':' || Syntax::isBaseChar(c) || Syntax::isIdeographic(c))
        return TRNaming::NameStartCharacter;
    if (c == u'-' || c == u'.' || Syntax::isDigit(c) || Syntax::isCombining(c) || Syntax::isExtender(c))
        return TRNaming::NameCharacter;
    return TRNaming::NotNameCharacter;
}

CharacterTable::CharacterTable()
{
    for (unsigned int t = 0; t < uniform.size(); ++t)
        uniform[t].fill(TRNaming::CharacterType(t));
    std::array<Page, 256> built;
    std::array<bool, 256> isUniform;
    for (unsigned int high = 0; high < 256; ++high) {
        for (unsigned int low = 0; low < 256; ++low)
            built[high][low] = typeOf(high << 8 | low);
        isUniform[high] = built[high] == uniform[built[high][0]];
    }
    mixed.reserve(256);  // never reallocated: pages point into it
    for (unsigned int high = 0; high < 256; ++high) {
        if (isUniform[high]) {
            pages[high] = &uniform[built[high][0]];
        } else {
            mixed.push_back(built[high]);
            pages[high] = &mixed.back();
        }
    }
}

const CharacterTable& table()
{
    static const CharacterTable instance;
    return instance;
}

}  // namespace

void TRNaming::initialize()
{
    table();
}

TRNaming::CharacterType TRNaming::characterType(char16_t c)
{
    return (*table().pages[c >> 8])[c & 0xFF];
}

bool TRNaming::isName(QStringView text)
{
    if (text.isEmpty() || !isNameStartCharacter(text.front().unicode()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!isNameCharacter(text[i].unicode()))
            return false;
    }
    return true;
}

bool TRNaming::isNMToken(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isNameCharacter(c.unicode()))
            return false;
    }
    return true;
}

bool TRNaming::isNCName(QStringView text)
{
    if (text.isEmpty() || !isNameStartCharacterNamespace(text.front().unicode()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!isNameCharacterNamespace(text[i].unicode()))
            return false;
    }
    return true;
}

bool TRNaming::isQName(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return isNCName(text);
    return isNCName(text.left(colon)) && isNCName(text.mid(colon + 1));
}
