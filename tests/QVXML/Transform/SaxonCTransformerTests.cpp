/*
 * Runs stylesheets through a Saxon-C transformer that is given two library paths, and pins down
 * what comes back as results, error and log lines. Each transformation goes through run(), which
 * gathers the return value and both output parameters into one Outcome. The fixture needs both
 * libraries on disk and checks after each of its tests that no work area directory is left. The
 * two configuration tests transform nothing: they follow the wrapper path, which is held per class
 * and filled from the preferences, so they depend on when initialize() is called.
 */
#include "QVXML/Transform/QVXSLTransformationWorkArea.h"
#include "QVXML/Transform/QVXSLTransformerSaxonC.h"

#include "QVServices/PreferencesTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

// Built beside the test executable (tests/saxonc): our wrapper interface over libxslt, and a
// library that stands in for the user's Saxon-C.
QString besideTests(const char* name)
{
    // applicationDirPath() needs a QCoreApplication object, so the paths are functions called from
    // within the tests, not constants built before main().
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(name);
}
QString wrapperPath() { return besideTests("libQVSaxonC.so"); }
QString saxonPath() { return besideTests("libSaxonStandIn.so"); }

struct Outcome {
    bool ok = false;
    QString results;
    platform::Error error;
};

// The names "in.xml" and "style.xsl" only label the two texts. A fresh Outcome for each call means
// that a null results string or a null error was left so by this very call, not by an earlier one.
Outcome run(QVXSLTransformer& transformer, const QString& xml, const QString& xsl)
{
    Outcome outcome;
    outcome.ok = transformer.transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(xml, "in.xml", xsl, "style.xsl",
                                                                                    &outcome.results, &outcome.error);
    return outcome;
}

// Wraps top-level elements in a version 1.0 stylesheet. The default output element names no
// encoding; a test that depends on the encoding passes its own.
QString stylesheet(const QString& body, const QString& output = QStringLiteral("<xsl:output method=\"xml\"/>"))
{
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n" + output + "\n"
         + body + "\n</xsl:stylesheet>\n";
}

// ISO-8859-1 has é but not €, so one input shows both a character written as it is and one that
// has to become a numeric reference.
const QString Latin1Output = stylesheet(
    QStringLiteral("<xsl:template match=\"/\"><out><xsl:value-of select=\"r\"/></out></xsl:template>"),
    QStringLiteral("<xsl:output method=\"xml\" encoding=\"ISO-8859-1\"/>"));

class SaxonCTransformer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so a missing library is
        // reported by its path and not as a confusing load error.
        ASSERT_TRUE(QFile::exists(wrapperPath())) << wrapperPath().toStdString();
        ASSERT_TRUE(QFile::exists(saxonPath())) << saxonPath().toStdString();
    }
    // Runs after the body's local transformers are destroyed, and also after transformations that
    // failed, so the error paths have to remove their directories too.
    void TearDown() override { EXPECT_EQ(QVXSLTransformationWorkArea::liveDirectoryCount(), 0); }
};

}  // namespace

