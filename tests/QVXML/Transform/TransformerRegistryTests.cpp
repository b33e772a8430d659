/*
 * Exercises the process-wide list of transformers and its default, and how both stay in step with
 * the preferences. A change made with writing switched on goes to the preferences, whose
 * announcements make the registry rebuild its objects from the stored configurations; with writing
 * off the given objects themselves stay in the list. That is why some tests compare pointers and
 * others only names. The fixture installs a preferences suite before initialize(), so each of its
 * tests starts with an empty registry. The last tests cover configurations and the splitting of
 * argument strings.
 */
#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"

#include "QVServices/PreferencesTestSupport.h"
#include "QVXML/Transform/QVXSLTransformerDefaults.h"

#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

// Nothing in these tests runs the command, so the path and arguments are only values to be stored
// and compared.
std::shared_ptr<QVXSLTransformer> external(const QString& name)
{
    return QVXSLTransformer::transformerWithDisplayNameCommandPathArgumentString(name, "/usr/bin/xsltproc", "-o out");
}

// The stored form of an external transformer, for tests that fill the preferences directly and let
// the registry build the object.
QVariantMap externalConfig(const QString& name)
{
    return {{QVXSLTransformerConfigKeyTransformerClass, "QVXSLTransformer"},
            {QVXSLTransformerConfigKeyDisplayName, name},
            {QVXSLTransformerConfigKeyCommandPath, "/bin/tool"}};
}

QVariantMap builtInConfig(const QString& name)
{
    return {{QVXSLTransformerConfigKeyTransformerClass, "QVXSLTransformerLibXSLT"},
            {QVXSLTransformerConfigKeyDisplayName, name}};
}

// The built-in engine stores no command path or arguments, so these two keys are its whole
// configuration.
const QVariantMap BuiltInConfig = builtInConfig("LibXSLT");

QStringList registryProperties() { return {"transformers", "defaultTransformer"}; }

// The display names of the registry's list, the default's marked with "*" (an empty list is
// left alone: asking it for its default would make one).
QStringList listed()
{
    QStringList names;
    if (QVXSLTransformer::transformers().empty())
        return names;
    const auto chosen = QVXSLTransformer::defaultTransformer();
    for (const auto& t : QVXSLTransformer::transformers())
        names << (t == chosen ? "*" : "") + t->displayName();
    return names;
}

// One rebuild from the preferences, as the registry announces it.
const QStringList Rebuild{"will transformers", "will defaultTransformer", "did defaultTransformer",
                          "did transformers"};

// Every test has a preferences suite of its own, which the registry follows.
class TransformerRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The suite has to be in place before initialize(), so that the registry starts from this
        // test's preferences and not from those of the test before.
        preferences = installPreferences();
        QVXSLTransformer::initialize();
    }
    std::shared_ptr<TestPreferences> preferences;
};

}  // namespace

TEST_F(TransformerRegistry, RegisterDefaultTransformersHonoursAStoredListUnlessForced)
{
    EXPECT_TRUE(QVXSLTransformer::transformers().empty());
    {
        // The inner scope ends the recording before the later changes. Three rebuilds of four
        // announcements each make twelve entries.
        Announcements announcements(QVXSLTransformer::registryObservable(), registryProperties());
        QVXSLTransformerDefaults::registerDefaultTransformers(*preferences, false);
        // The new list, then the rebuilds that the write of the preferences sets off: the
        // suite's key and the preferences' property both announce it.
        EXPECT_EQ(announcements.heard, Rebuild + Rebuild + Rebuild);
    }
    EXPECT_EQ(preferences->transformers(), QVariantList({BuiltInConfig}));
    EXPECT_EQ(preferences->defaultTransformer(), "LibXSLT");
    EXPECT_EQ(listed(), QStringList({"*LibXSLT"}));
    EXPECT_EQ(QVXSLTransformer::defaultTransformer()->transformerTypeDisplayName(), "LibXSLT (Built-in)");

    // An empty list is a value of its own: kept without force, replaced with it.
    preferences->setTransformers({});
    // An empty list that was stored differs from no stored list: the first call of this test
    // filled in the built-in engine, while this one must leave the user's empty list alone.
    QVXSLTransformerDefaults::registerDefaultTransformers(*preferences, false);
    EXPECT_EQ(preferences->transformers(), QVariantList());
    EXPECT_TRUE(QVXSLTransformer::transformers().empty());
    QVXSLTransformerDefaults::registerDefaultTransformers(*preferences, true);
    EXPECT_EQ(preferences->transformers(), QVariantList({BuiltInConfig}));

    // Written at once: a new instance over the suite reads them, and the registry follows it.
    auto restarted = installPreferences();
    EXPECT_EQ(restarted->transformers(), QVariantList({BuiltInConfig}));
    EXPECT_EQ(restarted->defaultTransformer(), "LibXSLT");
    EXPECT_EQ(listed(), QStringList({"*LibXSLT"}));
}

