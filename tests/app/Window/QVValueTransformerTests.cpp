/*
 * Exercises the value transformers looked up by name: ranges and booleans to text and back, and
 * collections to whether they are empty. Values travel as QVariant in both directions; an invalid
 * one comes back invalid, and one of the wrong type raises a QVException whose reason names that
 * type.
 */
#include "app/Window/QVValueTransformer.h"

#include "QVServices/QVException.h"
#include "platform/Range.h"

#include <gtest/gtest.h>

namespace {

// Registers the defaults on each lookup, so no test depends on another having run first. An
// unknown name gives a null pointer.
std::shared_ptr<QVValueTransformer> named(const char* name)
{
    QVValueTransformer::registerDefaultTransformers();
    return QVValueTransformer::valueTransformerForName(QString::fromLatin1(name));
}

// The reason of the exception `work` throws (empty when it throws none).
template <typename Work>
QString reasonOf(Work work)
{
    try {
        work();
    } catch (const QVException& exception) {
        // The name is checked here for each caller, which leaves the tests to compare the reason
        // alone.
        EXPECT_EQ(exception.name(), "NSInternalInconsistencyException");
        return exception.reason();
    }
    return QString();
}

TEST(ValueTransformerTest, RegistryHoldsTheFourWithoutTheColourOne)
{
    for (const char* name : {"QVTransformerBooleanToString", "QVTransformerRangeToString",
                             "QVTransformerCollectionIsEmpty", "QVTransformerCollectionIsNotEmpty"})
        EXPECT_TRUE(named(name)) << name;
    EXPECT_FALSE(named("QVTransformerColourToString"));
    EXPECT_TRUE(named("QVTransformerRangeToString")->allowsReverseTransformation());
    EXPECT_FALSE(named("QVTransformerCollectionIsEmpty")->allowsReverseTransformation());
}

TEST(ValueTransformerTest, RangesRoundTripAndTextReadsLeniently)
{
    const auto range = named("QVTransformerRangeToString");
    const QVariant text = range->transformedValue(QVariant::fromValue(platform::Range{5, 3}));
    EXPECT_EQ(text.toString(), "{5, 3}");
    EXPECT_EQ(range->reverseTransformedValue(text).value<platform::Range>(), (platform::Range{5, 3}));
    // The first two numbers found become location and length, whatever stands around them. A third
    // is ignored, as in "loc 4 len 9 extra 1", and a missing one counts as 0, so "{8}" gives {8,
    // 0}.
    struct Case {
        const char* text;
        platform::Range expected;
    } cases[] = {
        {"{12, 7}", {12, 7}}, {"12 7", {12, 7}},   {"loc 4 len 9 extra 1", {4, 9}},
        {"{8}", {8, 0}},      {"nothing", {0, 0}}, {"", {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(range->reverseTransformedValue(QString::fromLatin1(c.text)).value<platform::Range>(), c.expected)
            << c.text;
    // The colour transformer answers as the range one.
    QVTransformerColourToString colour;
    // Constructed directly because the registry has no entry under its name.
    EXPECT_EQ(colour.transformedValue(QVariant::fromValue(platform::Range{1, 2})).toString(), "{1, 2}");
}

TEST(ValueTransformerTest, BooleansBecomeYesOrNoAndBack)
{
    const auto boolean = named("QVTransformerBooleanToString");
    EXPECT_EQ(boolean->transformedValue(true).toString(), "Yes");
    EXPECT_EQ(boolean->transformedValue(0).toString(), "No");
    EXPECT_EQ(boolean->transformedValue(QStringLiteral("YES")).toString(), "Yes");
    for (const char* yes : {"yes", "Y", "true", "t", "1"})
        EXPECT_TRUE(boolean->reverseTransformedValue(QString::fromLatin1(yes)).toBool()) << yes;
    // The whole text has to match, so the trailing space in "yes " makes it false, and a number
    // other than 1, such as "2", does not count as true.
    for (const char* no : {"2", "no", "", "yes "})
        EXPECT_FALSE(boolean->reverseTransformedValue(QString::fromLatin1(no)).toBool()) << no;
    // A negative answer is still a valid QVariant holding a bool, unlike the invalid one that a
    // missing value gives.
    EXPECT_EQ(boolean->reverseTransformedValue(QStringLiteral("no")).metaType(), QMetaType::fromType<bool>());
}

TEST(ValueTransformerTest, CollectionsAnswerEmptinessAndNoneGivesNone)
{
    const auto empty = named("QVTransformerCollectionIsEmpty");
    const auto notEmpty = named("QVTransformerCollectionIsNotEmpty");
    EXPECT_TRUE(empty->transformedValue(QVariantList{}).toBool());
    EXPECT_FALSE(notEmpty->transformedValue(QVariantList{}).toBool());
    EXPECT_FALSE(empty->transformedValue(QVariantMap{{"a", 1}}).toBool());
    EXPECT_TRUE(notEmpty->transformedValue(QStringList{"a"}).toBool());
    for (const char* name : {"QVTransformerBooleanToString", "QVTransformerRangeToString",
                             "QVTransformerCollectionIsEmpty", "QVTransformerCollectionIsNotEmpty"}) {
        EXPECT_FALSE(named(name)->transformedValue(QVariant()).isValid()) << name;
        // The collection transformers do not allow the reverse direction, yet a missing value
        // passes through it without raising.
        EXPECT_FALSE(named(name)->reverseTransformedValue(QVariant()).isValid()) << name;
    }
}

TEST(ValueTransformerTest, WrongValuesRaiseWithTheValuesType)
{
    EXPECT_EQ(reasonOf([] { named("QVTransformerCollectionIsEmpty")->transformedValue(42); }),
              "Value (int) does not respond to -count.");
    // A string is refused although it has a length: it does not count as a collection here.
    EXPECT_EQ(reasonOf([] { named("QVTransformerCollectionIsNotEmpty")->transformedValue(QStringLiteral("x")); }),
              "Value (QString) does not respond to -count.");
    // Text is accepted in the reverse direction; going forward the value must already be a range,
    // even if the text would parse as one.
    EXPECT_EQ(reasonOf([] { named("QVTransformerRangeToString")->transformedValue(QStringLiteral("{1, 2}")); }),
              "Value (QString) does not respond to -rangeValue.");
    EXPECT_EQ(reasonOf([] { named("QVTransformerRangeToString")->reverseTransformedValue(7); }),
              "Value (int) is not an NSString.");
    EXPECT_EQ(reasonOf([] { named("QVTransformerBooleanToString")->transformedValue(QVariantList{}); }),
              "Value (QVariantList) does not respond to -boolValue.");
    EXPECT_EQ(reasonOf([] { named("QVTransformerBooleanToString")->reverseTransformedValue(true); }),
              "Value (bool) is not an NSString.");
}

}  // namespace
