// The system's exception: a name, a reason and details, with the call stack recorded when
// it is made, so that the error reporter can log where it was raised. Exceptions are for
// programming errors only; they are caught at thread and event entry points.
#pragma once

#include <QString>
#include <QVariantMap>
#include <exception>
#include <vector>

class QVException : public std::exception {
public:
    QVException(QString name, QString reason, QVariantMap userInfo = {});

    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    // Return addresses captured when the exception was made, innermost first.
    const std::vector<void*>& callStackReturnAddresses() const { return m_addresses; }
    // The reason, as the exception prints in "%@".
    QString description() const { return m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

    // The text of any thrown object for "%@": our reason, a standard exception's what(), or
    // "unknown exception".
    static QString describe(const std::exception_ptr& exception);

private:
    QString m_name;
    QString m_reason;
    QVariantMap m_userInfo;
    std::vector<void*> m_addresses;
    QByteArray m_what;
};