TEST_F(SaxonCTransformer, RunsEndToEndThroughTheWrapper)
{
    // The XML declaration claims UTF-16 although the text is handed over as a QString; é and €
    // must arrive intact all the same. In the result é stays itself, while € (U+20AC, decimal
    // 8364) turns into &#8364;.
    QVXSLTransformerSaxonC saxon("Saxon-C", wrapperPath(), saxonPath());
    const Outcome outcome = run(saxon, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>café €</r>"),
                                Latin1Output);
    EXPECT_TRUE(outcome.ok) << outcome.error.localizedDescription().toStdString();
    EXPECT_TRUE(outcome.error.isNull());
    EXPECT_EQ(outcome.results, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<out>café &#8364;</out>\n");

    // The loaded libraries serve the next transformation too.
    LogCapture log;
    // The capture starts after the first run, so a loading line found here could only come from
    // this second transformation.
    EXPECT_TRUE(run(saxon, QStringLiteral("<r>again</r>"), Latin1Output).ok);
    EXPECT_FALSE(log.contains("loading libSaxon"));
}

TEST_F(SaxonCTransformer, TheWrappersMessagesAreTheError)
{
    QVXSLTransformerSaxonC saxon("Saxon-C", wrapperPath(), saxonPath());
    // Both rows expect null results. The second has already produced <out/> when its message stops
    // it, and that partial output must not be handed back.
    const struct {
        const char* name;
        QString xsl;
        QString message;
        bool results;
    } cases[] = {
        {"compile", stylesheet(QStringLiteral("<xsl:template match=\"/\"><xsl:value-of/></xsl:template>")),
         QStringLiteral("xsl:value-of : select is missing"), false},
        {"terminate",
         stylesheet(QStringLiteral("<xsl:template match=\"/\"><out/><xsl:message terminate=\"yes\">stop "
                                   "here</xsl:message></xsl:template>")),
         QStringLiteral("stop here"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(saxon, QStringLiteral("<r/>"), c.xsl);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.error.localizedDescription().contains(c.message))
            << outcome.error.localizedDescription().toStdString();
        // Compares null, not empty: a failed transformation leaves the results string without a
        // value.
        EXPECT_EQ(outcome.results.isNull(), !c.results);
    }
}

TEST_F(SaxonCTransformer, LibrariesThatDoNotLoadAreErrorsAndAreTriedAgain)
{
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("libSaxon.so"));
    QFile file(text);
    // The file exists and can be read but holds plain text, which separates "found but not
    // loadable" from the missing file of another row. It is closed before use so that the text is
    // on disk when the loader opens it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
    file.close();
    const struct {
        const char* name;
        QString wrapper;
        QString saxon;
        QString description;  // the start of it
        const char* loading;  // the loading that is logged again on the next try
    } cases[] = {
        {"no Saxon-C path", wrapperPath(), QString(),
         "The path to libSaxon.dylib must be specified in the configuration for this Transformer.\n\nOpen Quorvel | "
         "Preferences | Transformers and enter the path in the \"Saxon/C Dylib Path\" field.",
         nullptr},
        {"relative Saxon-C path", wrapperPath(), "libSaxonStandIn.so",
         "Unable to load libSaxon dylib at path libSaxonStandIn.so: libSaxonStandIn.so: not an absolute path",
         "loading libSaxon at libSaxonStandIn.so..."},
        {"missing Saxon-C", wrapperPath(), "/nonexistent/libsaxon.so",
         "Unable to load libSaxon dylib at path /nonexistent/libsaxon.so: ", "loading libSaxon at"},
        {"text file as Saxon-C", wrapperPath(), text, "Unable to load libSaxon dylib at path " + text + ": " + text + ":",
         "loading libSaxon at"},
        {"missing wrapper", "/nonexistent/libQVSaxonC.so", saxonPath(),
         "Unable to load libQVSaxonC dylib at path /nonexistent/libQVSaxonC.so: ", "loading libQVSaxonC at"},
        {"wrapper without entry points", saxonPath(), saxonPath(),
         "no QVSaxonC entry points in " + saxonPath() + " (the entry point QVSaxonCInterfaceVersion is missing)",
         "loading libQVSaxonC at"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        QVXSLTransformerSaxonC saxon("Saxon-C", c.wrapper, c.saxon);
        Outcome outcome = run(saxon, QStringLiteral("<r/>"), Latin1Output);
        EXPECT_FALSE(outcome.ok);
        // Only the start is compared, because the rest of some messages is the system loader's own
        // wording.
        EXPECT_TRUE(outcome.error.localizedDescription().startsWith(c.description))
            << outcome.error.localizedDescription().toStdString();
        if (!c.loading) {
            EXPECT_FALSE(log.contains("loading libSaxon"));
            continue;
        }
        // Without this the line logged by the first attempt would satisfy the check below.
        // Cleared, the log shows whether the same object loads again after a failure instead of
        // remembering it.
        LogCapture::lines().clear();
        outcome = run(saxon, QStringLiteral("<r/>"), Latin1Output);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.loading))) << LogCapture::lines().join(u'\n').toStdString();
    }
}

