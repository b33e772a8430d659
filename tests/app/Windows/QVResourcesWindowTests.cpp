// The resources window: its table over a cache of the test's own, and save runs into a
// temporary folder in both folder modes, with the alerts answered by a scripted presenter.
#include "../AppPreferencesTestSupport.h"

#include "QVServices/QVSURLCache.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVBeep.h"
#include "app/Windows/QVResourceSavePath.h"
#include "app/Windows/QVResourcesTableModel.h"
#include "app/Windows/QVResourcesTableView.h"
#include "app/Windows/QVResourcesWindowController.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Row = QVSURLCacheResource;

// Gives each test its own cache, controller and temporary folder, and logs the alerts shown. A
// test fills the cache with cached(), runs save() and compares files() and `alerts`; it can assign
// `answer` first to press another button.
class ResourcesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = QuorvelTest::launchAppPreferences();
        controller = std::make_unique<QVResourcesWindowController>(cache.get());
        // The presenter is static and its lambda holds `this`, so it must not outlive the fixture;
        // TearDown() clears it.
        QVAlert::setPresenter([this](QVAlert& alert) {
            // The progress sheet stays up until the run ends it.
            if (alert.messageText().startsWith(QLatin1String("Saving file")))
                return -1000;
            // Logged before `answer` is asked, in the order message, informative text, default
            // button, alternate button. A missing button gives an empty string, and a button
            // behind OtherReturn is not logged.
            alerts << QStringList{alert.messageText(), alert.informativeText(),
                                  alert.defaultButton() ? alert.defaultButton()->text() : QString(),
                                  alert.alternateButton() ? alert.alternateButton()->text() : QString()};
            return answer(alert);
        });
        ASSERT_TRUE(folder.isValid());
        // The saves go one level below the temporary folder, so a file written beside F still
        // turns up in files(), and the expected names start with "F/".
        root = folder.path() + QStringLiteral("/F");
        ASSERT_TRUE(QDir().mkpath(root));
    }
    void TearDown() override { QVAlert::setPresenter(nullptr); }

    // Adds `url` with a text naming it to the cache and answers its row.
    Row cached(const QString& url)
    {
        cache->setCachedObjectForURL(QStringLiteral("<!-- %1 -->").arg(url), platform::URL::URLWithString(url));
        return Row{url, QStringLiteral("Retrieved")};
    }

    // `mode` 1 writes the files side by side, 2 keeps folders taken from the URLs. Returns once
    // the run has ended, so callers can look at the disk at once.
    void save(const QList<Row>& rows, int mode)
    {
        QVResourcesTableView& table = *controller->table();
        QSignalSpy ended(&table, &QVResourcesTableView::saveRunEnded);
        table.saveRowsToPathFolderMode(rows, platform::URL::fileURLWithPathIsDirectory(root, true), mode);
        // A run may end inside the call above. Its signal has then been emitted already, and
        // wait(), which needs a new one, would time out and fail.
        if (table.isSaving()) {
            ASSERT_TRUE(ended.wait(5000));
        }
        EXPECT_FALSE(table.isSaving());
    }

    // Every file under the temporary folder, relative to it, with its text.
    QMap<QString, QString> files() const
    {
        // QMap keeps its keys sorted, so lists compared with files().keys() must be in sorted
        // order too, such as "F/b/y.dtd" before "F/x.dtd".
        QMap<QString, QString> found;
        std::function<void(const QString&)> walk = [&](const QString& dir) {
            for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
                // isDir() follows links, so the second check keeps the walk out of a linked
                // folder. Such a link then reaches the open below, which fails for a folder, and
                // stays out of the result.
                if (info.isDir() && !info.isSymLink())
                    walk(info.filePath());
                else if (QFile file(info.filePath()); file.open(QIODevice::ReadOnly))
                    found[QDir(folder.path()).relativeFilePath(info.filePath())] = QString::fromUtf8(file.readAll());
            }
        };
        walk(folder.path());
        return found;
    }

    std::shared_ptr<QuorvelTest::TestAppPreferences> preferences;
    std::shared_ptr<QVSURLCache> cache = std::make_shared<QVSURLCache>();
    std::unique_ptr<QVResourcesWindowController> controller;
    QTemporaryDir folder;
    QString root;
    QList<QStringList> alerts;
    std::function<int(QVAlert&)> answer = [](QVAlert&) { return int(QVAlert::DefaultReturn); };
};

