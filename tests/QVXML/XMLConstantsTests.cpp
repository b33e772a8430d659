/*
 * Tests the cached snapshot of fonts, colours and a name length that is derived from the
 * preferences. A change to an observed preference publishes a new snapshot with the next
 * generation number, and the static getters answer from the current one. The fixture installs
 * preferences, initializes the constants and then switches to the red scheme, so each test starts
 * with red element and attribute names. The tests count generations to prove that a rebuild took
 * place, and took place once.
 */
#include "QVXML/QVXMLConstants.h"

#include "QVServices/PreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <atomic>
#include <thread>

using namespace QuorvelTest;
using platform::Colour;

namespace {

// Components of exactly 0 and 1 lose nothing when a colour is turned into scheme text and parsed
// again.
const Colour Red = Colour::rgba(1, 0, 0);
const Colour Blue = Colour::rgba(0, 0, 1);

// Element and attribute names share one colour in each scheme, so a snapshot that mixed two
// builds would show them apart.
QVariantMap scheme(const QString& name, const Colour& colour)
{
    // Colours left out of the map fall back to the preferences' defaults, which the first test
    // relies on for text and comments.
    const QString rgba = colour.description();
    return {{"Name", name}, {"Element", rgba}, {"AttributeName", rgba}};
}

class XMLConstants : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_preferences = installPreferences();
        QVXMLConstants::initialize();
        // Both schemes are stored before one is chosen, because the choice is made by name.
        m_preferences->setColourSchemes({scheme("Red", Red), scheme("Blue", Blue)});
        switchScheme("Red");
    }
    // As the application switches schemes: the 17 colours announced around the change.
    void switchScheme(const QString& name)
    {
        // The two announcements must enclose the write and carry the same name; they make the
        // switch one change for the constants instead of a series.
        m_preferences->willSetCurrentQVXMLColourScheme(name);
        m_preferences->setCurrentColourScheme(name);
        m_preferences->didSetCurrentQVXMLColourScheme(name);
    }
    // Returns a plain number, so a value kept by a test stays put when a newer snapshot is
    // published.
    static quint64 generation() { return QVXMLConstants::sharedConstants()->generation; }

    std::shared_ptr<TestPreferences> m_preferences;
};

}  // namespace

TEST_F(XMLConstants, SnapshotIsRebuiltWhenAnObservedPreferenceChanges)
{
    EXPECT_EQ(QVXMLConstants::elementColour(), Red);
    EXPECT_EQ(QVXMLConstants::textColour(), m_preferences->defaultTextColor());
    EXPECT_EQ(QVXMLConstants::commentColour(), m_preferences->defaultCommentColor());
    EXPECT_EQ(QVXMLConstants::nodeDisplayNameMaxLength(), 0u);
    // Holding on to this snapshot lets the test read it after newer ones have replaced it.
    const auto before = QVXMLConstants::sharedConstants();

    m_preferences->setElementColour(Blue);
    EXPECT_EQ(generation(), before->generation + 1);
    EXPECT_EQ(QVXMLConstants::elementColour(), Blue);
    EXPECT_EQ(before->colour(QVSchemeColour::Element), Red);  // never changed in place

    m_preferences->setElementColour(Blue);  // no change, no rebuild
    EXPECT_EQ(generation(), before->generation + 1);

    // The display-name length has no setter; writing its key is enough.
    m_preferences->defaults().setObjectForKey(40, NodeDisplayNameMaxLengthKey);
    EXPECT_EQ(QVXMLConstants::nodeDisplayNameMaxLength(), 40u);

    // Takes whichever family the machine lists first, as names differ between systems; value(0)
    // gives an empty name if there is none.
    const QString family = QFontDatabase::families().value(0);
    m_preferences->setOutlineFont({family, 13});
    EXPECT_EQ(QVXMLConstants::outlineFont(), platform::Font({family, 13}));
    // One step each for the colour, the length and the font; setting blue a second time added
    // none.
    EXPECT_EQ(generation(), before->generation + 3);
}

TEST_F(XMLConstants, ObservesItsPreferencesInTheOrderOfItsFields)
{
    // The fonts, the colours as the constants list them (not as a scheme announces them), then
    // the display-name length.
    const QStringList expected = {"editorFont", "outlineFont", "UIFont", "attributeNameColour",
                                  "attributeValueColour", "backgroundColour", "caretColour", "commentColour",
                                  "directiveColour", "elementColour", "gutterColour", "gutterTextColour",
                                  "lineHighlightColour", "namespaceNameColour", "namespaceValueColour",
                                  "processingInstructionColour", "textColour", "validXMLColour", "invalidXMLColour",
                                  "completionColour", "nodeDisplayNameMaxLength"};
    // Comparing whole lists fixes the order and the number together: 3 fonts, 17 colours and 1
    // length make 21.
    EXPECT_EQ(QVXMLConstants::observedPreferenceProperties(), expected);
}

