// A transformer of each kind of the preferences' transformer list, configured through the sheet
// as a user would (type pop-up, name, path pickers, arguments), then used by the Transform menu:
// the current stylesheet applied to a chosen file gives a results document made by that engine,
// and choosing the recent item runs it again.
#include "ShellTestSupport.h"

#include "QVServices/QVSPreferences.h"
#include "QVXML/Parser/QVParser.h"
#include "QVXML/Transform/QVXSLTransformer.h"
#include "QVXML/Transform/QVXSLTransformerLibXSLT.h"
#include "QVXML/Transform/QVXSLTransformerSaxonC.h"
#include "app/Shell/QVTransformMenuController.h"
#include "app/Shell/QVXSLTCommands.h"
#include "app/Windows/QVPreferencesWindowController.h"
#include "app/Windows/QVTransformersSheet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace QuorvelTest;

namespace {

// Names the engine that ran it: the processor's vendor, and a parameter only the external
// command's arguments set.
const QByteArray Stylesheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:param name=\"engine\" select=\"'default'\"/>"
    "<xsl:template match=\"/\"><out n=\"{r/@n}\" vendor=\"{system-property('xsl:vendor')}\" engine=\"{$engine}\"/>"
    "</xsl:template></xsl:stylesheet>";

// Built beside the test executable (tests/saxonc): our Saxon-C wrapper over libxslt, and a
// library that stands in for the user's Saxon-C.
QString besideTests(const char* name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(name);
}

struct Kind {
    // The sheet's type title; files the kind needs.
    const char* type = nullptr;
    QStringList tools;
    // Chosen with the pickers.
    QString javaPath;
    QString jarPath;
    QString dylibPath;
    // Typed.
    QString commandPath;
    QString arguments;
    // What the results say of the engine that made them.
    const char* vendor = nullptr;
    const char* engine = nullptr;
};

const QString SaxonJar = QStringLiteral("/usr/share/java/Saxon-HE.jar");

std::vector<Kind> kinds()
{
    const QString saxonC = besideTests("libSaxonStandIn.so");
    return {
        {.type = "LibXSLT (Built-in)", .vendor = "libxslt", .engine = "default"},
        {.type = "Saxon/Java (External)",
         .tools = {"/usr/bin/java", SaxonJar},
         .javaPath = "/usr/bin/java",
         .jarPath = SaxonJar,
         .vendor = "Saxonica",
         .engine = "default"},
        {.type = "Saxon/C (External)",
         .tools = {besideTests("libQVSaxonC.so"), saxonC},
         .dylibPath = saxonC,
         .vendor = "libxslt",
         .engine = "default"},
        {.type = "Other (External)",
         .tools = {"/usr/bin/xsltproc"},
         .commandPath = "/usr/bin/xsltproc",
         .arguments = "--nonet --stringparam engine xsltproc -o \"$QVResultsPath\" \"$QVXSLPath\" \"$QVXMLPath\"",
         .vendor = "libxslt",
         .engine = "xsltproc"},
    };
}

class TransformerKinds : public ShellTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (const QString& tool : kind().tools)
            if (!QFile::exists(tool))
                GTEST_SKIP() << tool.toStdString() << " is missing: scripts/install-deps test installs the "
                             << kind().type << " transformer's tools";
        QVParser::initialize();
        QVXSLTransformer::initialize();
        QVXSLTransformerSaxonC::setDefaultQVSaxonDylibPath(besideTests("libQVSaxonC.so"));
        preferencesWindow = std::make_unique<QVPreferencesWindowController>();
        commands = std::make_unique<QVXSLTCommands>(controller.get());
        commands->installApplicationTransformMenu(&menu);
        controller->setOpenPanelRunner([this](const QString&, bool) { return chosen; });
    }
    void TearDown() override
    {
        QVTransformersSheet::setFileChooser(nullptr);
        commands.reset();
        if (preferencesWindow)
            preferencesWindow->window()->close();
        preferencesWindow.reset();
        QVXSLTransformer::setTransformersWithConfig({});
        QVXSLTransformer::setDefaultTransformer(std::make_shared<QVXSLTransformerLibXSLT>());
        ShellTest::TearDown();
    }
    const Kind& kind() const
    {
        static const std::vector<Kind> all = kinds();
        return all[size_t(GetParam())];
    }

    // What a user does in the sheet: a new transformer of the kind, its name typed, its files
    // chosen with the pickers, its command typed; Done applies the list.
    void configureThroughTheSheet(const QString& name)
    {
        QVTransformersSheet& sheet = *preferencesWindow->transformersSheet();
        preferencesWindow->showTransformersSheet();
        sheet.selectIndex(-1);
        sheet.addTransformer();
        sheet.typePopUp()->setCurrentText(QString::fromLatin1(kind().type));
        sheet.transformerTypeSelected();
        sheet.displayNameField()->clear();
        QTest::keyClicks(sheet.displayNameField(), name);
        QString answer;
        QVTransformersSheet::setFileChooser([&answer](QWidget*, const QString&) { return answer; });
        const std::pair<QString, void (QVTransformersSheet::*)()> pickers[] = {
            {kind().javaPath, &QVTransformersSheet::selectJavaPath},
            {kind().jarPath, &QVTransformersSheet::selectSaxonJarPath},
            {kind().dylibPath, &QVTransformersSheet::selectSaxonDylibPath},
        };
        for (const auto& [path, picker] : pickers)
            if (!path.isEmpty()) {
                answer = path;
                (sheet.*picker)();
            }
        if (!kind().commandPath.isEmpty()) {
            sheet.commandPathField()->clear();
            QTest::keyClicks(sheet.commandPathField(), kind().commandPath);
            sheet.argumentsField()->clear();
            QTest::keyClicks(sheet.argumentsField(), kind().arguments);
        }
        sheet.accept();
        QCoreApplication::processEvents();
    }

    QAction* item(const QString& action)
    {
        for (QAction* a : menu.actions())
            if (a->objectName() == action)
                return a;
        return nullptr;
    }
    QStringList results() const
    {
        QStringList found;
        for (const auto& document : controller->documentList().documents())
            if (document->hasGeneratedContent())
                found << document->windowTitle() + " = " + document->XMLText().simplified();
        return found;
    }

    QMenu menu;
    std::unique_ptr<QVPreferencesWindowController> preferencesWindow;
    std::unique_ptr<QVXSLTCommands> commands;
    std::optional<QList<platform::URL>> chosen;
};

}  // namespace

