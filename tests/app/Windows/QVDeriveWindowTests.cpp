// The derive window over real stylesheets: every schema file the converter writes reaches the
// document seam once, titled by its name, and the set opened validates the sources.
#include "../AppPreferencesTestSupport.h"
#include "QVXML/Grammar/GrammarTestSupport.h"
#include "QVXML/Grammar/RoundTrip/DerivedSchemaRoundTrip.h"

#include "QVXML/Parser/QVParser.h"
#include "QVXML/QVXMLConstants.h"
#include "app/Window/QVAlert.h"
#include "app/Windows/QVDeriveWindowController.h"

#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test drives a real derive window and watches it from two static hooks: one records alerts
// in place of showing them, the other records the schema texts that would have opened as
// documents. Source paths go in through addFiles, a derive run follows, and the test then reads
// `alerts`, `opened`, the window's visibility and its source list. A run that succeeds closes the
// window, while one that fails leaves it open with its list. The hooks outlive a fixture, so they
// are set and cleared around every test.
const QString DocBookXSL = QStringLiteral("/usr/share/xml/docbook/stylesheet/docbook-xsl/");

class DeriveWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = QuorvelTest::launchAppPreferences();
        QVXMLConstants::initializeConstants();
        GrammarTest::setUpXMLLibrary();
        // Answering with the default button at once keeps a test from waiting on a dialog. Text is
        // kept as "message: informative text", the form the tests compare with.
        QVAlert::setPresenter([this](QVAlert& alert) {
            alerts << alert.messageText() + QStringLiteral(": ") + alert.informativeText();
            return int(QVAlert::DefaultReturn);
        });
        QVDeriveWindowController::setUntitledDocumentOpener(
            [this](const QString& text, const QString& title, platform::Error*) {
                opened.append({title, text});
                return true;
            });
        controller.showDeriveView();
        controller.showWindow();
    }
    void TearDown() override
    {
        // Both hooks hold a lambda that captured `this`, so they must be gone before the fixture
        // is destroyed.
        QVAlert::setPresenter(nullptr);
        QVDeriveWindowController::setUntitledDocumentOpener(nullptr);
        controller.window()->close();
    }

    void addFiles(const QStringList& paths)
    {
        std::vector<platform::URL> urls;
        for (const QString& path : paths)
            urls.push_back(platform::URL::fileURLWithPath(path));
        controller.appendSourceURLs(urls);
    }

    std::shared_ptr<QuorvelTest::TestAppPreferences> preferences;
    QVDeriveWindowController controller;
    QStringList alerts;
    QList<std::pair<QString, QString>> opened;  // title, text
};

TEST_F(DeriveWindowTest, OpensOneDocumentPerSchemaFileAndTheSetValidatesItsSources)
{
    const QStringList paths{DocBookXSL + "common/addns.xsl", DocBookXSL + "html/ebnf.xsl", DocBookXSL + "html/pi.xsl"};
    // The skip comes before a source is added and leaves only the test body; TearDown still runs.
    for (const QString& path : paths)
        if (!QFile::exists(path))
            GTEST_SKIP() << "DocBook XSL is not installed";
    addFiles(paths);
    QTest::keyClick(controller.window(), Qt::Key_Return);  // Return derives

    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    QString failure;
    // The same sources are derived a second time without the window, which gives the file names
    // and the count that the opened documents must match.
    const QMap<QString, QString> derived = DerivedRoundTrip::schemasDerivedFromFiles(paths, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // A single schema would be titled without its extension, so the title handling below needs at
    // least two.
    ASSERT_GT(derived.size(), 1);
    ASSERT_EQ(opened.size(), derived.size());

    // Back from titles to file names; the main file goes under the name the round trip wants.
    QMap<QString, QString> schemas;
    for (const auto& [title, text] : opened) {
        ASSERT_TRUE(title.startsWith(QLatin1String("[Derived Schema - ")) && title.endsWith(u']'));
        // The prefix is 18 characters and the closing bracket one more. "[Derived Schema - my
        // ns.xsd]" has 28 characters, so 9 are taken from position 18: "my ns.xsd".
        QString name = title.mid(18, title.size() - 19);
        if (name == QLatin1String("Untitled.xsd"))
            name = DerivedRoundTrip::MainSchemaName;
        EXPECT_TRUE(derived.contains(name)) << name.toStdString();
        EXPECT_TRUE(text.startsWith(QLatin1String("<?xml")) || text.startsWith(QLatin1String("<!--")))
            << text.left(80).toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("\n    <"))) << "indented by four spaces";
        schemas[name] = text;
    }
    // An empty string means that the round trip found no failure.
    EXPECT_EQ(DerivedRoundTrip::roundTripFailure(schemas, DerivedRoundTrip::instancesOfFiles(paths)), QString());
    EXPECT_FALSE(controller.window()->isVisible());

    controller.showWindow();  // shown again after it closed: an empty list
    EXPECT_TRUE(controller.sourceURLs().empty());
}

