/*
 * These tests check the XSD built-in datatypes through the shared library object: whitespace
 * handling, accepted syntax, ordering and failure reporting. A type is fetched by name and then
 * asked about plain strings, with a null validation context throughout. Whitespace is normalized
 * before syntax is judged, so padded input can still be valid. The last test swaps the
 * process-wide log sink and puts it back, which makes the order of its steps matter.
 */
#include "Converter/Datatype/TRDatatypeException.h"
#include "Converter/Datatype/TRDatatypeLibrary.h"
#include "Converter/Datatype/TRDecimalDatatype.h"
#include "Converter/Datatype/TRIntegerRestrictDatatype.h"
#include "Converter/Datatype/TRTokenDatatype.h"
#include "QVServices/QVSLog.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

const TRDatatypeLibrary& library()
{
    return TRDatatypeLibrary::datatypeLibraryWithNamespaceURI("http://www.w3.org/2001/XMLSchema-datatypes");
}

// The answer covers syntax only. A misspelt type name does not give false here, because
// datatypeWithName throws for a name it cannot find.
bool valid(const char* type, const QString& value)
{
    return library().datatypeWithName(type)->isValidInValidationContext(value, nullptr);
}

// Kept at file scope so that the sink lambda, which captures nothing, can still append to it.
QStringList g_lines;

}  // namespace

// Checked while compiling: if either base loses its last pure virtual function, the build stops
// here.
static_assert(std::is_abstract_v<TRDatatypeBase> && std::is_abstract_v<TRValueRestrictDatatype>);

TEST(DatatypeLibrary, WhiteSpaceModes)
{
    struct Case {
        const char* type;
        QString value;
        // Expected from both normalizeWhitespace and createValueInValidationContext, so for these
        // types the created value is the normalized text itself.
        QString normalized;
    } cases[] = {
        {"token", "  a \t b  ", "a b"},
        {"token", "a b", "a b"},
        {"token", " ", ""},
        {"token", "a\n", "a"},
        {"token", "\r\n a", "a"},
        {"token", "a  \n\n  b", "a b"},
        {"token", "", ""},
        {"normalizedString", "a\tb\n", "a b "},
        {"normalizedString", "a  b", "a  b"},
        {"string", "  a  ", "  a  "},
        {"string", "\t", "\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 [%2]").arg(c.type, c.value).toStdString());
        const auto type = library().datatypeWithName(c.type);
        EXPECT_EQ(type->normalizeWhitespace(c.value), c.normalized);
        EXPECT_EQ(type->createValueInValidationContext(c.value, nullptr), c.normalized);
        EXPECT_TRUE(type->isValidInValidationContext(c.value, nullptr));
        // True means that no text at all is refused; whitespace may be rewritten, but it never
        // makes these three types fail.
        EXPECT_TRUE(type->alwaysValid());
    }
    // collapseStart gives the index of the first character that has to change, or -1 when none
    // does. In "a  b" the blank at 1 may stay and the one at 2 is surplus, so the answer is 2; in
    // "ab\r" the trailing return sits at 2.
    EXPECT_EQ(TRDatatypeBase::collapseStart(u"a b"), -1);
    EXPECT_EQ(TRDatatypeBase::collapseStart(u"a  b"), 2);
    EXPECT_EQ(TRDatatypeBase::collapseStart(u" a"), 0);
    EXPECT_EQ(TRDatatypeBase::collapseStart(u"ab\r"), 2);
    // A string that needs no change is handed back, not copied.
    const QString unchanged = "a b";
    // Comparing addresses proves that the buffer is shared. constData() is needed for that, since
    // it never detaches a QString.
    EXPECT_EQ(TRDatatypeBase::collapseWhitespace(unchanged).constData(), unchanged.constData());
}

