// A plain document window for the shell until the editor's document window joins it: the
// file's text in a text view, a menu bar with the shell's commands, the save question on
// close. Reads file URLs (exactly as written, through QVTextFileContents) and other URLs
// through the resource cache. Main thread only.
#pragma once

#include "app/Editor/QVTextFileContents.h"
#include "app/Shell/QVDocumentFactory.h"

#include <QPointer>

class QMainWindow;
class QVTextView;

class QVStandInDocument : public QVShellDocument, public std::enable_shared_from_this<QVStandInDocument> {
public:
    QVStandInDocument(platform::URL url, QString type, QVTextFileContents contents, QString untitledName);
    ~QVStandInDocument() override;

    platform::URL fileURL() const override { return m_url; }
    QString fileType() const override { return m_type; }
    bool isDocumentEdited() const override { return m_edited; }
    bool hasGeneratedContent() const override { return m_generated; }
    void setHasGeneratedContent(bool generated) override { m_generated = generated; }
    QString XMLText() const override;

    QWidget* window() const override;
    void makeWindowControllers() override;
    void showWindows() override;
    QString windowTitle() const override;
    void setWindowTitle(const QString& title) override;
    platform::Rect windowFrame() const override;
    void setWindowFrame(const platform::Rect& frame, bool display) override;

    void applyDocumentSettings(const QVPreferences::DocumentState& state) override;
    void applyWindowState(const QVPreferences::DocumentState& state, bool display) override;
    void setWebPreviewIsVisible(bool) override {}

    bool saveForClose() override;
    void close() override;

    QVTextView* textView() const { return m_textView; }

private:
    void buildMenus();

    platform::URL m_url;
    QString m_type;
    QVTextFileContents m_contents;
    QString m_title;
    bool m_edited = false;
    bool m_generated = false;
    bool m_closing = false;
    QPointer<QMainWindow> m_window;
    QVTextView* m_textView = nullptr;  // owned by the window
};

class QVStandInDocumentFactory : public QVDocumentFactory {
public:
    std::shared_ptr<QVShellDocument> makeDocumentWithContentsOfURL(const platform::URL& url, const QString& type,
                                                                   platform::Error* error) override;
    std::shared_ptr<QVShellDocument> makeUntitledDocument(const QString& type, const QString& displayName,
                                                          platform::Error* error) override;
};
