/*
 * Checks how colours become text and back, how colour schemes are merged, looked up and edited,
 * and how the scheme colour getters and setters use the current scheme; a last test covers word
 * wrap and indent size. The tests work on an instance from installPreferences(), whose suite is
 * named after the running test, so stored values stay within one test. A scheme is a map
 * identified by its "Name" entry, and storeWithSchemes() sets both the list and the current name
 * against which getters and setters resolve. Several loops walk QVSchemeColour by number, so the
 * order of that enumeration is part of what is checked.
 */
#include "QVServices/PreferencesTestSupport.h"

#include <gtest/gtest.h>

using namespace QuorvelTest;
using platform::Colour;

namespace {

// The name is inserted last, so it replaces a "Name" entry that came in with the colours. Without
// colours the result holds the name alone.
QVariantMap scheme(const QString& name, const QVariantMap& colours = {})
{
    QVariantMap s = colours;
    s.insert(QStringLiteral("Name"), name);
    return s;
}

// Keeps the list order and gives one text per entry. An entry that is no map, or has no name,
// yields an empty text instead of being skipped, so it shows up in a comparison.
QStringList names(const QVariantList& schemes)
{
    QStringList result;
    for (const QVariant& s : schemes)
        result << s.toMap().value(QStringLiteral("Name")).toString();
    return result;
}

// A store whose current scheme is `current` among the given schemes.
std::shared_ptr<TestPreferences> storeWithSchemes(const QVariantList& schemes, const QString& current)
{
    auto preferences = installPreferences();
    preferences->setColourSchemes(schemes);
    // The name need not match a scheme: DefaultsPrintAsTheTableSays passes an empty list with
    // "None" to force the defaults.
    preferences->setCurrentColourScheme(current);
    return preferences;
}

}  // namespace

TEST(ColourTexts, HexAndColoursPrintExactly)
{
    // Each pair of hex digits is divided by 255 and printed with six decimals: 80 is 128, and 128
    // / 255 gives 0.501961. The alpha is a plain "1.0" here, whereas RGBAForColor prints it with
    // six decimals too. Five or seven digits are refused as a whole, while six characters with a
    // bad pair are accepted.
    const struct {
        QString hex;
        QString rgba;  // null: not accepted
    } hexCases[] = {
        {"ff8000", "1.000000 0.501961 0.000000 1.0"},
        {"fdf6e3", "0.992157 0.964706 0.890196 1.0"},
        {"FDF6E3", "0.992157 0.964706 0.890196 1.0"},
        {"zz8000", "0.000000 0.501961 0.000000 1.0"},  // a field that does not parse reads 0
        {"ff80", QString()},
        {"ff80000", QString()},
        {"", QString()},
    };
    for (const auto& c : hexCases) {
        // The rows share one expectation, so the trace is what tells which input failed.
        SCOPED_TRACE(c.hex.toStdString());
        EXPECT_EQ(QVSPreferences::RGBAForHex(c.hex), c.rgba);
    }

    auto preferences = installPreferences();
    // The second row needs channels kept in floating point: rounded to 16 bits, 0.114161 would
    // become 7482 / 65535 and print as 0.114168.
    const struct {
        Colour colour;
        const char* rgba;
    } colourCases[] = {
        {preferences->defaultAttributeNameColour(), "0.035294 0.501961 0.129412 1.000000"},
        {Colour::rgba(0.114161, 0.215215, 0.104701), "0.114161 0.215215 0.104701 1.000000"},  // no 16-bit rounding
        {Colour::rgba(1, 1, 1, 0.25), "1.000000 1.000000 1.000000 0.250000"},
    };
    for (const auto& c : colourCases) {
        SCOPED_TRACE(c.rgba);
        EXPECT_EQ(preferences->RGBAForColor(c.colour), c.rgba);
        // Reading the text back gives a colour that prints the same text.
        EXPECT_EQ(preferences->RGBAForColor(preferences->colourForRGBA(c.rgba)), c.rgba);
    }
    // The expected green is the six-decimal value 0.501961, not 128 / 255 (0.50196078...).
    EXPECT_EQ(preferences->colourForHex("ff8000"), Colour::rgba(1, 0.501961, 0));  // read from its text
}

