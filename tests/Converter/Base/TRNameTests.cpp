/*
 * Pins the value semantics the converter's base types must keep: names compare, hash and sort by
 * content, and absent values, surrogate pairs and insertion order have fixed results. The name
 * helper supplies the keys for both the name tests and the ordered set test. Each test builds its
 * own data, so none depends on another having run.
 */
#include "Converter/Base/TREqual.h"
#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedMap.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/Base/TRUTF16.h"

#include <gtest/gtest.h>

#include <QHash>
#include <algorithm>
#include <unordered_map>

namespace {

TRName name(const QString& ns, const QString& local)
{
    return TRName::nameWithNamespaceURILocalName(ns, local);
}

}  // namespace

TEST(TRName, EqualByValueWithEqualHashes)
{
    const TRName a = name("urn:x", "item");
    // Joining the parts at run time gives b its own string storage, so equality has to come from
    // the characters and not from shared data.
    const TRName b = name(QString("urn:") + "x", QString("it") + "em");
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(TRName::compareNameTo(a, b), 0);

    // A copy is another object that serves as the same key.
    const TRName copy = a;
    std::unordered_map<TRName, int> map{{a, 1}};
    QHash<TRName, int> qmap{{a, 2}};
    EXPECT_EQ(map.at(copy), 1);
    EXPECT_EQ(qmap.value(b), 2);

    EXPECT_NE(name("urn:x", "item"), name("urn:y", "item"));
    EXPECT_NE(name("urn:x", "item"), name("urn:x", "Item"));
    // A null part is the empty string.
    EXPECT_EQ(name(QString(), "a"), name("", "a"));
    // QString treats null and empty as equal, so the check above would pass even with a null kept;
    // this one proves that the stored part is not null.
    EXPECT_FALSE(name(QString(), "a").namespaceURI().isNull());
}

TEST(TRName, OrderIsNamespaceFirstThenLocalNameByCodeUnit)
{
    // expected is an exact -1, 0 or 1, not just a sign. In the surrogate row the first units are
    // 0xD83D and 0xFFFD, which gives -1 although 0x1F600 is the larger code point.
    struct Case {
        const char* label;
        TRName a;
        TRName b;
        int expected;
    } cases[] = {
        {"no namespace sorts first", name("", "z"), name("a", "a"), -1},
        {"namespace decides before local", name("b", "a"), name("a", "z"), 1},
        {"upper-case B before lower-case a", name("", "B"), name("", "a"), -1},
        {"same", name("n", "x"), name("n", "x"), 0},
        {"prefix sorts first", name("", "ab"), name("", "abc"), -1},
        // By code unit, a high surrogate (U+1F600) sorts before U+FFFD, unlike code point order.
        {"surrogates by code unit", name("", QString::fromUtf16(u"\U0001F600")),
         name("", QString::fromUtf16(u"\uFFFD")), -1},
        {"no locale folding", name("", QString::fromUtf16(u"\u00E9")), name("", "f"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TRName::compareNameTo(c.a, c.b), c.expected);
        // Swapping the operands must negate the result, and operator< must agree with it, because
        // the sort below relies on one consistent order.
        EXPECT_EQ(c.b.compare(c.a), -c.expected);
        EXPECT_EQ(c.a < c.b, c.expected < 0);
    }

    std::vector<TRName> names{name("urn:b", "a"), name("", "b"), name("urn:a", "z"), name("", "B")};
    std::stable_sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<TRName>{name("", "B"), name("", "b"), name("urn:a", "z"), name("urn:b", "a")}));
}

TEST(TRName, DescriptionNamesBothParts)
{
    EXPECT_EQ(name("urn:x", "a").description(), "[TRName] namespaceURI: urn:x; localName: a");
}

