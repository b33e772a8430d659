// Entry point of the web preview's tests. The web engine does not render reliably offscreen, so
// these tests run on an X display (scripts/test starts one with xvfb-run); without a display
// every test skips, saying so. Like every test process, this one gets fresh HOME and XDG
// folders.
#include "WebPreviewTestSupport.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

bool s_displayAvailable = false;

}  // namespace

// Chromium inside Qt WebEngine frees some of its objects through a base of another size, which
// AddressSanitizer reports as a type mismatch in the engine's library: not ours to mend.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

// Chromium keeps objects until the process ends, which LeakSanitizer reports at exit: only the
// engine's own libraries are added to the rules of tests/lsan.supp.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libQt6WebEngineWidgets.so\n";
}

namespace QuorvelTest {
bool webPreviewDisplayAvailable()
{
    return s_displayAvailable;
}
}  // namespace QuorvelTest

int main(int argc, char** argv)
{
    QTemporaryDir root;
    QuorvelTest::isolateUserFolders(root.path());
    s_displayAvailable = !qEnvironmentVariableIsEmpty("DISPLAY");
    // scripts/test exports the offscreen platform for the other tests; these need the display.
    qputenv("QT_QPA_PLATFORM", s_displayAvailable ? "xcb" : "offscreen");
    // Xvfb has no GPU; Chromium's sandbox cannot start as root (tests only).
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    // No GL on the virtual display: Qt Quick (under the web view) draws in software, and the
    // GL driver (which would leave allocations behind once unloaded) is never loaded.
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
