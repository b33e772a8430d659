/*
 * Sends warnings and errors with zero, one or two arguments through one reporter, then checks the
 * captured log text and the error flag. The calls come first and the texts are compared by index
 * afterwards, so the order of calls must match the order of expectations.
 */
#include "tests/Converter/ConverterLogCapture.h"

#include "Converter/XSD/TRErrorReporter.h"

#include <gtest/gtest.h>

// Named, not anonymous: unity builds join test files, and the DSL's short names must stay
// visible only here.
namespace xsd_error_reporter_tests {


TEST(XSDErrorReporter, LineFormatsAndStickyErrorFlag)
{
    ConverterLogCapture log;
    const auto reporter = TRErrorReporter::errorReporter();
    const auto location = std::make_shared<const TRSourceLocation>("file:///g.rng", 3, 9);
    reporter->warningWithKeySourceLocation("list_contains_text", nullptr);
    reporter->warningWithKeyArgSourceLocation("unsupported_datatype_library", "urn:lib", nullptr);
    reporter->warningWithKeyArgArgSourceLocation("k", "one", "two", nullptr);
    // Checked between the warnings and the first error, to show that warnings alone leave the flag
    // unset.
    EXPECT_FALSE(reporter->hadError());
    reporter->errorWithKeySourceLocation("e1", location);
    EXPECT_TRUE(reporter->hadError());
    reporter->errorWithKeyArgSourceLocation("e2", "a", nullptr);
    reporter->errorWithKeyArgArgSourceLocation("e3", "a", "b", nullptr);
    // A warning after the errors must not clear the flag.
    reporter->warningWithKeySourceLocation("w", nullptr);
    EXPECT_TRUE(reporter->hadError());

    const QStringList texts = ConverterLogCapture::texts();
    // Stops the test here if a line is missing, since the indexing below would run out of range.
    ASSERT_EQ(texts.size(), 7);
    // The key is followed by a slash and the location, with "(null)" for a null one; arguments
    // come after a colon, joined by a slash.
    EXPECT_EQ(texts[0], "input warning - list_contains_text/(null)");
    EXPECT_EQ(texts[1], "input warning - unsupported_datatype_library/(null): urn:lib");
    EXPECT_EQ(texts[2], "input warning - k/(null): one/two");
    EXPECT_EQ(texts[3], "input error - e1/" + location->description());
    EXPECT_EQ(texts[4], "input error - e2/(null): a");
    EXPECT_EQ(texts[5], "input error - e3/(null): a/b");
    EXPECT_TRUE(ConverterLogCapture::lines()[0].contains("TRErrorReporter::warningWithKeySourceLocation:"));
}

}  // namespace xsd_error_reporter_tests
