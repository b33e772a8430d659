/*
 * Checks that the process-wide list of XSLT transformers and its default stay in step with the
 * stored preferences. Assigning a list to the registry also writes it to the preferences, but
 * writing the preferences directly leaves the held list as it was. Since the registry is shared,
 * the tests that change it first install preferences of their own.
 */
#include "QVXML/QVXSLTransformerLibXSLT.h"

#include "QVServices/PreferencesTestSupport.h"

#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

// Entries made here differ in name alone, so a test tells them apart by name or by pointer.
std::shared_ptr<QVXSLTransformer> external(const QString& name)
{
    return QVXSLTransformer::transformerWithDisplayNameCommandPathArgumentString(name, "/usr/bin/xsltproc", "-o out");
}

// The stored form of the built-in transformer, with neither command path nor arguments because
// none are set.
const QVariantMap BuiltInConfig = {{QVXSLTransformerConfigKeyTransformerClass, "QVXSLTransformerLibXSLT"},
                                   {QVXSLTransformerConfigKeyDisplayName, "LibXSLT"}};

QStringList registryProperties() { return {"transformers", "defaultTransformer"}; }

}  // namespace

TEST(TransformerRegistry, RegisterDefaultTransformersHonoursAStoredListUnlessForced)
{
    auto preferences = installPreferences();
    {
        // The inner scope ends the listening before the later changes.
        Announcements announcements(QVXSLTransformer::registryObservable(), registryProperties());
        preferences->registerDefaultTransformers(false);
        // The pairs nest: the default is announced inside the change of the list, so whoever hears
        // that the list did change finds the default settled too.
        EXPECT_EQ(announcements.heard, QStringList({"will transformers", "will defaultTransformer",
                                                    "did defaultTransformer", "did transformers"}));
    }
    EXPECT_EQ(preferences->transformers(), QVariantList({BuiltInConfig}));
    EXPECT_EQ(preferences->defaultTransformer(), "LibXSLT");
    // Stops the test here if the list is empty, since front() below would then be undefined.
    ASSERT_EQ(QVXSLTransformer::transformers().size(), 1u);
    EXPECT_EQ(QVXSLTransformer::defaultTransformer(), QVXSLTransformer::transformers().front());
    EXPECT_EQ(QVXSLTransformer::defaultTransformer()->transformerTypeDisplayName(), "LibXSLT (Built-in)");

    // An empty list is a value of its own: kept without force, replaced with it.
    preferences->setTransformers({});
    preferences->registerDefaultTransformers(false);
    EXPECT_EQ(preferences->transformers(), QVariantList());
    preferences->registerDefaultTransformers(true);
    EXPECT_EQ(preferences->transformers(), QVariantList({BuiltInConfig}));

    // Written at once: a new instance over the suite reads them.
    auto restarted = installPreferences();
    EXPECT_EQ(restarted->transformers(), QVariantList({BuiltInConfig}));
    EXPECT_EQ(restarted->defaultTransformer(), "LibXSLT");
}

TEST(TransformerRegistry, TheDefaultIsKeptByNameElseTheFirst)
{
    auto preferences = installPreferences();
    const auto a = external("A");
    QVXSLTransformer::setTransformers({a, external("B")});
    EXPECT_EQ(QVXSLTransformer::defaultTransformer(), a);

    // A different class under the same name, and not the old object, shows that the name alone
    // decides. Its middle place rules out other choices: taking the first entry would give X, and
    // taking the last match would give the other A.
    const auto namesake = QVXSLTransformerLibXSLT::transformerWithDisplayNameCommandPathArgumentString("A", {}, {});
    QVXSLTransformer::setTransformers({external("X"), namesake, external("A")});
    EXPECT_EQ(QVXSLTransformer::defaultTransformer(), namesake);  // the first of that name
    EXPECT_EQ(preferences->defaultTransformer(), "A");
    EXPECT_EQ(preferences->transformers().size(), 3);

    const auto y = external("Y");
    // No entry is called A any more, so the choice falls to the first in the list.
    QVXSLTransformer::setTransformers({y});
    EXPECT_EQ(QVXSLTransformer::defaultTransformer(), y);

    QVXSLTransformer::setTransformers({});
    EXPECT_EQ(QVXSLTransformer::defaultTransformer(), nullptr);
    EXPECT_EQ(preferences->transformers(), QVariantList());
    EXPECT_EQ(preferences->defaultTransformer(), "Y");  // no default: its name is not written
}

TEST(TransformerRegistry, HandingBackTheHeldListOnlyRewritesThePreferences)
{
    auto preferences = installPreferences();
    QVXSLTransformer::setTransformers({external("A")});
    // Empties the stored list behind the registry's back; the registry still holds A, so the
    // rewrite shows as a size going from 0 to 1.
    preferences->setTransformers({});
    Announcements announcements(QVXSLTransformer::registryObservable(), registryProperties());
    QVXSLTransformer::setTransformers(QVXSLTransformer::transformers());
    EXPECT_TRUE(announcements.heard.isEmpty());
    EXPECT_EQ(preferences->transformers().size(), 1);
}

TEST(TransformerRegistry, ConfigurationsHoldOnlyTheValuesSet)
{
    // A null name leaves its key out of the configuration instead of storing an empty value.
    const auto unnamed = QVXSLTransformer::transformerWithDisplayNameCommandPathArgumentString({}, "/bin/tool", "-x");
    EXPECT_EQ(unnamed->config(), QVariantMap({{QVXSLTransformerConfigKeyTransformerClass, "QVXSLTransformer"},
                                              {QVXSLTransformerConfigKeyCommandPath, "/bin/tool"},
                                              {QVXSLTransformerConfigKeyArgumentString, "-x"}}));
    EXPECT_EQ(unnamed->transformerTypeDisplayName(), "Other (External)");
    // A default-constructed built-in transformer names itself, so it matches what registering the
    // defaults stores.
    EXPECT_EQ(QVXSLTransformerLibXSLT().config(), BuiltInConfig);
}
