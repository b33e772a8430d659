// The external-command transformation of QVXSLTransformer ("Other (External)"), which Saxon/Java
// shares with its own command line.
#include "QVXML/Transform/QVXSLTransformer.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "QVXML/Transform/QVXSLTransformationWorkArea.h"
#include "platform/Task.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// What the log keeps of a command's output: its first few thousand characters.
constexpr qsizetype LoggedOutputLength = 4096;

// Shortens only the copy that goes to the log; readLog still returns the full text. A text of 5000
// characters is logged as its first 4096 followed by "... (904 more characters)".
QString loggedOutput(const QString& text)
{
    if (text.size() <= LoggedOutputLength)
        return text;
    return text.left(LoggedOutputLength) + QStringLiteral("... (%1 more characters)").arg(text.size() - LoggedOutputLength);
}

// The shell command: the three exports, the command line, the redirections of its outputs.
// The command line runs as a group, so that the redirections cover all of it: a list of
// commands, or a comment at its end, would otherwise send output past the logs.
QString shellCommand(const QVXSLTransformationWorkArea& area, const QString& commandLine)
{
    // The paths land between double quotes and are escaped for that place. The command line goes
    // in unescaped, since it is shell text that may use the exported variables. The newline before
    // the closing brace ends a comment at the end of the command line, which would otherwise
    // swallow the brace.
    const auto q = &QVXSLTransformer::shellDoubleQuoted;
    return platform::format("export QVXMLPath=\"%@\"; export QVXSLPath=\"%@\"; export QVResultsPath=\"%@\"; ",
                            q(area.XMLURL().path()), q(area.XSLURL().path()), q(area.resultsURL().path()))
         + QStringLiteral("{ ") + commandLine + QStringLiteral("\n}")
         + platform::format(" 1>\"%@\" 2>\"%@\"", q(area.outputURL().path()), q(area.errorURL().path()));
}

// Reads one of the two logs and writes it to the log; the text, or null.
QString readLog(const platform::URL& url, const char* loaded, const char* unreadable)
{
    platform::Error error;
    const QString text = QVXSLTransformationWorkArea::plainTextOfFile(url.path(), &error);
    // Null is the sign of a failed read, and the error is looked at only then. A log that cannot
    // be read does not stop the run.
    if (text.isNull())
        QVLogFunction(QVLogLevelInformation, unreadable, url.path(), error.description());
    else
        QVLogFunction(QVLogLevelInformation, loaded, loggedOutput(text));
    return text;
}

}  // namespace

// Escapes the four characters that bash still interprets inside double quotes; the caller supplies
// the quotes themselves. For example a$b"c becomes a\$b\"c.
QString QVXSLTransformer::shellDoubleQuoted(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"' || c == u'$' || c == u'`')
            quoted += u'\\';
        quoted += c;
    }
    return quoted;
}

// Joins command and arguments with two blanks: "tool" and "-x" give "tool  -x". A command of
// blanks alone gives a single blank, not an empty string, so callers trim before they test for
// emptiness.
QString QVXSLTransformer::commandLine() const
{
    const QString command = commandPath();
    const QString arguments = argumentString();
    QString line;
    if (!command.isEmpty())
        line += command.trimmed() + u' ';
    if (!arguments.isEmpty())
        line += u' ' + arguments.trimmed();
    return line;
}

// Keeps the first word and hides the rest, so that "tool  -key abc" is logged as "tool <arguments
// not logged>". A line of one word is shown whole.
QString QVXSLTransformer::loggedCommandLine() const
{
    const QString line = commandLine().trimmed();
    const qsizetype blank = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return blank < 0 ? line : line.left(blank) + QStringLiteral(" <arguments not logged>");
}