TEST(TREqual, AbsentOnEitherSide)
{
    const auto a = std::make_shared<TRName>(name("", "a"));
    const auto alsoA = std::make_shared<TRName>(name("", "a"));
    const std::shared_ptr<TRName> none;
    EXPECT_TRUE(TREqual::objectIsEqualToObject(none, none));
    EXPECT_FALSE(TREqual::objectIsEqualToObject(a, none));
    EXPECT_FALSE(TREqual::objectIsEqualToObject(none, a));
    EXPECT_TRUE(TREqual::objectIsEqualToObject(a, alsoA));

    // For strings, absent means null: an empty string is a present value and differs from it,
    // which plain QString comparison would not tell apart.
    EXPECT_TRUE(TREqual::objectIsEqualToObject(QString(), QString()));
    EXPECT_FALSE(TREqual::objectIsEqualToObject(QString(), QString("")));
    EXPECT_FALSE(TREqual::objectIsEqualToObject(QString(""), QString()));
    EXPECT_TRUE(TREqual::objectIsEqualToObject(QString("x"), QString("x")));
    EXPECT_TRUE(TREqual::objectIsEqualToObject(std::optional<int>(), std::optional<int>()));
    EXPECT_FALSE(TREqual::objectIsEqualToObject(std::optional<int>(1), std::optional<int>(2)));
}

TEST(TRUTF16, SurrogateTestsAndConversions)
{
    // The rows sit on both sides of each boundary: 0xD7FF and 0xE000 are just outside the
    // surrogates, and 0xDBFF and 0xDC00 meet where high turns to low.
    struct Case {
        char16_t unit;
        bool surrogate, high, low;
    } cases[] = {
        {0xD7FF, false, false, false}, {0xD800, true, true, false}, {0xDBFF, true, true, false},
        {0xDC00, true, false, true},   {0xDFFF, true, false, true}, {0xE000, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.unit));
        EXPECT_EQ(TRUTF16::isSurrogateCharacter(c.unit), c.surrogate);
        EXPECT_EQ(TRUTF16::isSurrogate1Character(c.unit), c.high);
        EXPECT_EQ(TRUTF16::isSurrogate2Character(c.unit), c.low);
    }
    // 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600, where 0x3D and 0x200 are the offsets of the two
    // units from 0xD800 and 0xDC00.
    EXPECT_EQ(TRUTF16::scalarValueForCharacterAnd(0xD83D, 0xDE00), 0x1F600);
    EXPECT_EQ(TRUTF16::surrogate1ForCharacter(0x1F600), 0xD83D);
    EXPECT_EQ(TRUTF16::surrogate2ForCharacter(0x1F600), 0xDE00);
    EXPECT_EQ(TRUTF16::scalarValueForCharacterAnd(0xDBFF, 0xDFFF), 0x10FFFF);
}

TEST(TROrderedMap, IteratesInFirstAddedOrder)
{
    TROrderedMap<QString, int> map;
    // The right side of the assignment is evaluated before map[key] inserts, so the values are the
    // sizes before each insertion: zeta 0, alpha 1, mid 2, beta 3.
    for (const char* key : {"zeta", "alpha", "mid", "beta"})
        map[key] = int(map.size());
    EXPECT_FALSE(map.insertOrAssign("alpha", 10));  // keeps its place
    EXPECT_TRUE(map.remove("mid"));
    EXPECT_FALSE(map.remove("mid"));
    map["gamma"] = 4;

    QStringList order;
    for (const auto& [key, value] : map)
        order << QString("%1=%2").arg(key).arg(value);
    EXPECT_EQ(order, QStringList({"zeta=0", "alpha=10", "beta=3", "gamma=4"}));
    EXPECT_EQ(map.value("beta"), 3);
    EXPECT_EQ(map.value("mid", -1), -1);
    ASSERT_NE(map.find("gamma"), nullptr);
    EXPECT_EQ(map.find("mid"), nullptr);
}

TEST(TROrderedSet, IteratesInFirstAddedOrder)
{
    TROrderedSet<TRName> set;
    EXPECT_TRUE(set.insert(name("urn:b", "x")));
    EXPECT_TRUE(set.insert(name("", "y")));
    EXPECT_FALSE(set.insert(name("urn:b", "x")));
    EXPECT_TRUE(set.insert(name("urn:a", "z")));
    EXPECT_TRUE(set.remove(name("", "y")));
    // A removed member loses its place: y was second and now goes behind z.
    EXPECT_TRUE(set.insert(name("", "y")));
    EXPECT_EQ(set.members(), (std::vector<TRName>{name("urn:b", "x"), name("urn:a", "z"), name("", "y")}));
    EXPECT_TRUE(set.contains(name("urn:a", "z")));
    EXPECT_FALSE(set.contains(name("urn:a", "q")));
}
