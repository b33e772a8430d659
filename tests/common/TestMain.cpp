// Test entry point: every test process gets a fresh HOME and XDG folders, so preferences,
// logs and caches written by one test never reach another or the developer's own files.
#include "TestEnvironment.h"

#include "platform/Font.h"
#include "platform/SynchronousHTTPGet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Qt's offscreen platform with one known screen, so placement tests can assert exact frames:
// 1400 x 900 points at (0, 0), frames without window-manager borders.
void configureOffscreenScreen(const QString& root)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString path = root + QStringLiteral("/offscreen-screens.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
                   "screens": [{"name": "QuorvelTestScreen", "x": 0, "y": 0, "width": 1400, "height": 900,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    root.setAutoRemove(true);
    QuorvelTest::isolateUserFolders(root.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    configureOffscreenScreen(root.path());

    // As the editor's entry point does: the libraries' fonts and web access.
    platform::Font::installSystemFonts();
    platform::installNetworkHTTPGet();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
