// The join of the document and its window: the document's window controller
// (QVDocumentWindowControllerInterface) made over the editor's document window
// (QVDocumentWindowController). `install` makes it the window every document makes; the
// launch installs it once.
//
// Main thread only.
#pragma once

#include "app/Document/QVDocumentWindowControllerInterface.h"
#include "app/Window/QVDocumentWindowController.h"

#include <QPointer>

class QVDocument;

class QVDocumentWindowJoin : public QVDocumentWindowControllerInterface {
public:
    QVDocumentWindowJoin(QVDocument& document, bool asynchronousMarkup);
    ~QVDocumentWindowJoin() override;

    // Every document made from now on gets its window through a join.
    static void install();

    // Null once the window closed and the controller went.
    QVDocumentWindowController* controller() const { return m_controller.data(); }

    QWidget* window() const override;
    void close() override;
    void setFileContents(const QString& text) override;
    QString XMLText() const override;
    void setXMLText(const QString& text) override;
    std::shared_ptr<QVXML> XML() const override;
    void setSelectedRanges(const std::vector<platform::Range>& ranges) override;
    void setVisibleRect(const platform::Rect& rect) override;
    void updateDocumentHeader() override;
    void makeKeyWindow() override;
    // The window's part of saving (format52): the save panel's choices, and the fence around
    // the document's own write of its file.
    void prepareSavePanel(QFileDialog* panel) override;
    void setSaveInProgress(bool inProgress) override;

private:
    QPointer<QVDocumentWindowController> m_controller;
    QString m_heldText;  // what was set before the window loaded
};
