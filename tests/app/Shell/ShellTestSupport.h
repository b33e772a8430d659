// Fakes for the shell's tests: documents whose windows are plain offscreen windows, a factory
// that reads files (or fails on request), an alert that answers from a script and records
// what it showed, and a fixture that launches the application's preferences over the test's
// own store.
#pragma once

#include "../AppPreferencesTestSupport.h"
#include "app/Shell/QVShellAlert.h"
#include "app/Shell/QVDocumentController.h"
#include "app/Window/QVCoordinates.h"
#include "common/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace QuorvelTest {

// Keeps its state in plain members that a test can set or read directly, and reports settings,
// window state, saving and closing to a list it shares with the factory. The window does not exist
// until makeWindowControllers is called; until then window() is null and the title comes from
// m_title.
class FakeDocument : public QVShellDocument {
public:
    // The events list is borrowed, not owned: it must outlive the document. A null pointer is
    // allowed and turns recording off.
    FakeDocument(platform::URL url, QString text, QString title, QStringList* events)
        : m_url(std::move(url)), m_text(std::move(text)), m_title(std::move(title)), m_events(events)
    {}
    // The QPointer becomes null if the window was already destroyed elsewhere, so this cannot
    // delete it twice.
    ~FakeDocument() override { delete m_window.data(); }

    platform::URL fileURL() const override { return m_url; }
    QString fileType() const override { return type; }
    bool isDocumentEdited() const override { return edited; }
    bool hasGeneratedContent() const override { return generated; }
    void setHasGeneratedContent(bool g) override { generated = g; }
    QString XMLText() const override { return m_text; }
    void setText(const QString& text) { m_text = text; }
    void setXMLText(const QString& text) override { m_text = text; }
    void displayTemporaryMessage(const QString& message) override { messages << message; }
    QStringList messages;

    QWidget* window() const override { return m_window.data(); }
    void makeWindowControllers() override
    {
        // A second call keeps the existing window, and with it any title or frame set since.
        if (m_window)
            return;
        m_window = new QMainWindow;
        m_window->setWindowTitle(m_title);
        m_window->setGeometry(100, 100, 400, 300);
    }
    // Needs makeWindowControllers to have run, since the window is used without a check.
    void showWindows() override
    {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    QString windowTitle() const override { return m_window ? m_window->windowTitle() : m_title; }
    void setWindowTitle(const QString& title) override
    {
        // Both copies are kept in step, so a title set before the window exists is used when it is
        // made.
        m_title = title;
        if (m_window)
            m_window->setWindowTitle(title);
    }
    platform::Rect windowFrame() const override { return QVCoordinates::frameOfWindow(m_window); }
    void setWindowFrame(const platform::Rect& frame, bool) override
    {
        QVCoordinates::setFrameOfWindow(m_window, frame);
    }

    void applyDocumentSettings(const QVPreferences::DocumentState& state) override
    {
        // Of the whole state only the indent size is recorded, enough to tell which settings
        // arrived.
        record(QStringLiteral("settings indent %1").arg(state.indentSize));
    }
    void applyWindowState(const QVPreferences::DocumentState& state, bool) override
    {
        record(QStringLiteral("window state"));
        // A zero frame stands for no stored frame, and the window then keeps the geometry it was
        // made with.
        if (!state.frame.isZero())
            setWindowFrame(state.frame, false);
    }
    void setWebPreviewIsVisible(bool) override {}

    // With saves set to false this acts as a save that did not happen: it returns false and the
    // document stays edited. The attempt is recorded in either case.
    bool saveForClose() override
    {
        record(QStringLiteral("save"));
        if (saves)
            edited = false;
        return saves;
    }
    void close() override
    {
        // Recorded before the window is touched, and also when there is none, so a test sees the
        // request itself.
        record(QStringLiteral("close"));
        if (m_window)
            m_window->close();
    }

    // Events use the file's name where there is a URL, so retitling such a window does not change
    // its lines. An untitled document goes by its title.
    QString name() const { return m_url.isNull() ? m_title : QFileInfo(m_url.path()).fileName(); }

    QString type = QStringLiteral("XML");
    bool edited = false;
    bool generated = false;
    bool saves = true;

private:
    // Writes the action and then the name, as in "save a.xml".
    void record(const QString& what)
    {
        if (m_events)
            m_events->append(what + QLatin1Char(' ') + name());
    }

    platform::URL m_url;
    QString m_text;
    QString m_title;
    QStringList* m_events;
    QPointer<QMainWindow> m_window;
};

class FakeFactory : public QVDocumentFactory {
public:
    std::shared_ptr<QVShellDocument> makeDocumentWithContentsOfURL(const platform::URL& url, const QString& type,
                                                                   platform::Error* error) override
    {
        QFile file(url.path());
        // The scheme is tested first, so a URL of another kind is refused without trying its path
        // on disk.
        if (!url.isFileURL() || !file.open(QIODevice::ReadOnly)) {
            platform::setError(
                error, platform::errorWithDescription(platform::CocoaErrorDomain, 260, QStringLiteral("cannot read")));
            return nullptr;
        }
        // Added after the file has opened, so a failed attempt leaves no line. Tests can count
        // these to see whether a document was read again.
        events.append(QStringLiteral("read ") + QFileInfo(url.path()).fileName());
        auto document = std::make_shared<FakeDocument>(url, QString::fromUtf8(file.readAll()),
                                                       QFileInfo(url.path()).fileName(), &events);
        // The constructor takes no type, so the one asked for replaces the default "XML" here.
        document->type = type;
        return document;
    }
    // The null URL marks the document as untitled. The requested type is ignored, so it stays
    // "XML".
    std::shared_ptr<QVShellDocument> makeUntitledDocument(const QString&, const QString& displayName,
                                                          platform::Error*) override
    {
        return std::make_shared<FakeDocument>(platform::URL(), QString(), displayName, &events);
    }

