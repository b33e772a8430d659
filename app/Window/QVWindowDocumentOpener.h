// How a document window reaches other documents: the window of a URL's document (an open one
// brought to the front, else the document opened and shown) and a new untitled document. By
// default both go through the application shell's document controller (its open entry points,
// so an open document is reused and its window state applied); tests may install their own.
//
// Main thread only.
#pragma once

#include "platform/Error.h"
#include "platform/URL.h"

#include <functional>

class QVDocumentWindowController;

class QVWindowDocumentOpener {
public:
    // The window controller of the document at `url`, or null with the reason in `error`.
    // `opened` (may be null) tells whether the document was opened by this call.
    using URLOpener =
        std::function<QVDocumentWindowController*(const platform::URL& url, bool* opened, platform::Error* error)>;
    // A new untitled document titled `title` (its display name and its window's title): its
    // window controller (window loaded, not necessarily shown), or null with the reason.
    using UntitledOpener = std::function<QVDocumentWindowController*(const QString& title, platform::Error* error)>;

    static QVDocumentWindowController* openURL(const platform::URL& url, bool* opened, platform::Error* error);
    static QVDocumentWindowController* openUntitled(const QString& title, platform::Error* error);

    // Null restores the shell's document controller.
    static void setURLOpener(URLOpener opener);
    static void setUntitledOpener(UntitledOpener opener);
};
