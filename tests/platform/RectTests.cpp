/*
 * Converts rectangles to text in the form {{x, y}, {width, height}} and back. Reading is lenient:
 * unusable text gives zeros and what follows the fourth number is ignored, so a caller can't tell
 * junk from a real zero rectangle.
 */
#include "platform/Rect.h"

#include <gtest/gtest.h>

using platform::Rect;

TEST(Rect, NotationRoundTripsAndToleratesJunk)
{
    const struct {
        Rect rect;
        const char* text;
    } printed[] = {
        {{0, 0, 0, 0}, "{{0, 0}, {0, 0}}"},
        {{10.5, -20, 800, 600}, "{{10.5, -20}, {800, 600}}"},
        {{0.125, 1e7, 1234567, 3}, "{{0.125, 1e+07}, {1.23457e+06, 3}}"},  // %g keeps six digits
    };
    for (const auto& c : printed) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::stringFromRect(c.rect), QString::fromLatin1(c.text));
    }
    // These values have exact binary forms and few digits, so the round trip may be compared for
    // equality.
    EXPECT_EQ(platform::rectFromString("{{10.5, -20}, {800, 600}}"), (Rect{10.5, -20, 800, 600}));

    const struct {
        const char* text;
        Rect rect;
    } read[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{{1, 2}, {3}}", {1, 2, 3, 0}},  // a missing number reads 0
        {"frame", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"{{.5, +2}, {1e2, 7}} trailing 9", {0.5, 2, 100, 7}},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::rectFromString(QString::fromLatin1(c.text)), c.rect);
    }
}
