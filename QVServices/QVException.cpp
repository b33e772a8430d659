#include "QVServices/QVException.h"

#include <execinfo.h>

QVException::QVException(QString name, QString reason, QVariantMap userInfo)
    : m_name(std::move(name)), m_reason(std::move(reason)), m_userInfo(std::move(userInfo)), m_what(m_reason.toUtf8())
{
    void* addresses[128];
    const int count = backtrace(addresses, 128);
    m_addresses.assign(addresses, addresses + count);
}

QString QVException::describe(const std::exception_ptr& exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const QVException& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}