TEST_F(ResourcesWindowTest, FlatModeWritesEveryFileIntoTheFolder)
{
    save({cached("http://h/a/b/x.dtd"), cached("https://other/y.ent")}, 1);
    const QMap<QString, QString> expected{{"F/x.dtd", "<!-- http://h/a/b/x.dtd -->"},
                                          {"F/y.ent", "<!-- https://other/y.ent -->"}};
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ResourcesWindowTest, FolderModeLeavesOutWhatAllRowsShare)
{
    // Leading parts common to the rows are dropped, in the order scheme, host, folders. The first
    // case shares http, h and a, leaving b and c. In the third the hosts differ, so the names
    // start at the host and keep folder a, though both rows have it. In the fourth the schemes
    // differ and nothing is dropped.
    const struct {
        QStringList urls;
        QStringList written;
    } cases[] = {
        {{"http://h/a/b/x.dtd", "http://h/a/c/y.dtd"}, {"F/b/x.dtd", "F/c/y.dtd"}},
        {{"http://h/a/x.dtd", "http://h/a/b/y.dtd"}, {"F/b/y.dtd", "F/x.dtd"}},
        {{"http://h1/a/x.dtd", "http://h2/a/y.dtd"}, {"F/h1/a/x.dtd", "F/h2/a/y.dtd"}},
        {{"http://h/a/x.dtd", "https://h/a/x.dtd"}, {"F/http/h/a/x.dtd", "F/https/h/a/x.dtd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.urls.join(' ').toStdString());
        // Removes F itself as well, so each save starts without its target folder and files of one
        // case can't show up in the next.
        QDir(root).removeRecursively();
        QList<Row> rows;
        for (const QString& url : c.urls)
            rows << cached(url);
        save(rows, 2);
        EXPECT_EQ(files().keys(), c.written);
    }
}

TEST_F(ResourcesWindowTest, HostileNamesAreRefusedAndTheRunGoesOn)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/link")));
    // Decoded, these names are "../../evil.dtd", a NUL before ".dtd", and "..". The ordinary name
    // comes last, so its file shows that the run went on after three refusals.
    const QList<Row> rows{cached("http://h/a/..%2F..%2Fevil.dtd"), cached("http://h/a/%00.dtd"),
                          cached("http://h/a/%2E%2E"), cached("http://h/a/ok.dtd")};
    save(rows, 1);
    // Folder mode: "." and ".." spelled with escapes, a slash inside a folder name, and a
    // link inside the chosen folder that points out of it.
    save({cached("http://h/%2E%2E/x.dtd"), cached("http://h/b%2Fc/y.dtd"), cached("http://h/link/z.dtd"),
          cached("http://h/good/w.dtd")},
         2);
    const QStringList written = files().keys();
    EXPECT_EQ(written, (QStringList{"F/good/w.dtd", "F/ok.dtd"}));
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    ASSERT_EQ(alerts.size(), 6);
    for (const QStringList& alert : alerts) {
        EXPECT_TRUE(alert[0].startsWith(QLatin1String("Error Saving"))) << alert[0].toStdString();
        EXPECT_EQ(alert[2], QStringLiteral("Skip"));
        EXPECT_EQ(alert[3], QStringLiteral("Cancel"));
    }
}

TEST_F(ResourcesWindowTest, ErrorRowOffersSkipAndCancelEndsTheRun)
{
    const QList<Row> rows{cached("http://h/a.dtd"), Row{"http://h/gone.dtd", "Error"}, cached("http://h/c.dtd")};
    save(rows, 1);
    EXPECT_EQ(files().keys(), (QStringList{"F/a.dtd", "F/c.dtd"}));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], (QStringList{"Error Saving \"gone.dtd\"", "", "Skip", "Cancel"}));

    // Without this, a.dtd from the first run would raise a replace alert, and Cancel there would
    // end the run before the error row is reached.
    QDir(root).removeRecursively();
    alerts.clear();
    answer = [](QVAlert&) { return int(QVAlert::AlternateReturn); };
    save(rows, 1);
    EXPECT_EQ(files().keys(), QStringList{"F/a.dtd"});
}

TEST_F(ResourcesWindowTest, RowsWithoutURLOrStillRetrievingAreSkipped)
{
    save({Row{"not a URL", "Retrieved"}, Row{"http://h/slow.dtd", "Retrieving"}, cached("http://h/b.dtd")}, 2);
    EXPECT_EQ(files().keys(), QStringList{"F/b.dtd"});
    // Two rows are left out but one alert is logged: the row without a URL is passed over
    // silently.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0][1], QStringLiteral("\"slow.dtd\" is still being retrieved."));
    EXPECT_EQ(alerts[0][2], QStringLiteral("Skip"));
}

