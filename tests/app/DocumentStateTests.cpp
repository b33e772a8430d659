// The state of each document's window, stored per document URL.
#include "AppPreferencesTestSupport.h"

#include <gtest/gtest.h>

using namespace QuorvelTest;
using platform::Rect;
using platform::URL;
using State = QVPreferences::DocumentState;

namespace {

// The fractions 640.5 and 150.25 have exact binary forms, so they come back unchanged through text
// or single precision and expectSameValues() can compare with plain equality.
State sampleState()
{
    State s;
    s.frame = {10, 20, 640.5, 480};
    s.treeIsVisible = false;
    s.treeWidth = 150.25;
    s.mapIsVisible = false;  // never stored
    s.mapWidth = 33;         // never stored
    s.messagesAreVisible = false;
    s.messagesHeight = 77;
    s.webPreviewFrame = {1, 2, 3, 4};
    s.webPreviewIsVisible = true;
    // The second range is empty, a caret at 12. It has to survive as "{12, 0}" and not be dropped
    // for its zero length.
    s.selectedRanges = {{0, 5}, {12, 0}};
    s.visibleRect = {0, 100, 640, 300};
    s.indentSize = 2;
    s.useSoftTabs = true;
    s.lineWrap = false;
    s.wordWrap = true;
    s.cursorReferenceType = 3;
    // Taken as unsigned 32 bits, -2 is 4294967296 - 2 = 4294967294. That is the number the round
    // trip finds in the store, and reading must turn it back into -2.
    s.searchFilterMask = -2;
    s.searchUsesRegex = false;
    return s;
}

// A state whose every value differs from the sample and from the global layout.
State untouchedState()
{
    // The tree, message, cursor and search fields keep the defaults of State, because a read fills
    // those from the global layout even when the document has no entry. Only fields that a read
    // may leave alone need telltale values such as 9 or 99.
    State s;
    s.frame = {9, 9, 9, 9};
    s.webPreviewFrame = {8, 8, 8, 8};
    s.webPreviewIsVisible = false;
    s.selectedRanges = {{99, 1}};
    s.visibleRect = {7, 7, 7, 7};
    s.indentSize = 99;
    s.useSoftTabs = false;
    s.lineWrap = true;
    s.wordWrap = false;
    return s;
}

// The two map fields are left out: they are not stored, so a state read back holds the global
// layout's values and not the sample's. EXPECT rather than ASSERT lets one run report every field
// that differs.
void expectSameValues(const State& got, const State& want)
{
    EXPECT_EQ(got.frame, want.frame);
    EXPECT_EQ(got.treeIsVisible, want.treeIsVisible);
    EXPECT_EQ(got.treeWidth, want.treeWidth);
    EXPECT_EQ(got.messagesAreVisible, want.messagesAreVisible);
    EXPECT_EQ(got.messagesHeight, want.messagesHeight);
    EXPECT_EQ(got.webPreviewFrame, want.webPreviewFrame);
    EXPECT_EQ(got.webPreviewIsVisible, want.webPreviewIsVisible);
    EXPECT_EQ(got.selectedRanges, want.selectedRanges);
    EXPECT_EQ(got.visibleRect, want.visibleRect);
    EXPECT_EQ(got.indentSize, want.indentSize);
    EXPECT_EQ(got.useSoftTabs, want.useSoftTabs);
    EXPECT_EQ(got.lineWrap, want.lineWrap);
    EXPECT_EQ(got.wordWrap, want.wordWrap);
    EXPECT_EQ(got.cursorReferenceType, want.cursorReferenceType);
    EXPECT_EQ(got.searchFilterMask, want.searchFilterMask);
    EXPECT_EQ(got.searchUsesRegex, want.searchUsesRegex);
}

// Answers a copy of the dictionary keyed by URL string, empty when nothing is stored. Changing the
// result does not touch the store until it is set again under the same key.
QVariantMap storedStates(QVSPreferences& preferences)
{
    return preferences.defaults().objectForKey(QVDocumentStateKey).toMap();
}

}  // namespace