TEST(DatatypeLibrary, DecimalAndIntegerSyntax)
{
    struct Case {
        QString value;
        // Integer syntax is narrower than decimal syntax and is judged by the text, not the
        // number: "4.0" equals 4 but is refused because of its point. Digits must be ASCII, so the
        // Arabic-Indic digit in the last row fails both types.
        bool decimal, integer;
    } cases[] = {
        {"0", true, true},          {"-1.", true, false},      {".5", true, false},      {"+.5", true, false},
        {" 12.50 ", true, false},   {"", false, false},        {"-", false, false},      {".", false, false},
        {"-.", false, false},       {"1.2.3", false, false},   {"1e3", false, false},    {"1,5", false, false},
        {"+7", true, true},         {"-0", true, true},        {"007", true, true},      {" 42 ", true, true},
        {"4.0", true, false},       {"4.", true, false},       {".4", true, false},      {"4 2", false, false},
        {"++1", false, false},      {"1-", false, false},      {"\t-3\n", true, true},   {"١", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(valid("decimal", c.value), c.decimal);
        EXPECT_EQ(valid("integer", c.value), c.integer);
    }
}

TEST(DatatypeLibrary, NameTypesAndURIs)
{
    EXPECT_TRUE(valid("Name", "a:b"));
    EXPECT_FALSE(valid("NCName", "a:b"));
    // NMTOKEN has no rule for the first character, so a leading digit passes here and fails as
    // NCName.
    EXPECT_TRUE(valid("NMTOKEN", "2b"));
    EXPECT_FALSE(valid("NCName", "2b"));
    EXPECT_TRUE(valid("NCName", "  x  "));  // collapsed first
    EXPECT_FALSE(valid("NMTOKEN", "a b"));
    EXPECT_TRUE(valid("anyURI", " http://h/p "));
    // A percent sign must be followed by two hexadecimal digits.
    EXPECT_FALSE(valid("anyURI", "a%zz"));
    EXPECT_TRUE(valid("anyURI", ""));
    // What libxml2 refuses as anyURI, since derived schemas are validated by it.
    EXPECT_FALSE(valid("anyURI", "ancestor::x[1]"));
    EXPECT_FALSE(valid("anyURI", "$n//y[1]"));
    EXPECT_TRUE(valid("anyURI", "a b/c d.html#f"));

    const auto name = std::dynamic_pointer_cast<const TRTokenDatatype>(library().datatypeWithName("Name"));
    const auto token = std::dynamic_pointer_cast<const TRTokenDatatype>(library().datatypeWithName("token"));
    ASSERT_TRUE(name && token);
    // The text is "a" plus one character outside the BMP, three UTF-16 units in all. token counts
    // code points and gives 2, while Name counts units and gives 3.
    const QString astral = QString::fromUtf16(u"a\U0001F600");
    EXPECT_EQ(token->lengthForValue(astral), 2);
    EXPECT_EQ(name->lengthForValue(astral), 3);
    EXPECT_FALSE(name->alwaysValid());
}

TEST(DatatypeLibrary, DecimalsCompareAsNumbers)
{
    const auto decimal = library().datatypeWithName("decimal");
    const TROrderRelation* order = decimal->orderRelation();
    ASSERT_NE(order, nullptr);
    // Both types return the same relation object, so an integer and a decimal can be compared with
    // each other; a type without an order returns null.
    EXPECT_EQ(library().datatypeWithName("integer")->orderRelation(), order);
    EXPECT_EQ(library().datatypeWithName("token")->orderRelation(), nullptr);

    struct Case {
        const char* a;
        const char* b;
        // When both are false, either a is greater or the two cannot be compared, as with "x" and
        // "1". "9" before "10" shows that numbers are compared, since as text "9" would sort last.
        bool less, equal;
    } cases[] = {
        {"1.50", "01.5", false, true}, {"-0", "0.0", false, true}, {"9", "10", true, false},
        {"-10", "-9", true, false},    {"0.1", "0.09", false, false}, {".5", "0.50", false, true},
        {"-1", "1", true, false},      {"x", "1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(order->objectIsLessThanObject(c.a, c.b), c.less);
        EXPECT_EQ(decimal->valueMatchesValue(c.a, c.b), c.equal);
        // Values that match must hash alike, or a hashed lookup would miss "01.5" when "1.50" is
        // stored.
        if (c.equal) {
            EXPECT_EQ(decimal->hashForValue(c.a), decimal->hashForValue(c.b));
        }
    }
}

TEST(DatatypeLibrary, UnknownNamesAndRefusedValuesThrow)
{
    quorvel_log_client->setSink([](int, const QByteArray& line) { g_lines << QString::fromUtf8(line); }, false);
    g_lines.clear();
    try {
        library().datatypeWithName("boolean");
        ADD_FAILURE() << "no exception";
    } catch (const TRDatatypeException& exception) {
        EXPECT_EQ(exception.name(), "TRDatatypeException");
        // The object's address differs from run to run, so only the text around it is compared.
        EXPECT_TRUE(exception.reason().startsWith("[TRDatatypeLibrary/0x"));
        EXPECT_TRUE(exception.reason().endsWith("]: could not locate datatype with name \"boolean\""));
    }
    // Put back before the first ASSERT, which leaves the test on failure and would otherwise keep
    // the capture installed for later tests.
    quorvel_log_client->setSink(nullptr, true);
    // The line is logged although the exception is caught, so logging does not depend on the
    // exception going unhandled.
    ASSERT_EQ(g_lines.size(), 1);
    EXPECT_TRUE(g_lines[0].contains("  datatype exception: [TRDatatypeLibrary/"));

    const auto integer = library().datatypeWithName("integer");
    EXPECT_NO_THROW(integer->checkValidInValidationContext("12", nullptr));
    EXPECT_THROW(integer->checkValidInValidationContext("1.5", nullptr), TRDatatypeException);
    // Refusal is a null string and not an exception. isNull() is needed because a null QString
    // compares equal to "", which is a valid value for a type such as token.
    EXPECT_TRUE(integer->createValueInValidationContext("4.0", nullptr).isNull());
    EXPECT_EQ(integer->createValueInValidationContext(" 4 ", nullptr), "4");
}
