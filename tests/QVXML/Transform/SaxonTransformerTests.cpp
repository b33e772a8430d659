/*
 * Checks the command line that a Saxon/Java transformer builds from its java path, jar path and
 * additional arguments, then runs that command on real input. The command line and configuration
 * tests only compare text and maps, so they need neither Java nor the jar. The fixture's tests
 * need both, and go through run(), which collects the return value, results and error of one
 * transformation. After each of them the fixture checks that no work area directory is left.
 */
#include "QVXML/Transform/QVXSLTransformationWorkArea.h"
#include "QVXML/Transform/QVXSLTransformerSaxon.h"

#include "QVServices/PreferencesTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

const QString SaxonJar = QStringLiteral("/usr/share/java/Saxon-HE.jar");
// These dollar signs stay unescaped in the command line, since they name variables to be filled in
// later. A dollar sign inside a java or jar path gets a backslash instead.
const QString Options = QStringLiteral("-s:\"$QVXMLPath\" -xsl:\"$QVXSLPath\" -o:\"$QVResultsPath\"");

struct Outcome {
    bool ok = false;
    QString results;
    platform::Error error;
};

// Starts from an empty Outcome each time, so what a test reads was set by this one transformation.
Outcome run(QVXSLTransformer& transformer, const QString& xml, const QString& xsl)
{
    Outcome outcome;
    outcome.ok = transformer.transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(xml, "in.xml", xsl, "style.xsl",
                                                                                    &outcome.results, &outcome.error);
    return outcome;
}

// Grouping and upper-case(): XSLT 2.0, which the built-in engine cannot run.
const QString Grouping = QStringLiteral(
    "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:output method=\"xml\" encoding=\"ISO-8859-1\"/>\n"
    "<xsl:template match=\"/\"><out><xsl:for-each-group select=\"r/a\" group-by=\"@k\">"
    "<g k=\"{current-grouping-key()}\" n=\"{count(current-group())}\"/></xsl:for-each-group>"
    "<x><xsl:value-of select=\"upper-case(r/@word)\"/></x></out></xsl:template>\n</xsl:stylesheet>\n");
// Key 1 occurs twice and key 2 once, so the groups come out as n="2" and n="1", in order of first
// appearance. The word checks that upper-case() handles é as well as ASCII.
const QString Groups = QStringLiteral("<r word=\"café\"><a k=\"1\"/><a k=\"2\"/><a k=\"1\"/></r>");

class SaxonTransformer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Being fatal, these checks stop the test before its body and say which package to
        // install.
        ASSERT_TRUE(QFile::exists(SaxonJar)) << "libsaxonhe-java is not installed (scripts/install-deps test)";
        ASSERT_TRUE(QFile::exists("/usr/bin/java")) << "default-jre-headless is not installed";
    }
    void TearDown() override { EXPECT_EQ(QVXSLTransformationWorkArea::liveDirectoryCount(), 0); }
};

}  // namespace