TEST_P(TransformerKinds, ConfiguredInTheSheetAndUsedByTheTransformMenu)
{
    const QString name = QStringLiteral("Mine, ") + QString::fromLatin1(kind().type);
    configureThroughTheSheet(name);
    ASSERT_TRUE(QVXSLTransformer::defaultTransformer());
    EXPECT_EQ(QVXSLTransformer::defaultTransformer()->displayName(), name);
    EXPECT_EQ(QVXSLTransformer::defaultTransformer()->transformerTypeDisplayName(), kind().type);
    EXPECT_EQ(QVSPreferences::sharedPreferences()->defaultTransformer(), name);

    const auto stylesheet = open(file("style.xsl", Stylesheet));
    QApplication::setActiveWindow(stylesheet->window());
    chosen = QList<platform::URL>{file("a.xml", "<r n='1'/>")};
    QAction* command = item(QVTransformMenuController::TransformAnXMLFileUsingCurrentDocument);
    ASSERT_TRUE(command);
    command->trigger();
    EXPECT_TRUE(alert->shown.isEmpty()) << alert->shown.join('\n').toStdString();
    ASSERT_EQ(results().size(), 1);
    EXPECT_TRUE(results()[0].startsWith("[a.xml transformed using style.xsl] = ")) << results()[0].toStdString();
    EXPECT_TRUE(results()[0].contains(QStringLiteral("n=\"1\""))) << results()[0].toStdString();
    EXPECT_TRUE(results()[0].contains(QStringLiteral("vendor=\"%1").arg(kind().vendor))) << results()[0].toStdString();
    EXPECT_TRUE(results()[0].contains(QStringLiteral("engine=\"%1\"").arg(kind().engine)))
        << results()[0].toStdString();

    // The recent item runs it again without asking, into the same results window.
    const auto recent = commands->applicationTransformMenuController()->recentTransformationMenuItems();
    ASSERT_EQ(recent.size(), 1);
    file("a.xml", "<r n='2'/>");
    chosen.reset();
    recent[0]->trigger();
    EXPECT_TRUE(alert->shown.isEmpty()) << alert->shown.join('\n').toStdString();
    ASSERT_EQ(results().size(), 1);
    EXPECT_TRUE(results()[0].contains(QStringLiteral("n=\"2\""))) << results()[0].toStdString();
}

namespace {
std::string kindName(const ::testing::TestParamInfo<int>& info)
{
    const char* names[] = {"LibXSLT", "SaxonJava", "SaxonC", "External"};
    return names[info.param];
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(EachKindOfTheSheet, TransformerKinds, ::testing::Range(0, 4), kindName);
