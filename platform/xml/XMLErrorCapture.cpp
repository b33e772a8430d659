/*
 * Redirects libxml2's and libxslt's error reports on the current thread into a message list while
 * a capture object lives. Structured reports arrive whole with level, code and position; generic
 * text arrives in pieces and is joined into lines first. errorWithSummary then builds an Error
 * from what was gathered. Captures may nest: each saves the handlers it finds and restores them on
 * destruction, so they must end in reverse order and on the thread that made them.
 */
#include "platform/xml/XMLErrorCapture.h"

#include "platform/xml/XMLTypes.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <cstdarg>

namespace platform::detail {

namespace {

// The innermost capture on this thread; each new one keeps the previous value in m_outer and puts
// it back when it ends.
thread_local XMLErrorCapture* t_current = nullptr;

QString formatVarargs(const char* format, va_list args)
{
    va_list copy;
    // Measuring consumes an argument list, so the first pass works on a copy and leaves args for
    // the second.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    QByteArray text(length, '\0');
    // For a length of 4, vsnprintf writes 5 bytes; the last is the terminator, for which
    // QByteArray keeps room beyond its size.
    std::vsnprintf(text.data(), size_t(length) + 1, format, args);
    return QString::fromUtf8(text);
}

// libxslt's generic messages raised on this thread while the capture lives.
void xsltChannel(void* capture, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = formatVarargs(format, args);
    va_end(args);
    // appendGeneric is private, so this free function goes through the public forwarder.
    XMLErrorCapture::genericForward(static_cast<XMLErrorCapture*>(capture), text);
}

}  // namespace

// The initialisers read the current handlers before the body replaces them; otherwise the
// destructor would restore this object's own.
XMLErrorCapture::XMLErrorCapture()
    : m_previousStructured(reinterpret_cast<void*>(xmlStructuredError)),
      m_previousStructuredContext(xmlStructuredErrorContext),
      m_previousGeneric(reinterpret_cast<void*>(xmlGenericError)),
      m_previousGenericContext(xmlGenericErrorContext),
      m_outer(t_current),
      m_xsltScope(&xsltChannel, this, libxml::XSLTGenericErrors::Scope::InstalledByTheXSLTUser)
{
    xmlSetStructuredErrorFunc(this, reinterpret_cast<xmlStructuredErrorFunc>(&XMLErrorCapture::structuredHandler));
    xmlSetGenericErrorFunc(this, &XMLErrorCapture::genericHandler);
    t_current = this;
}

XMLErrorCapture::~XMLErrorCapture()
{
    if (!m_pendingGeneric.trimmed().isEmpty())
        appendGeneric(QStringLiteral("\n"));
    xmlSetStructuredErrorFunc(m_previousStructuredContext,
                              reinterpret_cast<xmlStructuredErrorFunc>(m_previousStructured));
    xmlSetGenericErrorFunc(m_previousGenericContext, reinterpret_cast<xmlGenericErrorFunc>(m_previousGeneric));
    t_current = m_outer;
}

void XMLErrorCapture::structuredHandler(void* context, _xmlError* error)
{
    auto* self = static_cast<XMLErrorCapture*>(context);
    if (!self || !error)
        return;
    QString message = QString::fromUtf8(error->message ? error->message : "unknown error").trimmed();
    const int line = error->line;
    const int column = error->int2;
    if (line > 0)
        message = QStringLiteral("%1:%2: %3").arg(line).arg(column).arg(message);
    self->m_messages.append(message);
    // Warnings are listed above but not counted. Code and position are taken only while the count
    // is still 0, so later errors do not overwrite them.
    if (error->level >= XML_ERR_ERROR) {
        if (self->m_errorCount++ == 0) {
            self->m_firstCode = error->code;
            self->m_firstLine = line;
            self->m_firstColumn = column;
        }
    }
}

void XMLErrorCapture::genericHandler(void* context, const char* format, ...)
{
    auto* self = static_cast<XMLErrorCapture*>(context);
    if (!self)
        return;
    va_list args;
    va_start(args, format);
    const QString text = formatVarargs(format, args);
    va_end(args);
    self->appendGeneric(text);
}

void XMLErrorCapture::genericForward(XMLErrorCapture* capture, const QString& text)
{
    capture->appendGeneric(text);
}

void XMLErrorCapture::appendGeneric(const QString& text)
{
    m_pendingGeneric += text;
    qsizetype end;
    // "bad " followed by "tag\nne" adds "bad tag" and keeps "ne" for the next piece. Generic text
    // has no level, so every non-blank line counts as an error.
    while ((end = m_pendingGeneric.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = m_pendingGeneric.left(end).trimmed();
        m_pendingGeneric.remove(0, end + 1);
        if (!line.isEmpty())
            addError(line);
    }
}

void XMLErrorCapture::addError(const QString& message)
{
    m_messages.append(message);
    ++m_errorCount;
}

Error XMLErrorCapture::errorWithSummary(const QString& summary, qint64 code, const QString& domain) const
{
    QString description = summary;
    for (const QString& message : m_messages)
        description += QLatin1Char('\n') + message;
    QVariantMap info;
    info.insert(LocalizedDescriptionKey, description);
    info.insert(XMLErrorMessagesKey, m_messages);
    // Without a known line, both position keys are left out instead of being stored as 0.
    if (m_firstLine > 0) {
        info.insert(XMLErrorLineKey, m_firstLine);
        info.insert(XMLErrorColumnKey, m_firstColumn);
    }
    return Error(domain.isEmpty() ? XMLParserErrorDomain : domain, code != 0 ? code : m_firstCode, info);
}

}  // namespace platform::detail
