// The page of the web preview. The previewed text comes from a document, possibly downloaded,
// so its scripts and links are held in:
//   - its scripts cannot read local files, reach remote ones from a local page, open windows
//     of their own or use the clipboard (the settings made here);
//   - the page stays on the text it was given: a navigation of any frame is refused unless
//     it is the preview's own load (`expectOwnLoad`); a clicked link goes to the desktop
//     through QVLinkOpener instead, also one meant for a new window.
//
// Main thread only.
#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QVWebPreviewPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit QVWebPreviewPage(QObject* parent = nullptr);

    // The next main-frame navigation to `url` is the preview's own (an empty URL: a text
    // given inline, which the engine loads as a data: URL).
    void expectOwnLoad(const QUrl& url);

signals:
    // A link the user clicked, handed to the link opener.
    void linkOpened(const QUrl& link);
    // A navigation the page attempted and did not get.
    void navigationRefused(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool isOwnLoad(const QUrl& url) const;
    void openLink(const QUrl& link);

    bool m_expectingOwnLoad = false;
    QUrl m_ownLoad;
};
