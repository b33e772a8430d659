/*
 * Checks attributed text against a plain vector that holds one attribute set per character, and
 * with small fixed cases for inheritance, range limits and shared values. The random test applies
 * each edit to both sides, and expectMatches() compares them at intervals and at the end. That
 * comparison covers the values, the extent of each run and the number of runs, so neighbouring
 * runs left unmerged fail even when the attributes are right.
 */
#include "platform/AttributedString.h"
#include "platform/Colour.h"
#include "platform/ParagraphStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using platform::AttributedString;
using platform::Range;
using platform::TextAttributes;

namespace {

const QString Colour = platform::ForegroundColourAttributeName;

TextAttributes colour(double red) { return TextAttributes{{Colour, QVariant::fromValue(platform::Colour::rgba(red, 0, 0))}}; }

// The attribute set of every character, the reference the run tree is checked against.
void expectMatches(const AttributedString& s, const std::vector<TextAttributes>& perCharacter)
{
    ASSERT_EQ(s.length(), perCharacter.size());
    qsizetype runs = 0;
    for (quint64 i = 0; i < perCharacter.size(); ++i) {
        Range run;
        ASSERT_EQ(s.attributesAtIndex(i, &run), perCharacter[i]) << "at " << i;
        // Runs are maximal: the characters around a run carry other attributes.
        ASSERT_TRUE(run.contains(i));
        if (run.location > 0) {
            ASSERT_FALSE(perCharacter[run.location - 1] == perCharacter[i]);
        }
        if (run.end() < perCharacter.size()) {
            ASSERT_FALSE(perCharacter[run.end()] == perCharacter[i]);
        }
        // A run starts at the first character and wherever the attributes change, so A A B B A
        // counts 3 and empty text 0.
        if (i == 0 || !(perCharacter[i - 1] == perCharacter[i]))
            ++runs;
    }
    EXPECT_EQ(s.runCount(), runs);
}

}  // namespace

TEST(AttributedString, RandomEditsMatchAPerCharacterModel)
{
    // The fixed seed repeats the same edits in each test run, so a failure can be reproduced.
    std::mt19937 random(7);
    const TextAttributes palette[] = {TextAttributes(), colour(0.25), colour(0.5),
                                      TextAttributes{{QStringLiteral("XML"), 1}}};
    AttributedString s;
    std::vector<TextAttributes> model;
    for (int step = 0; step < 3000; ++step) {
        const quint64 n = model.size();
        const quint64 at = random() % (n + 1);
        const quint64 count = random() % 12;
        // The range is cut to the text while `count` is not: with n = 10, at = 8 and count = 5 it
        // is {8, 2}, and case 2 then puts five characters in place of two.
        const Range range{at, std::min(count, n - at)};
        const TextAttributes& pick = palette[random() % 4];
        switch (random() % 5) {
        case 0:
            s.setAttributes(pick, range);
            std::fill(model.begin() + range.location, model.begin() + range.end(), pick);
            break;
        case 1:
            s.addAttribute(QStringLiteral("Bold"), int(random() % 2), range);
            // The value was drawn inside the call above, so the model reads it back from `s`;
            // another random() would draw a different number and shift the sequence.
            for (quint64 i = range.location; i < range.end(); ++i)
                model[i] = model[i].withValue(QStringLiteral("Bold"), s.attributeAtIndex(QStringLiteral("Bold"), i));
            break;
        case 2: {
            s.replaceCharacters(range, QString(int(count), QLatin1Char('x')));
            // New text takes the attributes of the first replaced character, else of the one
            // before it, else of the first character, else none. They are copied here because the
            // erase below would remove or move the element they come from.
            const TextAttributes inherited = range.length ? model[range.location]
                                             : at > 0     ? model[at - 1]
                                             : n > 0      ? model[0]
                                                          : TextAttributes();
            model.erase(model.begin() + range.location, model.begin() + range.end());
            model.insert(model.begin() + at, count, inherited);
            break;
        }
        case 3:
            // Inserted attributed text keeps its own attributes and inherits nothing from its
            // neighbours.
            s.insert(AttributedString(QString(int(count), QLatin1Char('y')), pick), at);
            model.insert(model.begin() + at, count, pick);
            break;
        case 4:
            s.removeAttribute(Colour, range);
            for (quint64 i = range.location; i < range.end(); ++i)
                model[i] = model[i].without(Colour);
            break;
        }
        if (step % 100 == 0)
            expectMatches(s, model);
    }
    expectMatches(s, model);

    // For 40 characters this is {10, 20}. The cut may fall inside runs, so the substring has to
    // shorten them and count its runs afresh.
    const Range middle{s.length() / 4, s.length() / 2};
    const AttributedString sub = s.attributedSubstring(middle);
    expectMatches(sub, std::vector<TextAttributes>(model.begin() + middle.location, model.begin() + middle.end()));
}

