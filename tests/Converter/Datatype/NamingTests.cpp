/*
 * These tests pin the character and name rules of XML and the URI reference rules with tables of
 * input and expected answers. Single UTF-16 units are classified first, then whole strings are
 * tested as Name, NCName, QName and NMTOKEN, which build on those classes. The URI part separates
 * having a scheme from being well formed, and then checks how a reference is resolved against a
 * base. The functions are static and the tests keep no state, so their order is free.
 */
#include "Converter/Datatype/TRNaming.h"
#include "Converter/Datatype/TRURI.h"

#include <gtest/gtest.h>

namespace {

// Short aliases that keep the boundary table readable. They are ordered by permission: a character
// that begins names may also follow, but not the reverse.
constexpr int no = TRNaming::NotNameCharacter;
constexpr int follows = TRNaming::NameCharacter;
constexpr int begins = TRNaming::NameStartCharacter;

// Takes UTF-16 literals, in which a character above U+FFFF is already a surrogate pair. Reading
// stops at the terminating zero, so the text cannot contain U+0000.
QString u16(const char16_t* text)
{
    return QString::fromUtf16(text);
}

}  // namespace

// The classes of XML 1.0 (Second Edition), Appendix B, pinned on both sides of class
// boundaries: letters (base characters, ideographs) and "_" ":" begin names; digits,
// combining characters, extenders, "-" and "." only follow.
TEST(TRNaming, CharacterClassesAtTheirBoundaries)
{
    struct Case {
        // One UTF-16 unit, not a code point. Surrogates are classed as no, which shuts every
        // character above U+FFFF out of names.
        char16_t c;
        int type;
    } cases[] = {
        {0x0000, no},      {0x0009, no},      {0x0020, no},      {0x002C, no},      {0x002D, follows},
        {0x002E, follows}, {0x002F, no},      {0x0030, follows}, {0x0039, follows}, {0x003A, begins},
        {0x003B, no},      {0x0040, no},      {0x0041, begins},  {0x005A, begins},  {0x005B, no},
        {0x005E, no},      {0x005F, begins},  {0x0060, no},      {0x0061, begins},  {0x007A, begins},
        {0x007B, no},      {0x00B6, no},      {0x00B7, follows}, {0x00B8, no},      {0x00BF, no},
        {0x00C0, begins},  {0x00D6, begins},  {0x00D7, no},      {0x00D8, begins},  {0x00F6, begins},
        {0x00F7, no},      {0x00F8, begins},  {0x00FF, begins},  {0x0131, begins},  {0x0132, no},
        {0x0133, no},      {0x0134, begins},  {0x013E, begins},  {0x013F, no},      {0x0140, no},
        {0x0141, begins},  {0x01C3, begins},  {0x01C4, no},      {0x01CC, no},      {0x01CD, begins},
        {0x02A8, begins},  {0x02A9, no},      {0x02BA, no},      {0x02BB, begins},  {0x02C1, begins},
        {0x02C2, no},      {0x02CF, no},      {0x02D0, follows}, {0x02D1, follows}, {0x02D2, no},
        {0x02FF, no},      {0x0300, follows}, {0x0345, follows}, {0x0346, no},      {0x035F, no},
        {0x0360, follows}, {0x0361, follows}, {0x0362, no},      {0x0385, no},      {0x0386, begins},
        {0x0387, follows}, {0x0388, begins},  {0x063B, no},      {0x0640, follows}, {0x0641, begins},
        {0x064A, begins},  {0x064B, follows}, {0x0652, follows}, {0x0653, no},      {0x065F, no},
        {0x0660, follows}, {0x0669, follows}, {0x066A, no},      {0x0E45, begins},  {0x0E46, follows},
        {0x0E47, follows}, {0x0E4E, follows}, {0x0E4F, no},      {0x0E50, follows}, {0x0E59, follows},
        {0x0E5A, no},      {0x20CF, no},      {0x20D0, follows}, {0x20DC, follows}, {0x20DD, no},
        {0x20E1, follows}, {0x2125, no},      {0x2126, begins},  {0x2127, no},      {0x212E, begins},
        {0x2180, begins},  {0x2182, begins},  {0x2183, no},      {0x3004, no},      {0x3005, follows},
        {0x3006, no},      {0x3007, begins},  {0x3008, no},      {0x3020, no},      {0x3021, begins},
        {0x3029, begins},  {0x302A, follows}, {0x302F, follows}, {0x3030, no},      {0x3031, follows},
        {0x3035, follows}, {0x3036, no},      {0x3040, no},      {0x3041, begins},  {0x3094, begins},
        {0x3095, no},      {0x3098, no},      {0x3099, follows}, {0x309A, follows}, {0x309B, no},
        {0x309C, no},      {0x309D, follows}, {0x309E, follows}, {0x309F, no},      {0x30A0, no},
        {0x30A1, begins},  {0x30FA, begins},  {0x30FB, no},      {0x30FC, follows}, {0x30FE, follows},
        {0x30FF, no},      {0x3104, no},      {0x3105, begins},  {0x312C, begins},  {0x312D, no},
        {0x4DFF, no},      {0x4E00, begins},  {0x7FFF, begins},  {0x9FA5, begins},  {0x9FA6, no},
        {0xABFF, no},      {0xAC00, begins},  {0xC000, begins},  {0xD7A3, begins},  {0xD7A4, no},
        {0xD800, no},      {0xDBFF, no},      {0xDC00, no},      {0xDFFF, no},      {0xE000, no},
        {0xF900, no},      {0xFF21, no},      {0xFFFD, no},      {0xFFFF, no},
    };
    // Where possible a row sits beside one of another class, so a range that is off by one fails:
    // 0x0039 follows, 0x003A begins and 0x003B is no name character.
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.c, 16).toStdString());
        EXPECT_EQ(TRNaming::characterType(c.c), c.type);
        // The two predicates must agree with characterType. A start character also counts as a
        // name character, hence the test against no and not against follows.
        EXPECT_EQ(TRNaming::isNameStartCharacter(c.c), c.type == begins);
        EXPECT_EQ(TRNaming::isNameCharacter(c.c), c.type != no);
    }
    // A colon may begin a plain XML name, as the 0x003A row shows, but the namespace variants
    // refuse it because there it separates prefix from local part.
    EXPECT_FALSE(TRNaming::isNameStartCharacterNamespace(u':'));
    EXPECT_FALSE(TRNaming::isNameCharacterNamespace(u':'));
    EXPECT_TRUE(TRNaming::isNameCharacterNamespace(u'-'));
}

