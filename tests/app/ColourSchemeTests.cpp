// The built-in colour schemes and the operations that put them back.
#include "AppPreferencesTestSupport.h"

#include "QVXML/QVXMLConstants.h"

#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

// Keeps the order of the list, so comparisons also check the order of the schemes; a scheme
// without a name gives an empty string.
QStringList names(const QVariantList& schemes)
{
    QStringList result;
    for (const QVariant& s : schemes)
        result << s.toMap().value("Name").toString();
    return result;
}

// Works on its own copy of the map, so the caller's scheme keeps its name. It lets two schemes be
// compared by their colours alone.
QVariantMap withoutName(QVariantMap scheme)
{
    scheme.remove("Name");
    return scheme;
}

QStringList colourProperties()
{
    // The properties come out in the order of the enumeration, which need not be the order in
    // which a switch announces them.
    QStringList properties;
    for (int i = 0; i < QVSchemeColourCount; ++i)
        properties << QVSPreferences::colourProperty(static_cast<QVSchemeColour>(i));
    return properties;
}

}  // namespace

TEST(BuiltInColourSchemes, HoldTheirExactColourTexts)
{
    auto preferences = launchAppPreferences();
    const QVariantList schemes = preferences->defaultColourSchemes();
    // An assertion and not an expectation, because the table below indexes the list up to 4 and a
    // shorter one would be read past its end.
    ASSERT_EQ(names(schemes), QStringList({"Quorvel", "Umbra", "2010", "Solarized, by @paledrift",
                                           "Dark Solarized, by @paledrift"}));
    // The name and 17 colours make 18 entries.
    for (const QVariant& scheme : schemes)
        EXPECT_EQ(scheme.toMap().size(), 18) << scheme.toMap().value("Name").toString().toStdString();

    const char* white = "1.000000 1.000000 1.000000 1.000000";
    const char* black = "0.000000 0.000000 0.000000 1.000000";
    // Texts are compared, not colours, so "1.0" and "1.000000" count as different though they mean
    // the same alpha. Many components are a byte divided by 255 and printed to six places: 253 /
    // 255 gives 0.992157.
    const struct {
        int scheme;
        const char* key;
        const char* rgba;
    } cases[] = {
        // Colour objects print six decimals for alpha too; hex colours end in "1.0".
        {0, "Background", white},
        {0, "Caret", black},
        {0, "GutterText", "0.500000 0.500000 0.500000 1.000000"},
        {0, "AttributeName", "0.035294 0.501961 0.129412 1.000000"},
        {0, "AttributeValue", "1.000000 0.500000 0.000000 1.000000"},
        {0, "Comment", "0.666667 0.666667 0.666667 1.000000"},
        {0, "Directive", "0.298039 0.352941 0.490196 1.000000"},
        {0, "Element", "0.035294 0.062745 0.501961 1.000000"},
        {0, "ProcessingInstruction", "0.352941 0.490196 0.298039 1.000000"},
        {0, "Text", "0.200000 0.200000 0.200000 1.000000"},
        {0, "Completion", black},
        {1, "Background", black},
        {1, "Caret", white},
        {1, "GutterText", white},
        {1, "LineHighlight", "0.114161 0.215215 0.104701 1.000000"},
        {1, "Element", "0.000000 0.471301 0.934654 1.000000"},
        {1, "XML.Invalid", white},
        {1, "Comment", "0.666667 0.666667 0.666667 1.000000"},
        {2, "AttributeName", "0.878431 0.454902 0.137255 1.000000"},
        {2, "AttributeValue", "0.564706 0.670588 0.223529 1.000000"},
        {2, "NamespaceValue", "0.564706 0.670588 0.223529 1.000000"},
        {2, "Element", "0.074510 0.321569 0.498039 1.000000"},
        {2, "Background", white},
        {3, "Background", "0.992157 0.964706 0.890196 1.0"},
        {3, "Gutter", "0.933333 0.909804 0.835294 1.0"},
        {3, "GutterText", "0.500000 0.500000 0.500000 1.000000"},
        {3, "AttributeName", "0.796078 0.294118 0.086275 1.0"},
        {3, "Element", "0.149020 0.545098 0.823529 1.0"},
        {3, "Completion", "0.345098 0.431373 0.458824 1.0"},
        {4, "Background", "0.000000 0.168627 0.211765 1.0"},
        {4, "LineHighlight", "0.027451 0.211765 0.258824 1.0"},
        {4, "NamespaceName", "0.521569 0.600000 0.000000 1.0"},
        {4, "Comment", "0.576471 0.631373 0.631373 1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scheme) + " " + c.key);
        // A key missing from the scheme yields an empty string and fails here too.
        EXPECT_EQ(schemes[c.scheme].toMap().value(c.key), QString::fromLatin1(c.rgba));
    }
}

TEST(BuiltInColourSchemes, FreshInstallationUsesTheLightSolarizedScheme)
{
    auto preferences = launchAppPreferences();
    // The starting scheme is the fourth in the list, so the choice does not come from taking the
    // first one.
    EXPECT_EQ(preferences->currentColourSchemeName(), "Solarized, by @paledrift");
    EXPECT_EQ(preferences->backgroundColour(), platform::Colour::rgba(0.992157, 0.964706, 0.890196));
    // Registered only: the user's store holds no scheme until something changes.
    EXPECT_FALSE(preferences->defaults().persistentObjectForKey("QVColourSchemes").isValid());
}

TEST(BuiltInColourSchemes, RevertingTheSchemesKeepsTheUsersOwn)
{
    auto preferences = launchAppPreferences();
    // Starts from a copy of a built-in scheme and replaces its name, which is what makes it the
    // user's own in the revert below.
    QVariantMap mine = preferences->copyOfColourScheme(preferences->quorvelColourScheme());
    mine.insert("Name", "Mine");
    preferences->mergeColourScheme(mine);
    // A built-in scheme with a changed background, still under its built-in name, so the revert
    // has something to undo.
    QVariantMap quorvel = preferences->quorvelColourScheme();
    preferences->setRGBAForKeyForColourScheme("0.1 0.2 0.3 1.0", "Background", quorvel);
    // Stores just these two, leaving out the other four built-in schemes, so the revert has to
    // restore one and add four.
    preferences->setColourSchemes({mine, quorvel});

    preferences->revertToDefaultColourSchemes();
    const QVariantList stored = preferences->colourSchemes();
    // The user's scheme keeps its place in front, and the five built-in ones follow in their usual
    // order.
    EXPECT_EQ(names(stored), QStringList({"Mine", "Quorvel", "Umbra", "2010", "Solarized, by @paledrift",
                                          "Dark Solarized, by @paledrift"}));
    // Index 1 is the built-in scheme changed above; equality with the original shows that the
    // altered background is gone.
    EXPECT_EQ(stored[1].toMap(), preferences->quorvelColourScheme());
}

TEST(BuiltInColourSchemes, RevertingTheColoursGivesTheDefaultsInOneRebuild)
{
    auto preferences = launchAppPreferences();
    // This scheme's colours differ from the default ones, so the revert has real changes to make.
    preferences->setCurrentColourScheme("Umbra");
    // Initialized after the switch, and the generation is read after that, so the count below
    // covers the revert alone.
    QVXMLConstants::initialize();
    const quint64 before = QVXMLConstants::sharedConstants()->generation;

    preferences->revertToDefaultColours();
    // The revert puts the default colours into the current scheme, which keeps its own name; the
    // names are therefore removed before comparing.
    EXPECT_EQ(withoutName(preferences->colourSchemeForName("Umbra")), withoutName(preferences->quorvelColourScheme()));
    // Many colours change, but the constants are rebuilt once for the whole operation.
    EXPECT_EQ(QVXMLConstants::sharedConstants()->generation, before + 1);
    // The element colour was 0.000000 0.471301 0.934654 before the revert, so a stale snapshot
    // would fail here.
    EXPECT_EQ(QVXMLConstants::elementColour(),
              preferences->colourForRGBA("0.035294 0.062745 0.501961 1.000000"));
}

TEST(BuiltInColourSchemes, SwitchingSchemesAnnouncesAllSeventeenColoursAroundTheChange)
{
    auto preferences = launchAppPreferences();
    // Listens after the launch, so the announcements of the set-up are not counted.
    Announcements heard(*preferences, colourProperties() << "currentColourScheme");
    preferences->setCurrentColourScheme("Umbra");
    // Each of 17 colours and the scheme name is heard twice, which makes 36. Indexes 0 to 16 are
    // the colours about to change, 17 and 18 enclose the write of the name, and 19 to 35 close the
    // colours in reverse order. The assertion also guards the indexing below.
    ASSERT_EQ(heard.heard.size(), 36);
    EXPECT_EQ(heard.heard.first(), "will backgroundColour");
    EXPECT_EQ(heard.heard[16], "will completionColour");
    EXPECT_EQ(heard.heard[17], "will currentColourScheme");
    EXPECT_EQ(heard.heard[18], "did currentColourScheme");
    EXPECT_EQ(heard.heard[19], "did completionColour");
    EXPECT_EQ(heard.heard.last(), "did backgroundColour");
}

TEST(BuiltInColourSchemes, CopyOfTheDefaultSchemeLeavesSixColoursToTheirDefaults)
{
    auto preferences = launchAppPreferences();
    // The copy carries 11 of the 17 colours. The caret, the gutter, its text, the completion
    // colour and the two XML validity colours are left out.
    const QVariantMap copy = preferences->copyOfDefaultColourScheme();
    EXPECT_EQ(copy.value("Name"), "Copy of Quorvel");
    // The map returns its keys sorted, which is why the name stands in the middle of the colours.
    EXPECT_EQ(copy.keys(), QStringList({"AttributeName", "AttributeValue", "Background", "Comment", "Directive",
                                        "Element", "LineHighlight", "Name", "NamespaceName", "NamespaceValue",
                                        "ProcessingInstruction", "Text"}));
    // The copy has to be among the stored schemes before it can be chosen by its name.
    preferences->mergeColourScheme(copy);
    preferences->setCurrentColourScheme("Copy of Quorvel");
    // The caret is missing from the copy and comes from the default, while the text colour below
    // is read from the copy itself.
    EXPECT_EQ(preferences->caretColour(), preferences->defaultCaretColour());
    EXPECT_EQ(preferences->textColour(), platform::Colour::rgba(0.2, 0.2, 0.2));
}