TEST_F(DeriveWindowTest, OneSchemaIsUntitledAndFailuresKeepTheWindowOpen)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("a.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<a><b>1</b><b>2</b></a>");
    file.close();
    addFiles({file.fileName()});
    controller.derive();
    ASSERT_EQ(opened.size(), 1) << alerts.join(QLatin1Char(10)).toStdString();
    EXPECT_EQ(opened[0].first, QStringLiteral("[Derived Schema - Untitled]"));
    EXPECT_TRUE(alerts.isEmpty());

    // No source, or one that cannot be read: the alert, no document, the window and list stay.
    opened.clear();
    // The derive that succeeded closed the window, so showing it again empties the list and the
    // next derive runs with no source at all.
    controller.showWindow();
    controller.derive();
    addFiles({folder.filePath("missing.xml")});
    controller.derive();
    EXPECT_TRUE(opened.isEmpty()) << opened.value(0).second.toStdString();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0], "Could Not Create New Document: Quorvel was unable to derive a schema for the selected "
                         "documents.");
    EXPECT_TRUE(alerts[1].contains("missing.xml")) << alerts[1].toStdString();
    EXPECT_TRUE(controller.window()->isVisible());
    // The unreadable source is still listed after the failure.
    EXPECT_EQ(controller.sourceURLs().size(), 1u);

    // A seam that cannot open a document: reported, and the window stays.
    alerts.clear();
    // This opener replaces the recording one for the rest of the test. Its error description has
    // to appear in the alert, after a blank line.
    QVDeriveWindowController::setUntitledDocumentOpener([](const QString&, const QString&, platform::Error* error) {
        *error = platform::Error(platform::CocoaErrorDomain, 256, {{platform::LocalizedDescriptionKey, "no room"}});
        return false;
    });
    controller.showWindow();
    // Hiding and showing again is meant to clear missing.xml from the list, so that derive gets as
    // far as the opener.
    controller.window()->hide();
    controller.showWindow();
    addFiles({file.fileName()});
    controller.derive();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains("unable to create a new document with the derived schema.\n\nno room"))
        << alerts[0].toStdString();
    EXPECT_TRUE(controller.window()->isVisible());
}

TEST_F(DeriveWindowTest, TitlesReplacePercentEscapes)
{
    // With a count of 1 the extension is dropped; with 2 it stays, and %20 becomes a space.
    EXPECT_EQ(QVDeriveWindowController::titleForSchemaFilename("Untitled.xsd", 1), "[Derived Schema - Untitled]");
    EXPECT_EQ(QVDeriveWindowController::titleForSchemaFilename("my%20ns.xsd", 2), "[Derived Schema - my ns.xsd]");
}

TEST_F(DeriveWindowTest, PictureAtDefaultSizeShowsItsControls)
{
    QCoreApplication::processEvents();
    QWidget* window = controller.window();
    const QImage picture = window->grab().toImage();
    // A grabbed pixmap is measured in device pixels, so these numbers hold at a pixel ratio of 1.
    EXPECT_EQ(picture.size(), QSize(480, 320));
    for (const char* name : {"deriveView", "sourceDocumentList", "addSourceDocumentButton",
                             "removeSourceDocumentButton", "deriveButton"}) {
        auto* widget = window->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(widget->isVisible()) << name;
    }
}

}  // namespace
