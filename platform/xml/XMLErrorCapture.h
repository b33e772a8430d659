// Captures the errors libxml2 and libxslt report while one call runs on this thread, so
// that nothing reaches standard error and the caller can hand them back as an Error.
//
// libxml2 keeps its error handlers per thread: the capture installs its own structured and
// generic handlers for its lifetime and restores the previous ones. libxslt's generic
// messages raised on the thread come here too (XSLTGenericErrors).
#pragma once

#include "platform/Error.h"
#include "platform/libxml/XSLTGenericErrors.h"

#include <QString>
#include <QStringList>

struct _xmlError;

namespace platform::detail {

class XMLErrorCapture {
public:
    XMLErrorCapture();
    ~XMLErrorCapture();
    XMLErrorCapture(const XMLErrorCapture&) = delete;
    XMLErrorCapture& operator=(const XMLErrorCapture&) = delete;

    // Whether an error (not a warning) was reported.
    bool hasErrors() const { return m_errorCount > 0; }
    // Every report, warnings included, as "line:column: message" (or the message alone
    // without a position).
    const QStringList& messages() const { return m_messages; }

    // An error of `domain` and `code` (the first error's libxml2 code when `code` is 0)
    // whose description is `summary` followed by the captured messages, one a line, and
    // whose userInfo holds the first error's position and the message list.
    Error errorWithSummary(const QString& summary, qint64 code = 0,
                           const QString& domain = QString()) const;

    // Adds a message of our own (counts as an error).
    void addError(const QString& message);

    // Used by the libxslt forwarder.
    static void genericForward(XMLErrorCapture* capture, const QString& text);

private:
    static void structuredHandler(void* context, _xmlError* error);
    static void genericHandler(void* context, const char* format, ...);
    void appendGeneric(const QString& text);

    QStringList m_messages;
    QString m_pendingGeneric; // generic text is reported in pieces; kept until a line ends
    int m_errorCount = 0;
    int m_firstCode = 0;
    int m_firstLine = 0;
    int m_firstColumn = 0;
    void* m_previousStructured;
    void* m_previousStructuredContext;
    void* m_previousGeneric;
    void* m_previousGenericContext;
    XMLErrorCapture* m_outer;
    platform::libxml::XSLTGenericErrors::Scope m_xsltScope;
};

}  // namespace platform::detail
