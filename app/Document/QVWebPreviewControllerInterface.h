// The seam between the document and the web preview of its text (app's
// QVWebPreviewWindowController implements it). The document keeps only the preview's visible
// state: showing makes a controller through the factory installed with
// QVDocument::setWebPreviewControllerFactory (without one, this base class, which shows
// nothing), hiding closes and drops it.
//
// Threads: the main thread.
#pragma once

#include "app/Document/QVWindowController.h"
#include "platform/Rect.h"
#include "platform/URL.h"

#include <QString>

class QVWebPreviewControllerInterface : public QVWindowController {
public:
    virtual void setFrame(const platform::Rect&) {}
    virtual void showWindow() {}
    // `html` shown with `baseURL` as the base of its relative references.
    virtual void loadHTMLBaseURL(const QString& html, const platform::URL& baseURL)
    {
        (void)html;
        (void)baseURL;
    }
    // The document's text changed: load it again soon (reloads close together become one).
    virtual void scheduleReload() {}
};
