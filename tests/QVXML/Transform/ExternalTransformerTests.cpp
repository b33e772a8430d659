/*
 * Runs small shell commands as external XSL transformers and checks what comes back: the assembled
 * command line, the results read from the file a command writes, the error and the log. command()
 * wraps a shell line in a transformer; run() hands it an XML text and a fixed stylesheet and
 * gathers the return value, results and error in an Outcome. The commands find their files through
 * the variables QVXMLPath, QVXSLPath and QVResultsPath. After each test on the fixture the count
 * of live work areas must be zero again.
 */
#include "QVXML/Transform/QVXSLTransformationWorkArea.h"
#include "QVXML/Transform/QVXSLTransformer.h"

#include "QVServices/PreferencesTestSupport.h"
#include "QVServices/QVErrorRecoveryAttempter.h"

#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

// Arguments left out arrive as a null string. The table below expects a null part to add nothing,
// not even a separating blank.
std::shared_ptr<QVXSLTransformer> command(const QString& commandPath, const QString& arguments = QString())
{
    return QVXSLTransformer::transformerWithDisplayNameCommandPathArgumentString(QStringLiteral("Tool"), commandPath,
                                                                                 arguments);
}

struct Outcome {
    bool ok = false;
    QString results;
    platform::Error error;
};

// é is one byte in ISO-8859-1 and two in UTF-8, so a file written in one and read in the other
// would not compare equal.
const QString XML = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>café</r>\n");
const QString XSL = QStringLiteral("<xsl:stylesheet version=\"1.0\" "
                                   "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"/>\n");

Outcome run(QVXSLTransformer& transformer, const QString& xml = XML)
{
    Outcome outcome;
    // The stale error shows that a run resets the caller's variable: success must leave it null,
    // and a failure must replace code 9 with code 0.
    outcome.error = platform::Error(QStringLiteral("stale"), 9);
    outcome.ok = transformer.transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(xml, "in.xml", XSL, "style.xsl",
                                                                                    &outcome.results, &outcome.error);
    return outcome;
}

// Every transformation removes its work area, on every path.
class ExternalTransformer : public ::testing::Test {
protected:
    // The locals of the test body are destroyed before TearDown runs, so a directory that goes
    // away together with its transformer counts as removed too.
    void TearDown() override { EXPECT_EQ(QVXSLTransformationWorkArea::liveDirectoryCount(), 0); }
};

}  // namespace

TEST(ExternalTransformerCommandLine, JoinsTheTrimmedCommandAndArguments)
{
    // A command that is not null adds its trimmed text and a blank after it; arguments add a blank
    // and then their trimmed text. With both present, two blanks meet in the middle, and a command
    // of blanks alone still leaves one blank.
    const struct {
        QString commandPath;
        QString arguments;
        QString line;
    } cases[] = {
        {"/usr/bin/xsltproc", "-o out", "/usr/bin/xsltproc  -o out"},
        {" /usr/bin/tool\n", QString(), "/usr/bin/tool "},
        {QString(), "  --flag\t", " --flag"},
        {QString(), QString(), ""},
        {"   ", QString(), " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(command(c.commandPath, c.arguments)->commandLine(), c.line);
    }
}

TEST_F(ExternalTransformer, CopiesTheInputToTheResults)
{
    const auto copy = command(QStringLiteral("cp \"$QVXMLPath\" \"$QVResultsPath\""));
    const Outcome outcome = run(*copy);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.error.isNull()) << outcome.error.description().toStdString();
    EXPECT_EQ(outcome.results, XML);  // written in ISO-8859-1, read back by its declaration
}

TEST_F(ExternalTransformer, PrintsTheStylesheetWithoutAResult)
{
    LogCapture log;
    // cat writes to standard output and never creates the results file. That is still a success:
    // the results stay null and the output is found in the log instead.
    const auto print = command(QStringLiteral("cat"), QStringLiteral("\"$QVXSLPath\""));
    const Outcome outcome = run(*print);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.results.isNull());
    EXPECT_TRUE(outcome.error.isNull());
    EXPECT_TRUE(log.contains("output log: " + XSL)) << LogCapture::lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.contains("error log: "));
}

