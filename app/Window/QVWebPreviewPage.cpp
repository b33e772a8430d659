#include "app/Window/QVWebPreviewPage.h"

#include "app/Editor/QVLinkOpener.h"

#include <QWebEngineSettings>

namespace {

// Stands in for a window the page asked for (a link with a target, "Open link in new window"):
// its first navigation is a link of the user's, which goes to the desktop; it never shows.
class QVWebPreviewLinkCatcher : public QWebEnginePage {
public:
    QVWebPreviewLinkCatcher(QWebEngineProfile* profile, QVWebPreviewPage* origin)
        : QWebEnginePage(profile, origin), m_origin(origin)
    {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (!m_handled && m_origin) {
            m_handled = true;
            QVLinkOpener::openLink(url);
            emit m_origin->linkOpened(url);
        }
        deleteLater();
        return false;
    }

private:
    QVWebPreviewPage* m_origin;
    bool m_handled = false;
};

}  // namespace

QVWebPreviewPage::QVWebPreviewPage(QObject* parent) : QWebEnginePage(parent)
{
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::XSSAuditingEnabled, true);
}

void QVWebPreviewPage::expectOwnLoad(const QUrl& url)
{
    m_expectingOwnLoad = true;
    m_ownLoad = url;
}

bool QVWebPreviewPage::isOwnLoad(const QUrl& url) const
{
    if (!m_expectingOwnLoad)
        return false;
    // A text given inline arrives as a data: URL, which a page's own script cannot send
    // the top frame to.
    return m_ownLoad.isEmpty() ? url.scheme() == QLatin1String("data") : url == m_ownLoad;
}

bool QVWebPreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked) {
        openLink(url);
        return false;
    }
    if (isMainFrame && isOwnLoad(url)) {
        m_expectingOwnLoad = false;
        return true;
    }
    // Frames the text itself holds load what they name (the settings keep them local);
    // any other change of the page is refused.
    if (!isMainFrame && type == NavigationTypeOther)
        return true;
    emit navigationRefused(url);
    return false;
}

QWebEnginePage* QVWebPreviewPage::createWindow(WebWindowType type)
{
    (void)type;
    return new QVWebPreviewLinkCatcher(profile(), this);
}

void QVWebPreviewPage::openLink(const QUrl& link)
{
    QVLinkOpener::openLink(link);
    emit linkOpened(link);
}
