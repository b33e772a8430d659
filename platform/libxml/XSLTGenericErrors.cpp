/*
 * Formats each libxslt generic message into one text and hands it to the current thread's
 * innermost scope, or to libxml2's generic channel when there is none.
 */
#include "platform/libxml/XSLTGenericErrors.h"

#include <libxml/globals.h>
#include <libxslt/xsltutils.h>

#include <QByteArray>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform::libxml {

namespace {

QByteArray formatted(const char* format, va_list arguments)
{
    va_list copy;
    // Measuring consumes an argument list, so it works on a copy and leaves the original for the
    // writing pass.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    QByteArray text(length, '\0');
    // The extra byte is the terminating NUL, for which QByteArray keeps room past its size.
    std::vsnprintf(text.data(), size_t(length) + 1, format, arguments);
    return text;
}

}  // namespace

void XSLTGenericErrors::forward(void*, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const QByteArray text = formatted(format, arguments);
    va_end(arguments);
    if (text.isEmpty())
        return;
    // The text goes through "%s" because a percent sign in it would otherwise be read as a format.
    if (const Scope* scope = innermost())
        scope->m_channel(scope->m_data, "%s", text.constData());
    else
        xmlGenericError(xmlGenericErrorContext, "%s", text.constData());
}

void XSLTGenericErrors::install()
{
    static std::once_flag once;
    std::call_once(once, [] { xsltSetGenericErrorFunc(nullptr, &XSLTGenericErrors::forward); });
}

XSLTGenericErrors::Scope::Scope(xmlGenericErrorFunc channel, void* data)
    : Scope(channel, data, InstalledByTheXSLTUser)
{
    install();
}

}  // namespace platform::libxml