TEST(ColourTexts, UnreadableTextsAndMissingColoursGiveNothing)
{
    auto preferences = installPreferences();
    EXPECT_EQ(preferences->colourForRGBA("0.5 0.25 1"), Colour::rgba(0.5, 0.25, 1, 1));  // alpha defaults to 1
    // Three or four numbers make a colour, so two and five fail on the count. "nan 0 0" has a
    // valid count and must still be refused, because a parser may accept "nan" as a number.
    for (const char* text : {"0.5 0.25", "red green blue", "1 2 3 4 5", "", "nan 0 0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(preferences->colourForRGBA(QString::fromLatin1(text)).has_value());
    }
    EXPECT_FALSE(preferences->colourForRGBA(QString()).has_value());
    EXPECT_FALSE(preferences->colourForHex("ff80").has_value());

    // The capture clears earlier lines when it is constructed, so the message found below comes
    // from the call that follows.
    LogCapture log;
    EXPECT_TRUE(preferences->RGBAForColor(std::nullopt).isNull());
    EXPECT_TRUE(log.contains("could not convert colour \"(null)\" to RGB colour space"));

    // A colour that cannot be expressed changes nothing.
    QVariantMap s = scheme("S", {{"Text", "0 0 0 1"}});
    preferences->setColourForKeyForColourScheme(std::nullopt, "Text", s);
    // With nothing to register, the key must stay without a value; objectForKey at the end would
    // also show a registered default.
    preferences->registerDefaultColourForKey(std::nullopt, "SomeColour");
    EXPECT_EQ(s.value("Text"), "0 0 0 1");
    EXPECT_TRUE(preferences->colourSchemes().isEmpty());
    EXPECT_FALSE(preferences->defaults().objectForKey("SomeColour").isValid());
}

TEST(ColourSchemes, MergeReplacesInPlaceOrAppends)
{
    // B is the current scheme and sits in the middle, so the test sees both that its position is
    // kept and that currentColourScheme() returns the merged colours.
    auto preferences = storeWithSchemes({scheme("A"), scheme("B", {{"Text", "1 0 0 1"}}), scheme("C")}, "B");
    preferences->mergeColourScheme(scheme("B", {{"Text", "0 1 0 1"}}));
    preferences->mergeColourScheme(scheme("D"));
    preferences->mergeColourScheme(scheme("a"));  // names compare case-sensitively
    EXPECT_EQ(names(preferences->colourSchemes()), QStringList({"A", "B", "C", "D", "a"}));
    EXPECT_EQ(preferences->currentColourScheme().value("Text"), "0 1 0 1");

    // Lookup is case-sensitive like merging, and an unknown or null name gives an empty map.
    EXPECT_TRUE(preferences->colourSchemeForName("b").isEmpty());
    EXPECT_TRUE(preferences->colourSchemeForName(QString()).isEmpty());
    EXPECT_EQ(preferences->colourSchemeForName("C"), scheme("C"));

    // The copy keeps the colours and changes just the name, to "Copy of " plus the old one.
    const QVariantMap copy = preferences->copyOfColourScheme(preferences->colourSchemeForName("B"));
    EXPECT_EQ(copy, scheme("Copy of B", {{"Text", "0 1 0 1"}}));

    // Setting a colour of a scheme changes the caller's dictionary and the stored scheme.
    QVariantMap c = preferences->colourSchemeForName("C");
    // The map is an in-out argument: the colour is written into it as text, and the stored scheme
    // of the same name ends up equal to it.
    preferences->setColourForKeyForColourScheme(Colour::black(), "Caret", c);
    EXPECT_EQ(c.value("Caret"), "0.000000 0.000000 0.000000 1.000000");
    EXPECT_EQ(preferences->colourSchemeForName("C"), c);
}

TEST(SchemeColours, DefaultsPrintAsTheTableSays)
{
    auto preferences = storeWithSchemes({}, "None");
    // Rows are indexed by the numeric value of QVSchemeColour, so a new colour needs its row at
    // the same position. A surplus row does not compile, but a forgotten one leaves a null pointer
    // at the end of the table.
    const char* expected[QVSchemeColourCount] = {
        "1.000000 1.000000 1.000000 1.000000",  // Background: white
        "0.000000 0.000000 0.000000 1.000000",  // Caret: the text colour
        "0.709804 0.835294 1.000000 1.000000",  // Gutter: control highlight
        "0.500000 0.500000 0.500000 1.000000",  // GutterText: gray
        "0.709804 0.835294 1.000000 1.000000",  // LineHighlight
        "0.035294 0.501961 0.129412 1.000000",  // AttributeName
        "1.000000 0.500000 0.000000 1.000000",  // AttributeValue: orange
        "0.666667 0.666667 0.666667 1.000000",  // Comment: light gray
        "0.298039 0.352941 0.490196 1.000000",  // Directive
        "0.035294 0.062745 0.501961 1.000000",  // Element
        "0.298039 0.352941 0.490196 1.000000",  // NamespaceName
        "1.000000 0.500000 0.000000 1.000000",  // NamespaceValue
        "0.352941 0.490196 0.298039 1.000000",  // ProcessingInstruction
        "0.200000 0.200000 0.200000 1.000000",  // Text
        "0.000000 0.000000 0.000000 1.000000",  // XML.Valid
        "0.000000 0.000000 0.000000 1.000000",  // XML.Invalid
        "0.000000 0.000000 0.000000 1.000000",  // Completion: black
    };
    for (int i = 0; i < QVSchemeColourCount; ++i) {
        const auto which = static_cast<QVSchemeColour>(i);
        SCOPED_TRACE(QVSPreferences::schemeKey(which).toStdString());
        // No stored scheme has the current name, so every getter answers its default.
        EXPECT_EQ(preferences->RGBAForColor(preferences->schemeColour(which)), expected[i]);
    }
    // Ties the named getter to the named default, as the loop goes through schemeColour() alone.
    EXPECT_EQ(preferences->elementColour(), preferences->defaultElementColor());
}

TEST(SchemeColours, GettersReadTheCurrentSchemeAndFallBackPerKey)
{
    // One scheme mixes a readable colour, a text that does not parse and a number in place of a
    // text. The fallback works key by key, so the two bad entries do not keep Background from
    // being read.
    auto preferences = storeWithSchemes(
        {scheme("Dark", {{"Background", "0 0 0 1"}, {"Text", "not a colour"}, {"Element", 7}})}, "Dark");
    EXPECT_EQ(preferences->backgroundColour(), Colour::black());
    EXPECT_EQ(preferences->gutterTextColour(), Colour::gray());  // absent
    EXPECT_EQ(preferences->textColour(), preferences->defaultTextColor());  // unreadable
    EXPECT_EQ(preferences->elementColour(), preferences->defaultElementColor());  // not a text
}

TEST(SchemeColours, SettersStoreInTheCurrentSchemeAndAnnounceTheProperty)
{
    // The current scheme is second in the list, so a setter that wrote to the first entry would be
    // noticed.
    auto preferences = storeWithSchemes({scheme("Other"), scheme("Mine")}, "Mine");
    QStringList properties;
    for (int i = 0; i < QVSchemeColourCount; ++i)
        properties << QVSPreferences::colourProperty(static_cast<QVSchemeColour>(i));
    // Observing the properties of the whole enumeration makes an unexpected announcement for
    // another colour fail the test too.
    Announcements announcements(*preferences, properties);

    // The valid and invalid colours change together, and their announcements nest: the valid one
    // opens first and closes last. Both values are stored, although one setter was called.
    preferences->setValidXMLColour(Colour::rgba(1, 0, 0));
    preferences->setElementColour(Colour::rgba(0, 0, 1));
    preferences->setElementColour(Colour::rgba(0, 0, 1));  // unchanged: nothing announced
    EXPECT_EQ(announcements.heard, QStringList({"will validXMLColour", "will invalidXMLColour", "did invalidXMLColour",
                                                "did validXMLColour", "will elementColour", "did elementColour"}));
    const QVariantMap mine = preferences->colourSchemeForName("Mine");
    EXPECT_EQ(mine.value("XML.Valid"), "1.000000 0.000000 0.000000 1.000000");
    EXPECT_EQ(mine.value("XML.Invalid"), "1.000000 0.000000 0.000000 1.000000");
    EXPECT_EQ(preferences->elementColour(), Colour::rgba(0, 0, 1));
    EXPECT_EQ(names(preferences->colourSchemes()), QStringList({"Other", "Mine"}));

    // Setting the invalid colour sets the valid one too.
    preferences->setInvalidXMLColour(Colour::white());
    EXPECT_EQ(preferences->validXMLColour(), Colour::white());

    // A current name that names no scheme: nothing is stored, nothing announced.
    LogCapture log;
    // Cleared here so that the check below covers both the change of the current name and the
    // failed setter; neither may announce a colour property.
    announcements.heard.clear();
    preferences->setCurrentColourScheme("Gone");
    preferences->setCaretColour(Colour::black());
    EXPECT_TRUE(announcements.heard.isEmpty());
    EXPECT_EQ(names(preferences->colourSchemes()), QStringList({"Other", "Mine"}));
    EXPECT_TRUE(log.contains("no colour scheme is named \"Gone\""));
}

TEST(SchemeColours, SchemeSwitchAnnouncesAllSeventeenForwardThenBackward)
{
    auto preferences = installPreferences();
    QStringList properties;
    for (int i = 0; i < QVSchemeColourCount; ++i)
        properties << QVSPreferences::colourProperty(static_cast<QVSchemeColour>(i));
    Announcements announcements(*preferences, properties);

    // The pair is called directly, with a name that is not stored, so the announcements do not
    // depend on finding a scheme. A caller must make both calls, because the first sends just the
    // "will" half and the second the "did" half.
    preferences->willSetCurrentQVXMLColourScheme("Any");
    preferences->didSetCurrentQVXMLColourScheme("Any");

    QStringList expected;
    for (const QString& p : properties)
        expected << "will " + p;
    // The "did" half runs in reverse so that the announcements nest, the property opened first
    // being closed last.
    for (auto it = properties.rbegin(); it != properties.rend(); ++it)
        expected << "did " + *it;
    EXPECT_EQ(announcements.heard, expected);
    // The expected list is built from the same properties as the observed one, so it would follow
    // a reordering; these two checks pin the ends of the order.
    EXPECT_EQ(properties.first(), "backgroundColour");
    EXPECT_EQ(properties.last(), "completionColour");
}

TEST(DocumentLayout, LineBreakModeFollowsWordWrap)
{
    // The setting is passed by pointer so that null can mean "no value", which counts as no word
    // wrap. Named variables are needed because a literal has no address.
    const bool yes = true;
    const bool no = false;
    EXPECT_EQ(QVSPreferences::lineBreakModeForWordWrap(nullptr), QVSPreferences::LineBreakByCharWrapping);
    EXPECT_EQ(QVSPreferences::lineBreakModeForWordWrap(&no), QVSPreferences::LineBreakByCharWrapping);
    EXPECT_EQ(QVSPreferences::lineBreakModeForWordWrap(&yes), QVSPreferences::LineBreakByWordWrapping);

    auto preferences = installPreferences();
    preferences->setWordWrap(true);
    EXPECT_EQ(preferences->lineBreakMode(), QVSPreferences::LineBreakByWordWrapping);
    preferences->setIndentSize(2);
    // The first instance is still alive here, so the value cannot have been written by its
    // destruction; the setter itself must have done it.
    EXPECT_EQ(installPreferences()->indentSize(), 2);  // written at once
}