TEST_F(TransformerRegistry, TheStoredDefaultIsFoundByNameElseTheFirst)
{
    // A default is looked up by name, first match first, and falls back to the first transformer
    // built. Entries with an unknown class or none are skipped before the lookup: in "no kind" the
    // stored default "B" names such an entry, so A is chosen although a B was stored.
    const struct {
        const char* name;
        QVariantList stored;
        QString storedDefault;
        QStringList expected;
    } cases[] = {
        {"named", {externalConfig("A"), builtInConfig("B")}, "B", {"A", "*B"}},
        {"unknown name", {externalConfig("A"), builtInConfig("B")}, "C", {"*A", "B"}},
        {"shared name", {externalConfig("A"), builtInConfig("B"), externalConfig("B")}, "B", {"A", "*B", "B"}},
        {"no kind", {externalConfig("A"), QVariantMap{{QVXSLTransformerConfigKeyTransformerClass, "NSObject"},
                                                      {QVXSLTransformerConfigKeyDisplayName, "B"}}},
         "B", {"*A"}},
        {"no class", {QVariantMap{{QVXSLTransformerConfigKeyDisplayName, "A"}}, builtInConfig("B")}, "A", {"*B"}},
        {"empty", {}, "A", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What another process stored, read at start-up.
        const QString suite = testSuiteName() + QString::fromLatin1(c.name);
        platform::UserDefaults stored(suite);
        stored.setObjectForKey(c.stored, QVXSLTransformersKey);
        stored.setObjectForKey(c.storedDefault, QVXSLTransformersDefaultKey);
        // The values must be written out before the next line creates the instance that reads
        // them.
        ASSERT_TRUE(stored.synchronize());
        installPreferences(suite);
        EXPECT_EQ(listed(), c.expected);
    }
}

TEST_F(TransformerRegistry, TheDefaultIsKeptByNameElseTheFirst)
{
    const auto a = external("A");
    // With false nothing is written, so the registry keeps these very objects and the next line
    // can compare pointers. There was no default before, so the first one is taken.
    QVXSLTransformer::setTransformersUpdatePreferences({a, external("B")}, false);
    EXPECT_EQ(QVXSLTransformer::defaultTransformer(), a);

    // Same name but another class, and placed second behind X: this tells "first of that name"
    // from both "first in the list" and "the same object as before".
    const auto namesake = QVXSLTransformerLibXSLT::transformerWithDisplayNameCommandPathArgumentString("A", {}, {});
    QVXSLTransformer::setTransformersUpdatePreferences({external("X"), namesake, external("A")}, false);
    EXPECT_EQ(QVXSLTransformer::defaultTransformer(), namesake);  // the first of that name

    // Written: the registry now holds objects rebuilt from the stored configurations.
    QVXSLTransformer::setTransformers(QVXSLTransformer::transformers());
    EXPECT_EQ(preferences->defaultTransformer(), "A");
    EXPECT_EQ(preferences->transformers().size(), 3);
    // The former object is gone after the rebuild. The class name checked below shows that its
    // counterpart is the default, and not the external A behind it.
    EXPECT_NE(QVXSLTransformer::defaultTransformer(), namesake);
    EXPECT_EQ(listed(), QStringList({"X", "*A", "A"}));
    EXPECT_EQ(QVXSLTransformer::defaultTransformer()->transformerClassName(), "QVXSLTransformerLibXSLT");

    // An empty list is stored as such, but the stored default keeps its last name, so a later list
    // containing an "A" could find it again.
    QVXSLTransformer::setTransformers({});
    EXPECT_TRUE(QVXSLTransformer::transformers().empty());
    EXPECT_EQ(preferences->transformers(), QVariantList());
    EXPECT_EQ(preferences->defaultTransformer(), "A");  // no default: its name is not written
}

TEST_F(TransformerRegistry, HandingBackTheHeldListOnlyRewritesThePreferences)
{
    QVXSLTransformer::setTransformersUpdatePreferences({external("A")}, false);
    Announcements announcements(QVXSLTransformer::registryObservable(), registryProperties());
    // The list is the one already held and writing is off, so observers must hear nothing.
    QVXSLTransformer::setTransformersUpdatePreferences(QVXSLTransformer::transformers(), false);
    EXPECT_TRUE(announcements.heard.isEmpty());
    QVXSLTransformer::setTransformers(QVXSLTransformer::transformers());
    EXPECT_EQ(announcements.heard, Rebuild + Rebuild);  // the write of the list, heard through the suite and the property
    // The list had not been written until now; handing it back with writing on stores it even
    // though the registry's own content is the same.
    EXPECT_EQ(preferences->transformers().size(), 1);
}

TEST_F(TransformerRegistry, AnUnlistedDefaultIsAppendedAndWritten)
{
    // Writing the preferences is enough to fill the registry; with no stored default the first
    // entry is chosen.
    preferences->setTransformers({externalConfig("A"), externalConfig("B")});
    EXPECT_EQ(listed(), QStringList({"*A", "B"}));

    Announcements announcements(QVXSLTransformer::registryObservable(), registryProperties());
    // Shares its name with a listed transformer but is a different object, so it has to be
    // appended rather than matched to the existing B.
    const auto extra = external("B");
    QVXSLTransformer::setDefaultTransformerUpdatePreferences(extra, false);
    // Here the nesting is the reverse of a rebuild: the list grows while the change of the default
    // is still under way.
    EXPECT_EQ(announcements.heard, QStringList({"will defaultTransformer", "will transformers", "did transformers",
                                                "did defaultTransformer"}));
    EXPECT_EQ(listed(), QStringList({"A", "B", "*B"}));
    // The count stays at four: setting the object that is already the default announces nothing.
    QVXSLTransformer::setDefaultTransformerUpdatePreferences(extra, false);  // already the default
    EXPECT_EQ(announcements.heard.size(), 4);

    // Written: both keys, and the rebuilt list's first "B" is the default.
    QVXSLTransformer::setDefaultTransformer(extra);
    EXPECT_EQ(preferences->transformers().size(), 3);
    EXPECT_EQ(preferences->defaultTransformer(), "B");
    EXPECT_EQ(listed(), QStringList({"A", "*B", "B"}));
}

TEST_F(TransformerRegistry, FollowsThePreferencesAndTheirSuite)
{
    preferences->setTransformers({externalConfig("A"), builtInConfig("B")});
    preferences->setDefaultTransformer("B");
    EXPECT_EQ(listed(), QStringList({"A", "*B"}));

    // A write straight into the suite (another window of the preferences) reaches it too.
    preferences->defaults().setObjectForKey(QVariantList{builtInConfig("C"), externalConfig("B")}, QVXSLTransformersKey);
    EXPECT_EQ(listed(), QStringList({"C", "*B"}));
    preferences->defaults().setObjectForKey("C", QVXSLTransformersDefaultKey);
    EXPECT_EQ(listed(), QStringList({"*C", "B"}));
    EXPECT_EQ(QVXSLTransformer::defaultTransformer()->transformerClassName(), "QVXSLTransformerLibXSLT");

    // A key the registry does not follow changes nothing.
    QVXSLTransformer::observeValueForKeyPath("QVDownloadTimeout");
    EXPECT_EQ(listed(), QStringList({"*C", "B"}));
}

TEST_F(TransformerRegistry, WithoutADefaultTheBuiltInEngineIsInstalledOnRequest)
{
    preferences->setTransformers({});
    // Both outputs start with recognisable values, since an empty string or a null error could not
    // show whether the call had written to them.
    QString results = "untouched";
    platform::Error error(QStringLiteral("kept"), 1);
    EXPECT_FALSE(QVXSLTransformer::defaultTransformXMLTextXMLNameUsingXSLTextXSLNameResultsError(
        "<r/>", "r.xml", "<x/>", "x.xsl", &results, &error));
    EXPECT_EQ(results, "untouched");
    EXPECT_EQ(error, platform::Error(QStringLiteral("kept"), 1));

    // Asking for the default is not a plain read: with an empty list it installs the built-in
    // engine and writes both the list and the default's name to the preferences.
    const auto chosen = QVXSLTransformer::defaultTransformer();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->config(), BuiltInConfig);
    EXPECT_EQ(listed(), QStringList({"*LibXSLT"}));
    EXPECT_EQ(preferences->transformers(), QVariantList({BuiltInConfig}));
    EXPECT_EQ(preferences->defaultTransformer(), "LibXSLT");
}