TEST(TRNaming, NameTests)
{
    struct Case {
        QString text;
        // An ncName is also a name and a qName, and each name is also an nmToken, so a row that
        // breaks this chain is a mistake in the table.
        bool name, ncName, qName, nmToken;
    } cases[] = {
        {"a", true, true, true, true},
        {"", false, false, false, false},
        {":a", true, false, false, true},
        {"a:b:c", true, false, false, true},
        {"a:b", true, false, true, true},
        {"a:", true, false, false, true},
        {"a::b", true, false, false, true},
        {"-1", false, false, false, true},
        {"...", false, false, false, true},
        {"2b", false, false, false, true},
        {"_x.y-z", true, true, true, true},
        {"a b", false, false, false, false},
        {u16(u"\u4E00\u0660"), true, true, true, true},
        {u16(u"\uAC00"), true, true, true, true},
        {u16(u"\u0660"), false, false, false, true},
        {u16(u"a\U00010000"), false, false, false, false},
        {QString(QChar(0xD800)), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TRNaming::isName(c.text), c.name);
        EXPECT_EQ(TRNaming::isNCName(c.text), c.ncName);
        // A QName allows at most one colon, with an NCName on each side: "a:b" passes, while ":a",
        // "a:", "a::b" and "a:b:c" fail although all four are Names.
        EXPECT_EQ(TRNaming::isQName(c.text), c.qName);
        // NMTOKEN needs at least one character and lets any name character come first, so "-1",
        // "..." and "2b" pass while the empty string fails.
        EXPECT_EQ(TRNaming::isNMToken(c.text), c.nmToken);
    }
}

TEST(TRURI, AbsoluteAndValidReferences)
{
    struct Case {
        const char* text;
        // The two answers are independent. absolute asks whether a colon comes before any slash or
        // question mark, so "a/b:c" and "?x:y" are relative. valid also checks the scheme's
        // spelling: "1x:y" and "a_b:c" are absolute but invalid, and so is "x:", which has nothing
        // after its colon.
        bool absolute, valid;
    } cases[] = {
        {"urn:x", true, true},
        {"mailto:a/b", true, true},
        {"a/b:c", false, true},
        {"?x:y", false, true},
        {"abc", false, true},
        {"a b", false, true},
        {"a%2F", false, true},
        {"a%2", false, false},
        {"a%zz", false, false},
        {"%", false, false},
        {"x#a", false, true},
        {"x#a#b", false, false},
        {"svn+ssh://h/p", true, true},
        {"x.y:z", true, true},
        {"1x:y", true, false},
        {"x:", true, false},
        {":x", true, false},
        {"a_b:c", true, false},
        {"file:/a/b", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TRURI::isAbsolute(QString(c.text)), c.absolute);
        // A blank is accepted, but an incomplete escape such as "a%2" or a second "#" is not.
        EXPECT_EQ(TRURI::isValidURI(QString(c.text)), c.valid);
    }
    EXPECT_TRUE(TRURI::hasFragmentID(u"a#b"));
    EXPECT_FALSE(TRURI::hasFragmentID(u"ab"));
}

TEST(TRURI, ResolvesRelativeReferencesOnly)
{
    // A reference with a scheme is returned as it is, and the base is not consulted.
    EXPECT_EQ(TRURI::resolveURIWithBaseURI("urn:x", "http://h/a/b"), "urn:x");
    // With an empty base there is nothing to resolve against, so the relative text comes back
    // unchanged.
    EXPECT_EQ(TRURI::resolveURIWithBaseURI("c", ""), "c");
    // The base's last segment is replaced, not extended: "b" gives way to "c".
    EXPECT_EQ(TRURI::resolveURIWithBaseURI("c", "http://h/a/b"), "http://h/a/c");
    EXPECT_EQ(TRURI::resolveURIWithBaseURI("../c", "file:///a/b/d.xml"), "file:///a/c");
}
