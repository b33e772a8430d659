/*
 * Captures the call stack in the constructor, because unwinding has already removed those frames
 * when a handler runs.
 */
#include "QVServices/QVException.h"

#include "platform/ExceptionDescription.h"

#include <execinfo.h>

QVException::QVException(QString name, QString reason, QVariantMap userInfo)
    : m_name(std::move(name)), m_reason(std::move(reason)), m_userInfo(std::move(userInfo)), m_what(m_reason.toUtf8())
{
    // At most 128 frames are kept; a deeper stack loses its outermost ones.
    void* addresses[128];
    const int count = backtrace(addresses, 128);
    m_addresses.assign(addresses, addresses + count);
}

QString QVException::describe(const std::exception_ptr& exception)
{
    return platform::describeException(exception);
}