    // The documents hold a raw pointer to this list, so the factory has to live longer than they
    // do.
    QStringList events;
};

// Answers from `answers` (1 when it runs out) and records each alert as
// "message | informative | default | alternate | other".
class ScriptedAlert {
public:
    int answer(const QString& message, const QString& informativeText, const QString& defaultButton,
               const QString& alternateButton, const QString& otherButton)
    {
        // Recorded before the answer is chosen, so alerts past the end of the script show up too.
        // Empty fields keep their separators: a title, a text and "OK" give "T | X | OK |  | ".
        shown << QStringList{message, informativeText, defaultButton, alternateButton, otherButton}.join(" | ");
        if (answers.empty())
            return 1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<int> answers;
    QStringList shown;
};

// The application's preferences over the test's store, the scripted alert and a controller
// over the fake factory.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        preferences = launchAppPreferences();
        // The handler is global and holds its own share of the scripted alert, so the script stays
        // valid for as long as the handler is set.
        QVShellAlert::setHandler([alert = alert](const QString& m, const QString& i, const QString& d, const QString& a,
                                                 const QString& o) { return alert->answer(m, i, d, a, o); });
        controller = std::make_unique<QVDocumentController>(factory);
    }
    void TearDown() override
    {
        // The controller goes first, while the handler is still in place, so an alert raised
        // during its destruction would still reach the script.
        controller.reset();
        QVShellAlert::setHandler(nullptr);
    }

    // A new file in the test's folder.
    platform::URL file(const QString& name, const QByteArray& contents = "<r/>")
    {
        const QString path = folder.filePath(name);
        QFile f(path);
        // Using a name again replaces the earlier contents.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(contents);
        return platform::URL::fileURLWithPath(path);
    }

    std::shared_ptr<FakeDocument> open(const platform::URL& url)
    {
        platform::Error error;
        // The cast needs a factory that makes FakeDocuments or classes derived from them. A failed
        // open comes back as null.
        return std::static_pointer_cast<FakeDocument>(
            controller->openDocumentWithContentsOfURLDisplayError(url, true, &error));
    }

    // The documents front to back, by name.
    QStringList order() const
    {
        QStringList names;
        for (const auto& document : controller->documentList().documents())
            names << document->windowTitle();
        return names;
    }

    QTemporaryDir folder;
    std::shared_ptr<TestAppPreferences> preferences;
    std::shared_ptr<ScriptedAlert> alert = std::make_shared<ScriptedAlert>();
    std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>();
    // Declared last and so destroyed first, before the factory, alert and preferences above.
    std::unique_ptr<QVDocumentController> controller;
};

}  // namespace QuorvelTest