TEST_F(TransformerRegistry, ConfigurationsHoldOnlyTheValuesSetAndMakeTheirKind)
{
    // The name is null, so the configuration has no display name key; a reader of these maps must
    // expect any key but the class to be absent.
    const auto unnamed = QVXSLTransformer::transformerWithDisplayNameCommandPathArgumentString({}, "/bin/tool", "-x");
    const QVariantMap unnamedConfig{{QVXSLTransformerConfigKeyTransformerClass, "QVXSLTransformer"},
                                    {QVXSLTransformerConfigKeyCommandPath, "/bin/tool"},
                                    {QVXSLTransformerConfigKeyArgumentString, "-x"}};
    EXPECT_EQ(unnamed->config(), unnamedConfig);
    EXPECT_EQ(unnamed->transformerTypeDisplayName(), "Other (External)");
    EXPECT_EQ(QVXSLTransformerLibXSLT().config(), BuiltInConfig);

    // The copy is a separate object with an equal configuration, and the missing name stays
    // missing.
    const auto copied = unnamed->copy();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, unnamed);
    EXPECT_EQ(copied->config(), unnamedConfig);
    EXPECT_EQ(QVXSLTransformer::transformerWithConfig(BuiltInConfig)->transformerTypeDisplayName(), "LibXSLT (Built-in)");
    // The class key decides which kind is made. Without it the result is null, which callers have
    // to check before use.
    EXPECT_EQ(QVXSLTransformer::transformerWithConfig({{QVXSLTransformerConfigKeyDisplayName, "A"}}), nullptr);
}

TEST(TransformerArguments, SplitLikeAScanner)
{
    // A quote opens a quoted argument only at the start of one: in a"b c" it is an ordinary
    // character, so the blank still splits the text into a"b and c". An empty pair of quotes
    // yields no argument at all, and a quote that is never closed runs to the end of the input.
    const struct {
        const char* input;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"  -a   -b\n-c\t", {"-a", "-b", "-c"}},
        {"-o \"two words\" 'single quoted' x", {"-o", "two words", "single quoted", "x"}},
        {"\"\" '' a", {"a"}},
        {"\"open to the end", {"open to the end"}},
        {"a\"b c\"", {"a\"b", "c\""}},
        {"\"é\" 😀", {"é", "😀"}},
    };
    const QVXSLTransformer transformer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The literals are UTF-8. In a QString the emoji takes two UTF-16 units, which the
        // splitting must keep together in one argument.
        EXPECT_EQ(transformer.argumentsForArgumentString(QString::fromUtf8(c.input)), c.expected);
    }
}