TEST(AttributedString, InsertedTextInheritsTheAttributesBeforeIt)
{
    AttributedString s(QStringLiteral("abcd"), colour(0.5));
    s.setAttributes(colour(1), Range{2, 2});
    s.replaceCharacters(Range{2, 0}, QStringLiteral("XY"));  // takes the attributes of "b"
    EXPECT_EQ(s.string(), QStringLiteral("abXYcd"));
    Range run;
    EXPECT_EQ(s.attributesAtIndex(3, &run), colour(0.5));
    // "XY" took the colour of "ab", so the two merge into one run of four.
    EXPECT_EQ(run, (Range{0, 4}));
    s.replaceCharacters(Range{4, 1}, QStringLiteral("Z"));  // takes the attributes of "c"
    EXPECT_EQ(s.attributesAtIndex(4), colour(1));

    // Past the end there is nothing, and ranges past the end are cut to the text.
    EXPECT_TRUE(s.attributesAtIndex(6, &run).isEmpty());
    EXPECT_TRUE(run.isNotFound());
    // The text has six characters, so {5, 100} is cut to {5, 1}.
    s.setAttributes(colour(0), Range{5, 100});
    EXPECT_EQ(s.attributesAtIndex(5), colour(0));
}

TEST(AttributedString, LongestEffectiveRangeOfOneAttribute)
{
    AttributedString s(QStringLiteral("0123456789"));
    s.addAttribute(QStringLiteral("XML"), 7, Range{2, 6});
    s.addAttribute(Colour, QVariant::fromValue(platform::Colour::black()), Range{4, 1});  // splits the runs
    Range longest;
    // The colour at index 4 cuts the XML stretch into runs {2, 2}, {4, 1} and {5, 3}. Asked about
    // XML alone, the range spans all three again.
    EXPECT_EQ(s.attributeAtIndexLongestEffectiveRangeInRange(QStringLiteral("XML"), 5, &longest, Range{0, 10}), 7);
    EXPECT_EQ(longest, (Range{2, 6}));
    // The same stretch, now limited to indexes 3 to 5, so both ends are cut.
    s.attributeAtIndexLongestEffectiveRangeInRange(QStringLiteral("XML"), 5, &longest, Range{3, 3});
    EXPECT_EQ(longest, (Range{3, 3}));
}

TEST(AttributedString, CopiesShareAttributeValues)
{
    auto value = std::make_shared<int>(1);
    AttributedString s(QStringLiteral("ab"), TextAttributes{{QStringLiteral("XML"), QVariant::fromValue(value)}});
    const AttributedString copy = s.attributedSubstring(Range{1, 1});
    *value = 2;
    // The substring holds the same shared pointer, not a copy of the int, so it sees the 2 written
    // after it was taken.
    EXPECT_EQ(*copy.attributeAtIndex(QStringLiteral("XML"), 0).value<std::shared_ptr<int>>(), 2);

    // Values compare by ==: equal paragraph styles merge, distinct shared objects do not.
    platform::ParagraphStyle tail;
    tail.lineBreakMode = platform::ParagraphStyle::LineBreakMode::TruncatingTail;
    AttributedString styled(QStringLiteral("abc"));
    styled.addAttribute(platform::ParagraphStyleAttributeName, QVariant::fromValue(tail), Range{0, 1});
    styled.addAttribute(platform::ParagraphStyleAttributeName, QVariant::fromValue(tail), Range{1, 2});
    EXPECT_EQ(styled.runCount(), 1);
    // Both pointers lead to a 0, but they are separate objects and compare unequal, so the text
    // splits into two runs.
    styled.addAttribute(QStringLiteral("XML"), QVariant::fromValue(std::make_shared<int>(0)), Range{0, 1});
    styled.addAttribute(QStringLiteral("XML"), QVariant::fromValue(std::make_shared<int>(0)), Range{1, 2});
    EXPECT_EQ(styled.runCount(), 2);
}