TEST(DocumentState, RoundTripsThroughTheStoreAndNeverStoresTheMap)
{
    // Midnight on 2 January 2001 is one day after the start of 2001, so the timestamp below must
    // be 24 * 3600 = 86400. The clock has to be fixed before the state is set, since that is when
    // the time is taken.
    FixedClock clock(QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));
    launchAppPreferences();
    const URL document = URL::URLWithString("file:///home/u/Notes%20and%20more.xml");
    QVPreferences::setStateForDocumentURL(document, sampleState());

    // As a later launch reads it.
    auto next = launchAppPreferences();
    const QVariantMap entry = storedStates(*next).value(document.absoluteString()).toMap();
    EXPECT_EQ(entry.value("Frame"), "{{10, 20}, {640.5, 480}}");
    EXPECT_EQ(entry.value("SelectedRanges").toList(), QVariantList({"{0, 5}", "{12, 0}"}));
    EXPECT_EQ(entry.value("SearchFilterMask").toLongLong(), 4294967294);  // the mask's unsigned 32 bits
    EXPECT_EQ(entry.value("Timestamp").toDouble(), 86400.0);              // seconds since 2001
    EXPECT_FALSE(entry.contains("MapIsVisible"));
    EXPECT_FALSE(entry.contains("MapWidth"));
    // The sixteen fields compared by expectSameValues() plus the timestamp. Storing another field
    // means raising this number.
    EXPECT_EQ(entry.size(), 17);

    // Starting from values unlike the sample's makes a field that the read skipped show up as a
    // mismatch instead of passing by luck.
    State read = untouchedState();
    const auto answered = QVPreferences::stateForDocumentURL(document, read);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->value("Frame"), entry.value("Frame"));
    expectSameValues(read, sampleState());
    // The map comes from the global layout.
    EXPECT_TRUE(read.mapIsVisible);
    EXPECT_EQ(read.mapWidth, 80.0);
}

TEST(DocumentState, WithoutAnEntryTheGlobalLayoutFillsInAndTheRestIsLeftAlone)
{
    auto preferences = launchAppPreferences();
    QVPreferences::setShowDocumentTree(false);
    QVPreferences::setDocumentTreeWidth(0.1);  // read in single precision
    QVPreferences::setDocumentMessagesHeight(55);
    QVPreferences::setDocumentCursorReferenceType(1);
    preferences->setSearchFilterMask(3);

    State read = untouchedState();
    EXPECT_FALSE(QVPreferences::stateForDocumentURL(URL::URLWithString("file:///none.xml"), read).has_value());
    // Both states start out equal, so the assignments below list exactly the fields that the
    // global layout supplies. Anything else the read touched would differ.
    State want = untouchedState();
    want.treeIsVisible = false;
    // 0.1 has no exact binary form, and 0.1f widened to double is a slightly different number. The
    // expected value must take the same rounding as the preference.
    want.treeWidth = 0.1f;
    want.messagesAreVisible = true;
    want.messagesHeight = 55;
    want.cursorReferenceType = 1;
    want.searchFilterMask = 3;
    want.searchUsesRegex = true;
    expectSameValues(read, want);
}

TEST(DocumentState, FilePathsAreCaseSensitiveAndRemovalTakesOnlyTheExactURL)
{
    launchAppPreferences();
    // The two paths differ in case alone. If keys were matched without case here, the second write
    // would replace the first and the lower URL would read back an indent of 2 instead of 1.
    const URL lower = URL::URLWithString("file:///a/B.xml");
    const URL upper = URL::URLWithString("file:///A/b.xml");
    State first = sampleState();
    first.indentSize = 1;
    State second = sampleState();
    second.indentSize = 2;

    QVPreferences::setStateForDocumentURL(lower, first);
    QVPreferences::setStateForDocumentURL(upper, second);
    State read;
    ASSERT_TRUE(QVPreferences::stateForDocumentURL(lower, read));
    EXPECT_EQ(read.indentSize, 1);
    ASSERT_TRUE(QVPreferences::stateForDocumentURL(upper, read));
    EXPECT_EQ(read.indentSize, 2);

    QVPreferences::removeStateForDocumentURL(upper);
    EXPECT_FALSE(QVPreferences::stateForDocumentURL(upper, read));
    ASSERT_TRUE(QVPreferences::stateForDocumentURL(lower, read));
    EXPECT_EQ(read.indentSize, 1);

    // A web document written in other case is the same document: one entry remains.
    QVPreferences::setStateForDocumentURL(URL::URLWithString("HTTP://Example.org/Doc.xml"), first);
    // The later write removes the entry whose key differs only in case, so the spelling that
    // remains is that of the last write.
    QVPreferences::setStateForDocumentURL(URL::URLWithString("http://example.org/doc.xml"), second);
    const QVariantMap states = storedStates(*QVPreferences::sharedPreferences());
    // A QVariantMap keeps its keys sorted, so the order of this list does not depend on the order
    // of the writes.
    EXPECT_EQ(states.keys(), QStringList({"file:///a/B.xml", "http://example.org/doc.xml"}));

    // Without a URL nothing happens.
    QVPreferences::setStateForDocumentURL(URL(), first);
    QVPreferences::removeStateForDocumentURL(URL());
    // Comparing the whole dictionary also catches an entry added under an empty key or a changed
    // timestamp.
    EXPECT_EQ(storedStates(*QVPreferences::sharedPreferences()), states);
}