TEST_F(ExternalTransformer, FailuresAreTheStatusAndTheStandardError)
{
    // The description is the exit status, a blank line and whatever went to standard error, which
    // may be nothing. The shell gives 127 for an unknown command, and SIGTERM, signal 15, appears
    // as 128 + 15 = 143. A result written before the failure is still handed over.
    const struct {
        const char* name;
        QString commandPath;
        QString description;
        bool results;
    } cases[] = {
        {"status", QStringLiteral("echo 'went wrong é' >&2; exit 2"),
         QStringLiteral("Transformer terminated with exit status 2:\n\nwent wrong é\n"), false},
        {"result anyway", QStringLiteral("cp \"$QVXMLPath\" \"$QVResultsPath\"; exit 3"),
         QStringLiteral("Transformer terminated with exit status 3:\n\n"), true},
        {"not found", QStringLiteral("no-such-command-of-quorvel"),
         QStringLiteral("Transformer terminated with exit status 127:\n\n/bin/bash: line 1: no-such-command-of-quorvel: "
                        "command not found\n"),
         false},
        {"signal", QStringLiteral("kill -TERM $$"), QStringLiteral("Transformer terminated with exit status 143:\n\n"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failing = command(c.commandPath);
        const Outcome outcome = run(*failing);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error.domain, QVErrorDomain);
        EXPECT_EQ(outcome.error.code, 0);
        EXPECT_EQ(outcome.error.localizedDescription(), c.description);
        EXPECT_EQ(outcome.results.isNull(), !c.results);
    }
}

TEST_F(ExternalTransformer, ABlankCommandIsIncomplete)
{
    // The empty string and strings of blanks, newlines and tabs count alike as no command. The
    // display name is set because the message quotes it.
    for (const char* blank : {"", "   ", " \n\t"}) {
        SCOPED_TRACE(blank);
        const auto nothing = command(QString::fromLatin1(blank));
        nothing->setDisplayName(QStringLiteral("Nothing"));
        const Outcome outcome = run(*nothing);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error.localizedDescription(),
                  "The configuration for XSL transformer Nothing is incomplete: a command line to execute must be "
                  "specified.");
    }
}

TEST_F(ExternalTransformer, TheLogKeepsNoArgumentsAndOnlyTheStartOfOutputs)
{
    LogCapture log;
    // The two numbers are padded to 5000 digits each, 10000 characters in all. The # starts a
    // shell comment, so printf never sees the token, and the closing brace has to stand on a new
    // line to stay out of that comment.
    const auto secretive = command(QStringLiteral("printf"), QStringLiteral("'%05000d%05000d' 1 2 # token=s3cret"));
    const Outcome outcome = run(*secretive);
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(log.contains("s3cret"));
    EXPECT_TRUE(log.contains("with command line: /bin/bash -c \"export QVXMLPath=\"/tmp/QuorvelTransform."));
    EXPECT_TRUE(log.contains("; { printf <arguments not logged>\n} 1>\"/tmp/QuorvelTransform."));
    // The flag stays false when no output line is logged at all, so a missing line fails as well.
    // 5904 characters left out of 10000 means that 4096 are kept.
    bool truncated = false;
    for (const QString& line : LogCapture::lines())
        if (line.contains("output log: 0000"))
            truncated = line.size() < 5000 && line.endsWith("... (5904 more characters)");
    EXPECT_TRUE(truncated) << LogCapture::lines().join(u'\n').toStdString();
}

TEST_F(ExternalTransformer, ATextItsDeclaredEncodingCannotHoldIsNotRun)
{
    // The command would succeed if it ran, so the failure has to come from saving the input:
    // ISO-8859-1 has no euro sign. The message names the file input.xml, not the in.xml passed by
    // run().
    const auto copy = command(QStringLiteral("cp \"$QVXMLPath\" \"$QVResultsPath\""));
    const Outcome outcome = run(*copy, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>€</r>"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.results.isNull());
    EXPECT_EQ(outcome.error.localizedDescription(),
              "The file “input.xml” couldn’t be saved using text encoding ISO-8859-1.");
}
