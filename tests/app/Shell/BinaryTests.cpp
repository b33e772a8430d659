// The built editor run as a user runs it, with its own HOME, XDG folders and runtime folder:
// the usage, the log's roll-over and start-up line, and a second start handing its document
// to the first over the private socket.
#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts the built editor as a child process and judges it from outside, by exit status, standard
// error, log file and socket. SetUp points the home and XDG variables into a temporary folder, so
// a run neither reads nor changes the user's own files and can't meet an editor the user has open.
// Tests start it through start(), then poll the log for a line that shows how far it has got.
// Processes started in a test share that folder, which is how a second one finds the first.
// TearDown kills whatever still runs.
class Binary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor must be built before these tests; stopping here gives its path instead of a
        // string of time-outs.
        ASSERT_TRUE(QFile::exists(program())) << program().toStdString();
        QDir root(folder.path());
        environment = QProcessEnvironment::systemEnvironment();
        const struct {
            const char* variable;
            const char* path;
        } folders[] = {{"HOME", "home"},
                       {"XDG_CONFIG_HOME", "home/.config"},
                       {"XDG_DATA_HOME", "home/.local/share"},
                       {"XDG_STATE_HOME", "home/.local/state"},
                       {"XDG_CACHE_HOME", "home/.cache"},
                       {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& f : folders) {
            root.mkpath(QString::fromLatin1(f.path));
            environment.insert(QString::fromLatin1(f.variable), root.filePath(QString::fromLatin1(f.path)));
        }
        // The XDG rules ask for a runtime folder that its owner alone can use, and mkpath would
        // leave it with the usual wider permissions.
        QFile::setPermissions(root.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Leaks at exit are the libraries' business here; the exit status must be the editor's.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        // Has to match the XDG_STATE_HOME set above, as the editor works out the log's place from
        // its environment.
        logPath = root.filePath("home/.local/state/quorvel/Quorvel.log");
    }

    void TearDown() override
    {
        for (QProcess* process : processes) {
            process->kill();
            // kill() returns at once. Waiting makes sure that the process is gone before its
            // QProcess is deleted and the folder removed.
            process->waitForFinished();
            delete process;
        }
    }

    // Found relative to the test program, so the two have to keep their places in the build tree.
    static QString program() { return QDir(QCoreApplication::applicationDirPath()).filePath("../app/quorvel"); }

    QProcess* start(const QStringList& arguments)
    {
        auto* process = new QProcess;
        processes.push_back(process);
        process->setProcessEnvironment(environment);
        // Lets a test pass a bare name such as "a.xml" for a document made with file().
        process->setWorkingDirectory(folder.path());
        process->start(program(), arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    QString file(const QString& name)
    {
        QFile f(QDir(folder.path()).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("<r/>");
        return f.fileName();
    }

    // A log that doesn't exist yet reads as empty, so polling can begin before the editor has
    // created it.
    QByteArray log() const
    {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool logContains(const QByteArray& text) const
    {
        // Reads the whole log again on each try, for up to a minute. It looks for the text
        // anywhere, including lines left by an earlier process.
        return QuorvelTest::processEventsUntil([&] { return log().contains(text); }, std::chrono::seconds(60));
    }

    QTemporaryDir folder;
    QProcessEnvironment environment;
    QString logPath;
    std::vector<QProcess*> processes;
};

}  // namespace

TEST_F(Binary, HelpPrintsTheUsageAndEndsWithStatusZero)
{
    // Without redirection the usage goes to standard error, where the test can read it, and no log
    // is made.
    QProcess* process = start({"--help", "--no-redirect"});
    ASSERT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process->readAllStandardError()),
              "\nVELK Quorvel Version 1.7.5\n\nusage: quorvel [--help] [--no-redirect]\n\nwhere:\n"
              "  --help          displays this help\n"
              "  --no-redirect   disables redirection of output to "
                  + logPath + "\n\n");
    EXPECT_FALSE(QFile::exists(logPath));  // nothing else ran
}

TEST_F(Binary, TheLogRollsOverFromItsThresholdAndStartsWithTheCommandLine)
{
    const QString document = file("a.xml");
    // The path is escaped because its dots and other signs would act as pattern characters. The ^
    // matches only at the very start of the text, so the line has to come first in what this start
    // wrote.
    const QRegularExpression startLine("^VELK Quorvel executed with command line: "
                                       + QRegularExpression::escape(program()) + " a\\.xml [0-9A-F]{8}\n");
    // The two sizes sit on either side of the limit: a log of exactly 2 MiB (2097152 bytes) is
    // continued, and one byte more makes it roll over.
    for (const qint64 size : {qint64(2097152), qint64(2097153)}) {
        SCOPED_TRACE(size);
        const bool rolls = size >= 2097153;
        QDir().mkpath(QFileInfo(logPath).path());
        const QString previous = QFileInfo(logPath).path() + "/Quorvel.previous.log";
        // The round that must not roll expects size 0, which is what QFile gives for a missing
        // file, so no old copy may be left.
        QFile::remove(previous);
        {
            // The inner block closes the file, so its bytes are on disk before the editor looks at
            // the size.
            QFile seeded(logPath);
            ASSERT_TRUE(seeded.open(QIODevice::WriteOnly | QIODevice::Truncate));
            seeded.write(QByteArray(size, 'x'));
        }
        start({"a.xml"});
        ASSERT_TRUE(logContains("a.xml as XML (1 documents open)"));
        const QByteArray written = log();
        // After a roll-over the log holds new text only. Otherwise the first 2097152 bytes are the
        // seeded x's and are skipped.
        const QString fresh = QString::fromUtf8(rolls ? written : written.mid(size));
        EXPECT_TRUE(startLine.match(fresh).hasMatch()) << fresh.left(200).toStdString();
        EXPECT_EQ(QFile(previous).size(), rolls ? size : 0);
        EXPECT_TRUE(fresh.contains("VELK Quorvel Version 1.7.5 [Release] "));
        // The editor still runs and would take over the next round's document, so it is ended
        // here. The list must be cleared as well, or the fixture's own TearDown would delete the
        // same processes twice.
        TearDown();
        processes.clear();
    }
}

TEST_F(Binary, TwoStartsWithADocumentEachEndAsOneProcessWithTwoWindows)
{
    file("a.xml");
    file("b.xml");
    QProcess* first = start({"a.xml"});
    // The first process has to be up before the second starts; two starts at once could leave it
    // open which of them takes the documents.
    ASSERT_TRUE(logContains("a.xml as XML (1 documents open)"));
    QProcess* second = start({"b.xml"});
    // Handing over ends the second process by itself, with status 0, while the first goes on
    // running.
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // Only the first process can count two documents: the second one never opened any.
    EXPECT_TRUE(logContains("b.xml as XML (2 documents open)"));
    EXPECT_TRUE(log().contains("handed 1 documents to the running instance"));
    EXPECT_EQ(first->state(), QProcess::Running);
    // The mask keeps the read and write bits of group and others, and none may be set: other users
    // must not be able to hand documents to this editor.
    EXPECT_EQ(
        QFileInfo(environment.value("XDG_RUNTIME_DIR") + "/quorvel.socket").permissions()
            & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
        QFileDevice::Permissions());
}