TEST_F(XMLConstants, MarkupDictionariesFollowTheirColoursAndTheEditorFont)
{
    const QString family = QFontDatabase::families().value(0);
    m_preferences->setEditorFont({family, 11});
    // The completion and comment colours differ, so a mix-up between their dictionaries would
    // show.
    m_preferences->setCompletionColour(Blue);
    m_preferences->setCommentColour(Red);

    const platform::TextAttributes completion = QVXMLConstants::completionMarkupDictionary();
    // The completion colour is used twice, for the text and for its underline.
    EXPECT_EQ(completion.valueAs<Colour>(platform::ForegroundColourAttributeName), Blue);
    EXPECT_EQ(completion.valueAs<Colour>(platform::UnderlineColourAttributeName), Blue);
    EXPECT_EQ(completion.value(platform::UnderlineStyleAttributeName).toInt(), 1);
    EXPECT_EQ(completion.valueAs<platform::Font>(platform::FontAttributeName), platform::Font({family, 11}));
    // The whole dictionary is compared, so a font or an underline added to comments would fail
    // here; the link dictionary below likewise holds an underline style and no colour.
    EXPECT_EQ(QVXMLConstants::commentMarkupDictionary(),
              platform::TextAttributes({{platform::ForegroundColourAttributeName, QVariant::fromValue(Red)}}));
    EXPECT_EQ(QVXMLConstants::linkMarkupDictionary(),
              platform::TextAttributes({{platform::UnderlineStyleAttributeName, 1}}));
    EXPECT_EQ(QVXMLConstants::editorFont(), platform::Font({family, 11}));

    // Only the size changes, from 11 to 15, so the new font can appear only if the dictionary is
    // made again after the change.
    m_preferences->setEditorFont({family, 15});
    EXPECT_EQ(QVXMLConstants::completionMarkupDictionary().valueAs<platform::Font>(platform::FontAttributeName),
              platform::Font({family, 15}));
}

TEST_F(XMLConstants, OnlyOpaqueWhiteIsWhiteAndAlternatesTableRows)
{
    // The 0.99 cases show that the test for white is exact: a slightly transparent white or a
    // slightly dimmed red component is refused.
    const struct {
        Colour colour;
        bool white;
    } cases[] = {{Colour::rgba(1, 1, 1, 1), true},
                 {Colour::rgba(1, 1, 1, 0.99), false},
                 {Colour::rgba(0.99, 1, 1, 1), false},
                 {Colour::rgba(0, 0, 0, 1), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour.description().toStdString());
        EXPECT_EQ(QVXMLConstants::colourIsWhite(c.colour), c.white);
        // The same colour now goes through the preferences, and the table-row setting must follow
        // the background without being set itself.
        m_preferences->setBackgroundColour(c.colour);
        EXPECT_EQ(QVXMLConstants::backgroundColour(), c.colour);
        EXPECT_EQ(QVXMLConstants::tablesShouldUseAlternatingRowBackgroundColors(), c.white);
    }
}

TEST_F(XMLConstants, ASchemeSwitchRebuildsOnce)
{
    const quint64 before = generation();
    switchScheme("Blue");
    // Seventeen colours are announced, yet the generation moves by one; a rebuild per announcement
    // would move it much further.
    EXPECT_EQ(generation(), before + 1);
    EXPECT_EQ(QVXMLConstants::elementColour(), Blue);
    EXPECT_EQ(QVXMLConstants::attributeNameColour(), Blue);
}

TEST_F(XMLConstants, FollowsAReplacedSharedInstance)
{
    // A suite name of its own keeps the replacement's store apart from the first one. The
    // constants are not initialized again, so they have to notice the new instance by themselves.
    auto replacement = installPreferences(testSuiteName() + ".replacement");
    // The replacement has no scheme yet, so its default must show instead of the red left from the
    // set-up.
    EXPECT_EQ(QVXMLConstants::elementColour(), replacement->defaultElementColor());
    replacement->setColourSchemes({scheme("Blue", Blue)});
    replacement->setCurrentColourScheme("Blue");
    replacement->setAttributeValueColour(Red);
    EXPECT_EQ(QVXMLConstants::attributeValueColour(), Red);
    m_preferences->setAttributeValueColour(Blue);  // the retired instance no longer counts
    EXPECT_EQ(QVXMLConstants::attributeValueColour(), Red);
}

TEST_F(XMLConstants, OtherThreadsReadWholeSnapshotsWhileTheMainThreadRebuilds)
{
    std::atomic<bool> stop = false;
    std::atomic<int> reads = 0;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!stop) {
            // Both colours are read from one held snapshot. Two calls to the static getters could
            // fall on either side of a rebuild and give one red and one blue without any snapshot
            // being torn.
            const auto constants = QVXMLConstants::sharedConstants();
            const Colour element = constants->colour(QVSchemeColour::Element);
            const Colour name = constants->colour(QVSchemeColour::AttributeName);
            // Each scheme gives both names the same colour, so unequal values, or a colour that is
            // neither red nor blue, mean a mixed or half-built snapshot.
            if (element != name || (element != Red && element != Blue))
                ++torn;
            ++reads;
        }
    });
    // The set-up left the scheme at red and pass 0 picks blue, so each of the 200 passes is a real
    // change; pass 199 ends on red.
    for (int i = 0; i < 200; ++i)
        switchScheme(i % 2 ? "Red" : "Blue");
    // Waits for at least 100 reads, so a count of zero torn ones cannot come from a reader that
    // hardly ran.
    while (reads < 100)
        std::this_thread::yield();
    // The flag must be set before the join, or the reader would loop forever and the join never
    // return.
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}