TEST(SaxonCommandLine, QuotesThePathsAndTrimsEverything)
{
    const struct {
        const char* name;
        QString java;
        QString jar;
        QString additional;
        // The parts come in a fixed order: java, -jar with its path, the options, the additional
        // arguments. A missing jar takes "-jar" away with it, a missing java path becomes
        // /usr/bin/java, and no blank is left at the end. Inside the quotes a backslash goes
        // before $, `, " and \, so a"b`c`\.jar becomes a\"b\`c\`\\.jar, while blanks and
        // parentheses stay as they are.
        QString line;
    } cases[] = {
        {"usual", "/usr/bin/java", SaxonJar, QString(), "\"/usr/bin/java\" -jar \"" + SaxonJar + "\" " + Options},
        {"neither path", QString(), QString(), QString(), "\"/usr/bin/java\" " + Options},
        {"blanks around", "  /opt/jdk/bin/java \n", " /opt/saxon.jar\t", "\n -t  ",
         "\"/opt/jdk/bin/java\" -jar \"/opt/saxon.jar\" " + Options + " -t"},
        {"shell characters", "/opt/$(touch x)/java", "/opt/a\"b`c`\\.jar", "-warnings:silent",
         "\"/opt/\\$(touch x)/java\" -jar \"/opt/a\\\"b\\`c\\`\\\\.jar\" " + Options + " -warnings:silent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVXSLTransformerSaxon saxon("S", c.java, c.jar, c.additional);
        EXPECT_EQ(saxon.commandLine(), c.line);
    }
}

TEST(SaxonConfiguration, CarriesTheJarAndTheAdditionalArguments)
{
    // Values that were not set have no key at all: there is no entry for the jar or for the
    // additional arguments.
    const QVXSLTransformerSaxon plain;
    EXPECT_EQ(plain.config(), QVariantMap({{QVXSLTransformerConfigKeyTransformerClass, "QVXSLTransformerSaxon"},
                                           {QVXSLTransformerConfigKeyDisplayName, "Saxon/Java"},
                                           {QVXSLTransformerConfigKeyCommandPath, "/usr/bin/java"}}));
    EXPECT_EQ(plain.transformerTypeDisplayName(), "Saxon/Java (External)");

    // Holds every key this kind reads plus an argument string, which it must drop because it
    // composes its arguments itself.
    const QVariantMap stored{{QVXSLTransformerConfigKeyTransformerClass, "QVXSLTransformerSaxon"},
                             {QVXSLTransformerConfigKeyDisplayName, "S"},
                             {QVXSLTransformerConfigKeyCommandPath, "/j/java"},
                             {QVXSLTransformerConfigKeyArgumentString, "ignored"},
                             {QVXSLTransformerConfigKeySaxonJarPath, "/s.jar"},
                             {QVXSLTransformerConfigKeyAdditionalArgumentString, "-t"}};
    const auto made = QVXSLTransformer::transformerWithConfig(stored);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->argumentString().isNull());
    // Apart from the dropped key the map must come back unchanged, so saving and loading a
    // transformer loses nothing else.
    QVariantMap expected = stored;
    expected.remove(QVXSLTransformerConfigKeyArgumentString);
    EXPECT_EQ(made->config(), expected);
    EXPECT_EQ(made->commandLine(), "\"/j/java\" -jar \"/s.jar\" " + Options + " -t");
    // The three-string initialiser drops the argument string.
    EXPECT_TRUE(QVXSLTransformerSaxon::transformerWithDisplayNameCommandPathArgumentString("S", "/j/java", "dropped")
                    ->argumentString()
                    .isNull());
}

TEST_F(SaxonTransformer, RunsXSLT2WithDebiansJar)
{
    QVXSLTransformerSaxon saxon("Saxon", "/usr/bin/java", SaxonJar, QString());
    const Outcome outcome = run(saxon, Groups, Grouping);
    EXPECT_TRUE(outcome.ok) << outcome.error.localizedDescription().toStdString();
    // É exists in ISO-8859-1, so it is written as a character and not as a numeric reference.
    EXPECT_EQ(outcome.results, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><out><g k=\"1\" n=\"2\"/>"
                               "<g k=\"2\" n=\"1\"/><x>CAFÉ</x></out>");
}

TEST_F(SaxonTransformer, AMissingJarOrJavaIsAClearError)
{
    // The two rows fail at different stages. With a bad jar java itself starts and exits with 1;
    // with a bad java path nothing starts, and 127 is the shell's status for a command it cannot
    // find.
    const struct {
        const char* name;
        QString java;
        QString jar;
        QString description;  // the start of it
        QString detail;
    } cases[] = {
        {"jar", "/usr/bin/java", "/nonexistent/saxon.jar", "Transformer terminated with exit status 1:\n\n",
         "Unable to access jarfile /nonexistent/saxon.jar"},
        {"java", "/nonexistent/bin/java", SaxonJar, "Transformer terminated with exit status 127:\n\n",
         "/nonexistent/bin/java: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVXSLTransformerSaxon saxon("Saxon", c.java, c.jar, QString());
        const Outcome outcome = run(saxon, Groups, Grouping);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.error.localizedDescription().startsWith(c.description))
            << outcome.error.localizedDescription().toStdString();
        // The detail is the failing program's own message, searched for anywhere after the heading
        // because other output may surround it.
        EXPECT_TRUE(outcome.error.localizedDescription().contains(c.detail))
            << outcome.error.localizedDescription().toStdString();
    }
}

TEST_F(SaxonTransformer, APathNeverRunsShellCode)
{
    QTemporaryDir folder;
    // The folder is new and empty, so this file can exist later only if the touch command in the
    // jar path was executed.
    const QString marker = folder.filePath(QStringLiteral("ran"));
    // Unescaped, the first quote would close the jar argument and the shell would go on to run
    // touch. Escaped, the whole string is the name of one jar that does not exist, so the
    // transformation has to fail too.
    QVXSLTransformerSaxon saxon("Saxon", "/usr/bin/java", SaxonJar + "\"; touch " + marker + "; \"", QString());
    const Outcome outcome = run(saxon, Groups, Grouping);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(QFile::exists(marker));
}
