// The web preview's fixture: a document read from a file in a temporary folder, its window and
// its preview shown on the test's X display, and helpers that wait for the engine.
#pragma once

#include "QVXML/QVXMLConstants.h"
#include "app/Document/QVDocument.h"
#include "app/Shell/QVDocumentWindowJoin.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVWebPreviewPage.h"
#include "app/Window/QVWebPreviewWindowController.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <memory>

namespace QuorvelTest {

// Answers what main() read from DISPLAY before it started the tests.
bool webPreviewDisplayAvailable();

// Takes the URLs QDesktopServices would hand to the desktop.
class DesktopURLRecorder : public QObject {
    Q_OBJECT

public:
    // Handlers are set per scheme for the whole process, and the slot is found by its name "open".
    // Keep one recorder at a time: a second would take over the schemes, and destroying either
    // would clear them for both.
    DesktopURLRecorder()
    {
        for (const char* scheme : {"http", "https", "ftp", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopURLRecorder() override
    {
        for (const char* scheme : {"http", "https", "ftp", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class WebPreviewTest : public ::testing::Test {
protected:
    // The limit for each single wait, not for a whole test.
    static constexpr std::chrono::milliseconds EngineTimeout{60000};

    // GoogleTest runs TearDown() even after a skip or a failed assertion here, so the cleanup has
    // to work without a document.
    void SetUp() override
    {
        if (!webPreviewDisplayAvailable())
            GTEST_SKIP() << "No X display: the web preview's tests need one (scripts/test runs them under "
                            "xvfb-run -a).";
        ASSERT_TRUE(folder.isValid());
        QVXMLConstants::initializeConstants();
        QVDocument::setAsynchronousMarkup(false);
        // open() depends on both installs: it casts the document's controllers to these two types.
        QVDocumentWindowJoin::install();
        QVWebPreviewWindowController::install();
    }
    void TearDown() override
    {
        // The document goes first, while the factories and the markup setting it was opened with
        // are still in place.
        closeDocument();
        QVDocument::setWebPreviewControllerFactory(nullptr);
        QVDocument::setWindowControllerFactory(nullptr);
        QVDocument::setAsynchronousMarkup(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Can be called with no document open, and again by TearDown() after a test has called it.
    void closeDocument()
    {
        if (document) {
            document->setWebPreviewIsVisible(false);
            // Walks a copy of the list, because the loop removes controllers from the document.
            for (const auto& controller : std::vector(document->windowControllers())) {
                controller->close();
                document->removeWindowController(controller.get());
            }
            document.reset();
        }
        // Objects given to deleteLater() go away only when this event is delivered; the null
        // receiver means those of every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An existing file of that name is overwritten. The file is closed on return, so the bytes are
    // written out before the path is used.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // Opens `html` as the document `name`, shows its window and its preview (whose first load
    // has started, not ended).
    QVWebPreviewWindowController* open(const QByteArray& html, const QString& name = QStringLiteral("page.html"))
    {
        url = platform::URL::fileURLWithPath(write(name, html));
        document = std::make_unique<QVDocument>();
        platform::Error error;
        EXPECT_TRUE(document->initWithContentsOfURLOfTypeError(url, QVDocument::XMLType, &error))
            << error.description().toStdString();
        // Has to come before windowController(), which looks up the document's primary controller.
        document->makeWindowControllers();
        windowController()->showWindow();
        document->setWebPreviewIsVisible(true);
        // The spy can be attached only now that the controller exists, so it records the loads
        // that end from here on. If the cast fails, null is returned and no new spy is made, and
        // waitForLoad() must not be called.
        auto* preview = dynamic_cast<QVWebPreviewWindowController*>(document->webPreviewWindowController().get());
        EXPECT_TRUE(preview);
        if (preview)
            loads = std::make_unique<QSignalSpy>(preview, &QVWebPreviewWindowController::loadEnded);
        return preview;
    }

    QVDocumentWindowController* windowController() const
    {
        auto join = std::dynamic_pointer_cast<QVDocumentWindowJoin>(document->primaryWindowController());
        return join ? join->controller() : nullptr;
    }

    // Waits for the next load to end; answers whether it succeeded.
    bool waitForLoad()
    {
        // A load that has already ended is taken without waiting. Each call uses up the oldest
        // recorded one, so two loads need two calls. False means either a failed load or a
        // timeout.
        if (loads->isEmpty() && !processEventsUntil([&] { return !loads->isEmpty(); }, EngineTimeout))
            return false;
        return loads->takeFirst().at(0).toBool();
    }

    static QVariant runJavaScript(QWebEnginePage* page, const QString& script)
    {
        QVariant result;
        // A flag of its own is needed because a script without a value gives an invalid QVariant,
        // which looks the same as no answer yet.
        bool done = false;
        page->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(processEventsUntil([&] { return done; }, EngineTimeout)) << script.toStdString();
        return result;
    }

    // Members are destroyed in reverse order: the spy, then the document, and the folder with its
    // files last.
    QTemporaryDir folder;
    platform::URL url;
    std::unique_ptr<QVDocument> document;
    std::unique_ptr<QSignalSpy> loads;
};

}  // namespace QuorvelTest