TEST(SaxonCConfiguration, NeverCarriesTheWrapperPath)
{
    QVXSLTransformer::initialize();  // it sets the class-level path from the preferences
    // Saved after initialize(), which would overwrite the path set below, and put back at the end
    // because the value is shared by the whole process.
    const QString previous = QVXSLTransformerSaxonC::defaultQVSaxonDylibPath();
    QVXSLTransformerSaxonC::setDefaultQVSaxonDylibPath("/class/libQVSaxonC.so");
    const QVXSLTransformerSaxonC saxon("S", "/own/libQVSaxonC.so", "/saxon/libsaxon.so");
    const QVariantMap expected{{QVXSLTransformerConfigKeyTransformerClass, "QVXSLTransformerSaxonC"},
                               {QVXSLTransformerConfigKeyDisplayName, "S"},
                               {QVXSLTransformerConfigKeySaxonCDylibPath, "/saxon/libsaxon.so"}};
    // The object was built with "/own/libQVSaxonC.so", yet its configuration has no key for it.
    EXPECT_EQ(saxon.config(), expected);
    EXPECT_EQ(saxon.transformerTypeDisplayName(), "Saxon/C (External)");

    // A copy, like every transformer made from a configuration, takes the class-level path.
    QVariantMap withWrapper = expected;
    withWrapper.insert(QVXSLTransformerConfigKeyQVSaxonDylibPath, "/config/libQVSaxonC.so");
    // Neither this command path nor the wrapper path above may survive: the object made from the
    // map must give back the three expected keys alone.
    withWrapper.insert(QVXSLTransformerConfigKeyCommandPath, "/ignored");
    for (const auto& made : {saxon.copy(), QVXSLTransformer::transformerWithConfig(withWrapper)}) {
        const auto* copied = dynamic_cast<const QVXSLTransformerSaxonC*>(made.get());
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->QVSaxonDylibPath(), "/class/libQVSaxonC.so");
        EXPECT_EQ(copied->config(), expected);
    }
    // Built without arguments, it takes the class-level wrapper path, but its Saxon-C path stays
    // null until someone sets one.
    const QVXSLTransformerSaxonC plain;
    EXPECT_EQ(plain.displayName(), "Saxon/C");
    EXPECT_EQ(plain.QVSaxonDylibPath(), "/class/libQVSaxonC.so");
    EXPECT_TRUE(plain.saxonCDylibPath().isNull());
    QVXSLTransformerSaxonC::setDefaultQVSaxonDylibPath(previous);
}

TEST(SaxonCConfiguration, TheRegistryTakesTheWrapperPathFromThePreferences)
{
    auto preferences = installPreferences();
    // The path is stored before initialize() runs, and the second installPreferences() then stands
    // for a restart, so the value checked has gone through the stored preferences.
    preferences->setQVSaxonCDylibPath("/prefs/libQVSaxonC.so");
    QVXSLTransformer::initialize();
    preferences = installPreferences();  // read as at start-up
    EXPECT_EQ(QVXSLTransformerSaxonC::defaultQVSaxonDylibPath(), "/prefs/libQVSaxonC.so");
    QVXSLTransformerSaxonC::setDefaultTransformer();
    const auto chosen = QVXSLTransformer::defaultTransformer();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->transformerClassName(), "QVXSLTransformerSaxonC");
    // The default is stored by display name, and "Saxon/C" is the name a default-constructed
    // transformer has.
    EXPECT_EQ(preferences->defaultTransformer(), "Saxon/C");
}