TEST(DocumentState, RemovingKeysIgnoringCase)
{
    QVariantMap d{{"file:///a/b.xml", 1}, {"FILE:///A/B.XML", 2}, {"file:///a/b.xmlx", 3}};
    // Both spellings go although neither equals the argument exactly. The key ending in "xmlx"
    // stays because the whole key must match, not just its beginning.
    QVPreferences::removeKeysIgnoringCaseFrom("File:///A/b.xml", d);
    EXPECT_EQ(d.keys(), QStringList({"file:///a/b.xmlx"}));
}

TEST(DocumentState, LineBreakModeFollowsTheDocumentsOwnEntry)
{
    auto preferences = launchAppPreferences();
    preferences->setWordWrap(true);
    const URL document = URL::URLWithString("file:///wrapped.xml");
    EXPECT_EQ(preferences->lineBreakModeForDocumentAtURL(document), QVSPreferences::LineBreakByWordWrapping);

    State s = sampleState();
    // The global word wrap stays on, so character wrapping in the next check can only come from
    // the entry.
    s.wordWrap = false;
    QVPreferences::setStateForDocumentURL(document, s);
    EXPECT_EQ(preferences->lineBreakModeForDocumentAtURL(document), QVSPreferences::LineBreakByCharWrapping);

    // An entry without the value gives character wrapping, not the global word wrap.
    QVariantMap states = storedStates(*preferences);
    // Each step works on a copy: the entry must go back into the dictionary, and the dictionary
    // back into the defaults, or the store keeps its old value.
    QVariantMap entry = states.value(document.absoluteString()).toMap();
    entry.remove("WordWrap");
    states.insert(document.absoluteString(), entry);
    preferences->defaults().setObjectForKey(states, QVDocumentStateKey);
    EXPECT_EQ(preferences->lineBreakModeForDocumentAtURL(document), QVSPreferences::LineBreakByCharWrapping);
}

TEST(DocumentState, ValuesOfTheWrongTypeAreLoggedAndIgnored)
{
    seedStore(testSuiteName(),
              {{"QVDocumentState",
                QVariantMap{
                    {"file:///bad.xml", QVariantMap{{"Frame", 12},
                                                    {"TreeIsVisible", QVariantList{}},
                                                    {"TreeWidth", "wide"},
                                                    {"IndentSize", QVariantMap{}},
                                                    {"DocumentCursorReferenceType", -4},
                                                    {"SelectedRanges", QVariantList{"{1, 2}", 5}},
                                                    {"WordWrap", true}}},
                    {"file:///junk.xml", "not a dictionary"},
                }}});
    // Capturing starts before the launch, so that messages written at the launch or at a later
    // read are both caught.
    LogCapture log;
    launchAppPreferences();

    State read = untouchedState();
    ASSERT_TRUE(QVPreferences::stateForDocumentURL(URL::URLWithString("file:///bad.xml"), read));
    EXPECT_EQ(read.frame, untouchedState().frame);
    EXPECT_TRUE(read.treeIsVisible);      // the global layout
    EXPECT_EQ(read.treeWidth, 200.0);     // the global layout
    EXPECT_EQ(read.indentSize, 99);       // left alone
    // A negative number reads as 0 and does not wrap round to a huge unsigned one.
    EXPECT_EQ(read.cursorReferenceType, 0u);
    // List items are judged one by one: 5 is dropped, "{1, 2}" is kept, and the result replaces
    // the earlier {99, 1}.
    EXPECT_EQ(read.selectedRanges, std::vector<platform::Range>({{1, 2}}));
    EXPECT_TRUE(read.wordWrap);
    EXPECT_TRUE(log.contains("\"TreeWidth\" of document \"file:///bad.xml\""));

    // A dictionary with bad values still counts as an entry, but a value that is no dictionary at
    // all counts as none.
    EXPECT_FALSE(QVPreferences::stateForDocumentURL(URL::URLWithString("file:///junk.xml"), read));
    EXPECT_TRUE(log.contains("not a dictionary"));

    // Writing another document keeps the unreadable entries as they are.
    QVPreferences::setStateForDocumentURL(URL::URLWithString("file:///good.xml"), sampleState());
    EXPECT_EQ(storedStates(*QVPreferences::sharedPreferences()).value("file:///junk.xml"), "not a dictionary");
}