TEST_F(ResourcesWindowTest, ReplaceAsksForOneFileReplaceAllForTheRest)
{
    const QList<Row> rows{cached("http://h/a.dtd"), cached("http://h/b.dtd"), cached("http://h/c.dtd")};
    for (const char* name : {"a.dtd", "b.dtd", "c.dtd"}) {
        QFile file(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    answer = [](QVAlert&) { return int(QVAlert::DefaultReturn); };  // Replace
    save(rows, 1);
    EXPECT_EQ(alerts.size(), 3);

    alerts.clear();
    answer = [](QVAlert&) { return int(QVAlert::OtherReturn); };  // Replace All
    save(rows, 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0][0], QStringLiteral("\"a.dtd\" already exists. Do you want to replace it?"));
    EXPECT_EQ(files().value("F/c.dtd"), QStringLiteral("<!-- http://h/c.dtd -->"));

    alerts.clear();
    // With c.dtd gone, writing it would need no question. If it is still missing after the run,
    // Cancel on a.dtd ended the whole run and did not just skip one file.
    QFile::remove(root + QStringLiteral("/c.dtd"));
    answer = [](QVAlert&) { return int(QVAlert::AlternateReturn); };  // Cancel
    save(rows, 1);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/c.dtd")));
}

TEST_F(ResourcesWindowTest, SaveAsWritesTheChosenFileInItsDeclaredEncoding)
{
    const platform::URL url = platform::URL::URLWithString(QStringLiteral("http://h/latin.dtd"));
    cache->setCachedObjectForURL(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- \u00e9 -->"), url);
    QVResourcesTableView& table = *controller->table();
    QSignalSpy ended(&table, &QVResourcesTableView::saveRunEnded);
    // A file URL instead of a folder URL: the text goes to that very path, as renamed.dtd and not
    // latin.dtd. save() can't be used here, as it passes the folder `root`.
    table.saveRowsToPathFolderMode({Row{url.absoluteString(), "Retrieved"}},
                                   platform::URL::fileURLWithPath(root + QStringLiteral("/renamed.dtd")), 1);
    ASSERT_TRUE(ended.wait(5000));
    QFile file(root + QStringLiteral("/renamed.dtd"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The accented letter is the single byte E9 in ISO-8859-1 and the pair C3 A9 in UTF-8, so this
    // ending fails if the declared encoding is ignored.
    EXPECT_TRUE(file.readAll().endsWith("<!-- \xe9 -->"));
}

TEST_F(ResourcesWindowTest, TableSortsByURLAndKeysActOnTheSelection)
{
    // Added in reverse, so the expected order can't come from insertion. Sorting puts z.dtd in row
    // 1, which is selected below.
    cached("http://h/z.dtd");
    cached("http://h/a.dtd");
    QVResourcesTableView& table = *controller->table();
    ASSERT_EQ(table.model()->rowCount(), 2);
    EXPECT_EQ(table.model()->index(0, 0).data().toString(), QStringLiteral("http://h/a.dtd"));

    QStringList opened;
    table.setURLOpener([&](const platform::URL& url, platform::Error*) {
        opened << url.absoluteString();
        return true;
    });
    table.selectRow(1);
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{"http://h/z.dtd"});
    QTest::keyClick(&table, Qt::Key_Delete);
    ASSERT_EQ(table.model()->rowCount(), 1);
    EXPECT_EQ(table.model()->index(0, 0).data().toString(), QStringLiteral("http://h/a.dtd"));

    table.clearSelection();
    int beeps = 0;
    QVBeep::setRinger([&] { ++beeps; });
    table.saveSelectedURLs();
    // The ringer is static and refers to the local `beeps`, so it has to go before the test
    // returns.
    QVBeep::setRinger(nullptr);
    EXPECT_EQ(beeps, 1);
}

TEST_F(ResourcesWindowTest, PictureAtDefaultSizeShowsItsControls)
{
    cached("http://h/a.dtd");
    QWidget* window = controller->window();
    window->show();
    QCoreApplication::processEvents();
    const QImage picture = window->grab().toImage();
    // grab() yields device pixels, so this size holds at a device pixel ratio of 1.
    EXPECT_EQ(picture.size(), QSize(600, 400));
    for (const char* name : {"resourcesTable", "openButton", "reloadButton", "removeButton", "saveButton"}) {
        auto* widget = window->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(widget->isVisible()) << name;
        EXPECT_TRUE(QRect(QPoint(), window->size()).contains(widget->geometry())) << name;
    }
    window->close();
}

}  // namespace
