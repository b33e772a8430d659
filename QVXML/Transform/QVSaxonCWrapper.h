// The entry points of a loaded libQVSaxonC.so (QVSaxonCInterface.h), and the transformation
// through them: compile the stylesheet file, transform the document file, read the result
// back from the encoding the wrapper names and turn its messages into an error record.
//
// Threads: the thread of the transformer that loaded it.
#pragma once

#include "QVXML/Transform/QVSaxonCInterface.h"
#include "platform/Error.h"

#include <QString>
#include <optional>

class QVSaxonCWrapper {
public:
    // The entry points of the library at `handle`; nothing when one is missing or the library
    // answers another interface version (`problem` then says which).
    static std::optional<QVSaxonCWrapper> wrapperWithLibrary(void* handle, QString* problem);

    // The wrapper's instance for the user's Saxon-C library; null with the wrapper's reason.
    QVSaxonCInstance* sharedInstanceForSaxonDylibPath(const QString& saxonCDylibPath, QString* message) const;

    // Transforms the document file through the stylesheet file (file URLs). `results` (may be
    // null) receives the result whenever the wrapper produced one; false with an error record
    // (QVErrorDomain, code 0, the wrapper's messages) on failure.
    bool transformXMLURLUsingXSLURLResultsError(QVSaxonCInstance* instance, const QString& XMLURL,
                                                const QString& XSLURL, QString* results,
                                                platform::Error* error) const;

private:
    QVSaxonCWrapper() = default;
    QString takeText(char* text) const;

    QVSaxonCSharedInstanceFunction m_sharedInstance = nullptr;
    QVSaxonCCompileFunction m_compile = nullptr;
    QVSaxonCTransformFunction m_transform = nullptr;
    QVSaxonCFreeStylesheetFunction m_freeStylesheet = nullptr;
    QVSaxonCFreeResultFunction m_freeResult = nullptr;
    QVSaxonCFreeFunction m_free = nullptr;
};