// Runs the command on files in a temporary work area: create it, fill it, run, read the results,
// remove it. The two document names are not used here.
bool QVXSLTransformer::transformXMLTextXMLNameUsingXSLTextXSLNameResultsError(const QString& XMLText, const QString&,
                                                                              const QString& XSLText, const QString&,
                                                                              QString* results, platform::Error* error)
{
    if (results)
        *results = QString();
    if (error)
        *error = platform::Error();
    const QString line = commandLine();
    if (line.trimmed().isEmpty()) {
        QVLog(QVLogLevelInformation, "no command has been specified! current config: %@", QVariant(config()));
        return platform::setError(
            error, platform::errorWithDescription(
                       QVErrorDomain, 0,
                       platform::format("The configuration for XSL transformer %@ is incomplete: a command line to "
                                        "execute must be specified.",
                                        displayName())));
    }
    // A local error, because `error` may be null while the log still needs the description.
    platform::Error failure;
    const std::unique_ptr<QVXSLTransformationWorkArea> area = QVXSLTransformationWorkArea::workAreaWithError(&failure);
    if (!area) {
        QVLog(QVLogLevelInformation, "unable to create temporary working directory: %@", failure.description());
        return platform::setError(error, failure);
    }
    if (!area->populateWithXMLTextXSLTextError(XMLText, XSLText, &failure)) {
        QVLog(QVLogLevelInformation, "unable to create copy XML and/or XSL to temporary working directory: %@",
              failure.description());
        platform::setError(error, failure);
        removeWorkArea(*area, error);
        return false;
    }
    const bool succeeded = runCommand(*area, line, error);
    // Results are read after a failed command too, so a partial result can come back beside false.
    // The answer depends on the command alone: trouble in reading the results or removing the work
    // area goes to `error` without changing it.
    if (results)
        readResults(*area, results, error);
    removeWorkArea(*area, error);
    return succeeded;
}

bool QVXSLTransformer::runCommand(const QVXSLTransformationWorkArea& area, const QString& line, platform::Error* error)
{
    QVLog(QVLogLevelInformation, "executing XSL transformer \"%@\" with command line: /bin/bash -c \"%@\"",
          displayName(), shellCommand(area, loggedCommandLine()));
    platform::Error launchError;
    // Blocks until the shell ends. A negative status means that the shell could not be run, and
    // `launchError` then says why; zero is success, and a positive status is a failure of the
    // command.
    const int status = platform::Task::runAndWait(QStringLiteral("/bin/bash"),
                                                  {QStringLiteral("-c"), shellCommand(area, line)}, &launchError);
    readLog(area.outputURL(), "output log: %@", "unable to load output log from %@: %@");
    // Both logs are read whatever the status, but only this text is kept, for the failure message
    // below.
    const QString errors = readLog(area.errorURL(), "error log: %@", "unable to load error log from %@: %@");
    if (status == 0)
        return true;
    if (status < 0) {
        QVLog(QVLogLevelInformation, "unable to run /bin/bash: %@", launchError.description());
        return platform::setError(error, launchError);
    }
    QVLog(QVLogLevelInformation, "task terminated with exit status %d", status);
    // With status 2 and "bad input" in the error log, the description reads "Transformer
    // terminated with exit status 2:", a blank line, then "bad input".
    return platform::setError(error, platform::errorWithDescription(
                                         QVErrorDomain, 0,
                                         platform::format("Transformer terminated with exit status %d:\n\n%@", status,
                                                          errors)));
}

void QVXSLTransformer::readResults(const QVXSLTransformationWorkArea& area, QString* results,
                                   platform::Error* error) const
{
    const QString path = area.resultsURL().path();
    // A command that wrote no results file is not an error here: `results` keeps the null string
    // the caller put there. `results` itself must not be null.
    if (!QFile::exists(path))
        return;
    platform::Error failure;
    *results = QVXSLTransformationWorkArea::XMLTextOfFile(path, &failure);
    if (results->isNull()) {
        QVLog(QVLogLevelInformation, "unable to load results from %@: %@", path, failure.description());
        platform::setError(error, failure);
    }
}

void QVXSLTransformer::removeWorkArea(QVXSLTransformationWorkArea& area, platform::Error* error) const
{
    // Failing to remove the directory is logged and reported but does not throw away a finished
    // transformation.
    platform::Error failure;
    if (area.removeDirectory(&failure))
        return;
    QVLog(QVLogLevelInformation, "unable to remove temporary working directory %@: %@", area.directory().path(),
          failure.description());
    platform::setError(error, failure);
}
