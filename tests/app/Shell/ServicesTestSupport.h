// Fake documents that record what the controller's services ask of them: lines gone to,
// messages shown, specification look-ups and template texts.
#pragma once

#include "ShellTestSupport.h"

namespace QuorvelTest {

class ServiceDocument : public FakeDocument {
public:
    using FakeDocument::FakeDocument;

    void takeTemplateText(const QString& text, const QString& displayName) override
    {
        setText(text);
        setWindowTitle(displayName);
        calls << "template " + displayName;
    }
    void gotoLineColumn(qint64 line, qint64 column) override
    {
        calls << QStringLiteral("goto %1:%2 in %3").arg(line).arg(column).arg(windowTitle());
    }
    // Replaces the base version without calling it, so the inherited messages list gets nothing
    // from these documents.
    void displayTemporaryMessage(const QString& message) override
    {
        calls << QStringLiteral("message \"%1\" in %2").arg(message, windowTitle());
    }
    void gotoSpecificationForNodeAtXPath(const QString& path) override
    {
        calls << QStringLiteral("specification %1 in %2").arg(path, windowTitle());
    }

    // Shared by every document of one test, in call order.
    static inline QStringList calls;
};

class ServiceFactory : public FakeFactory {
public:
    // Works as the base factory does but adds no "read" line to events. The documents still get a
    // pointer to that list for their own save and close lines.
    std::shared_ptr<QVShellDocument> makeDocumentWithContentsOfURL(const platform::URL& url, const QString& type,
                                                                   platform::Error* error) override
    {
        QFile file(url.path());
        if (!url.isFileURL() || !file.open(QIODevice::ReadOnly)) {
            platform::setError(
                error, platform::errorWithDescription(platform::CocoaErrorDomain, 260, QStringLiteral("cannot read")));
            return nullptr;
        }
        auto document = std::make_shared<ServiceDocument>(url, QString::fromUtf8(file.readAll()),
                                                          QFileInfo(url.path()).fileName(), &events);
        document->type = type;
        return document;
    }
    std::shared_ptr<QVShellDocument> makeUntitledDocument(const QString&, const QString& displayName,
                                                          platform::Error*) override
    {
        return std::make_shared<ServiceDocument>(platform::URL(), QString(), displayName, &events);
    }
};

class ServicesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The list is static and outlives each test, so what an earlier test left must go.
        ServiceDocument::calls.clear();
        // Takes the place of the controller that the base fixture has just made over plain
        // FakeDocuments.
        controller = std::make_unique<QVDocumentController>(services);
    }

    std::shared_ptr<ServiceDocument> untitled()
    {
        // The cast holds because services makes nothing but ServiceDocuments.
        return std::static_pointer_cast<ServiceDocument>(controller->newDocument());
    }

    std::shared_ptr<ServiceFactory> services = std::make_shared<ServiceFactory>();
};

}  // namespace QuorvelTest
