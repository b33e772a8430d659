/*
 * Checks the text of log lines, the location of the log files, the reading back of a log and the
 * backtrace helpers. CapturedLog redirects the logger into g_lines for the length of a scope, and
 * a replaceable clock makes the time stamps predictable. The tests that read a log back first
 * write or delete the real file at quorvel_log_file_path(), so they rely on the test environment's
 * state folder and must not run in parallel on the same one.
 */
#include "QVServices/QVSLog.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ctime>

namespace {

QList<QPair<int, QString>> g_lines;

void capture(int level, const QByteArray& line)
{
    g_lines.append({level, QString::fromUtf8(line)});
}

// Restores sink and clock in its destructor, so a test that leaves early through ASSERT does not
// pass its settings on. The clock is reset here even though the test sets it itself.
struct CapturedLog {
    CapturedLog()
    {
        g_lines.clear();
        quorvel_log_client->setSink(capture, false);
    }
    ~CapturedLog()
    {
        quorvel_log_client->setSink(nullptr, true);
        quorvel_set_log_clock(nullptr);
    }
};

// 09:05:03 local time and the given microseconds.
bool clockAt417(struct timeval* tv)
{
    // Year 120 counts from 1900, and month 0 is January. mktime reads the fields as local time,
    // with -1 leaving it to decide on daylight saving, so the formatted hour is 09 in whatever
    // zone the test runs.
    struct tm t = {};
    t.tm_year = 120;
    t.tm_mday = 1;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    t.tm_isdst = -1;
    tv->tv_sec = mktime(&t);
    tv->tv_usec = 417;
    return true;
}
// Reports failure without touching the argument, to check lines written when no time is available.
bool brokenClock(struct timeval*) { return false; }

// Replaces the whole log file. The QFile goes out of scope on return, which flushes and closes it,
// so the caller can read the text at once.
void writeLog(const QString& text)
{
    platform::Paths::ensureFolder(platform::Paths::logsFolder());
    QFile f(quorvel_log_file_path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

}  // namespace

TEST(Log, LineFormatAndLevels)
{
    CapturedLog log;
    quorvel_set_log_clock(clockAt417);
    quorvel_log(quorvel_log_client, nullptr, 6, "hello");
    // Without a time, the stamp shrinks to nothing but the blanks around it stay: one before and
    // two after make the three spaces expected below.
    quorvel_set_log_clock(brokenClock);
    quorvel_log(quorvel_log_client, nullptr, 3, "no clock");
    quorvel_set_log_clock(clockAt417);
    quorvel_log_function(7, "parse_error", 42, QStringLiteral("text"));
    // Just its address matters; it has to appear after the line number, formatted as %p would.
    int object = 0;
    quorvel_log_operation(6, QStringLiteral("-[QVSPreferences RGBAForColor:]"), 7, &object, QStringLiteral("x"));

    ASSERT_EQ(g_lines.size(), 4);
    EXPECT_EQ(g_lines[0], qMakePair(6, QStringLiteral(" 09:05:03.000417  hello")));
    EXPECT_EQ(g_lines[1], qMakePair(3, QStringLiteral("   no clock")));
    EXPECT_EQ(g_lines[2], qMakePair(7, QStringLiteral(" 09:05:03.000417  parse_error:42  text")));
    EXPECT_EQ(g_lines[3].second, platform::format(" 09:05:03.000417  -[QVSPreferences RGBAForColor:]:7:%p  x", &object));
}

// The return type, "static" and the parameter list are cut away, and a name without any of them
// passes through.
TEST(Log, OperationNamesComeFromTheCompilersSignature)
{
    EXPECT_EQ(quorvel_operation_name("void QVCatalog::addEntry(const QString&)"), "QVCatalog::addEntry");
    EXPECT_EQ(quorvel_operation_name("static QVSPreferences* QVSPreferences::sharedPreferences()"),
              "QVSPreferences::sharedPreferences");
    EXPECT_EQ(quorvel_operation_name("main"), "main");
}

TEST(Log, PathsLiveInTheStateFolder)
{
    EXPECT_EQ(quorvel_log_file_path(), qEnvironmentVariable("XDG_STATE_HOME") + "/quorvel/Quorvel.log");
    EXPECT_EQ(quorvel_previous_log_file_path(), qEnvironmentVariable("XDG_STATE_HOME") + "/quorvel/Quorvel.previous.log");
}

TEST(Log, TailKeepsTheLast50000UnitsFromALineBreak)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    QString withBreak(60000, QLatin1Char('a'));
    // The cut for the last 50,000 of 60,000 units falls at 10,000. The nearest break before it is
    // at 9990, so the tail starts there and has 60,000 - 9990 = 50,010 units.
    withBreak[9990] = QLatin1Char('\n');
    const QString noBreak = QString(10000, QLatin1Char('b')) + QString(50000, QLatin1Char('c'));
    const QString exact(50000, QLatin1Char('d'));
    const Case cases[] = {
        {"exactly 50,000 units come back whole", exact, exact},
        {"starts at the last line break before the cut", withBreak, withBreak.mid(9990)},
        {"no line break: the last 50,000 units", noBreak, noBreak.right(50000)},
        {"astral and accented text", QStringLiteral("\u00e9\U0001F600\n"), QStringLiteral("\u00e9\U0001F600\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLog(c.text);
        EXPECT_EQ(quorvel_log_file_tail(), c.expected);
    }
    writeLog(withBreak);
    EXPECT_EQ(quorvel_log_file_tail().size(), 50010);
}

TEST(Log, UnreadableOrNonUtf8Log)
{
    CapturedLog log;
    // With no file, the read gives null and logs two lines, one for the failed load and one for
    // the failed Latin-1 attempt.
    QFile::remove(quorvel_log_file_path());
    EXPECT_TRUE(quorvel_log_file_tail().isNull());
    ASSERT_EQ(g_lines.size(), 2);
    EXPECT_TRUE(g_lines[0].second.contains("quorvel_log_file_contents:"));
    EXPECT_TRUE(g_lines[0].second.contains("unable to load log file contents from"));
    EXPECT_TRUE(g_lines[1].second.contains("not even ISO-Latin-1 worked"));

    platform::Paths::ensureFolder(platform::Paths::logsFolder());
    QFile f(quorvel_log_file_path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("caf\xe9\n");
    // Closed by hand because the file is read back while f is still in scope. A lone 0xE9 before a
    // line feed is not valid UTF-8, so the reader has to fall back to Latin-1.
    f.close();
    EXPECT_EQ(quorvel_log_file_contents(), QStringLiteral("caf\u00e9\n"));
}

TEST(Log, CurrentBacktraceIsBounded)
{
    const QString trace = quorvel_current_backtrace();
    EXPECT_FALSE(trace.isEmpty());
    // Each line feed ends one frame, so this limits the depth to 128 frames.
    EXPECT_LE(trace.count(QLatin1Char('\n')), 128);
    EXPECT_TRUE(trace.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(quorvel_backtrace_from_addresses(nullptr, 0), QString());
}
