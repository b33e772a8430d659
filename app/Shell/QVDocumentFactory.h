// Makes the documents the document controller opens: the seam through which the controller
// gets the editor's document class (tests give fakes). Main thread only.
#pragma once

#include "app/Shell/QVShellDocument.h"

#include <memory>

class QVDocumentFactory {
public:
    virtual ~QVDocumentFactory() = default;

    // A document read from `url` as `type`, not yet shown; null with the error when it
    // cannot be read.
    virtual std::shared_ptr<QVShellDocument>
    makeDocumentWithContentsOfURL(const platform::URL& url, const QString& type, platform::Error* error) = 0;
    // An empty untitled document titled `displayName`, not yet shown; null with the error
    // when none can be made.
    virtual std::shared_ptr<QVShellDocument> makeUntitledDocument(const QString& type, const QString& displayName,
                                                                  platform::Error* error) = 0;
};
