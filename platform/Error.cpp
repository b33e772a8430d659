/*
 * Builds error records and turns them into text for users and logs. errorWithDescription fills the
 * details under the keys that localizedDescription and localizedFailureReason read back, and
 * description() prints the whole record, nested errors included.
 */
#include "platform/Error.h"

#include <QStringList>

namespace platform {

QString Error::localizedDescription() const
{
    const QVariant d = userInfo.value(LocalizedDescriptionKey);
    if (d.isValid())
        return d.toString();
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)").arg(domain).arg(code);
}

QString Error::localizedFailureReason() const
{
    return userInfo.value(LocalizedFailureReasonKey).toString();
}

static QString describeValue(const QVariant& v)
{
    // An error held inside the details prints in full, so description() and this function call
    // each other down the chain.
    if (v.canConvert<Error>() && v.metaType() == QMetaType::fromType<Error>())
        return v.value<Error>().description();
    if (v.metaType().id() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& item : v.toList())
            parts << describeValue(item);
        return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return v.toString();
}

QString Error::description() const
{
    QStringList info;
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it)
        info << it.key() + QLatin1Char('=') + describeValue(it.value());
    // The last two texts go in with one arg call, so a "%4" inside the description is not taken
    // for a placeholder.
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\" UserInfo={%4}")
        .arg(domain)
        .arg(code)
        .arg(localizedDescription(), info.join(QStringLiteral(", ")));
}

Error errorWithDescription(const QString& domain, qint64 code, const QString& description,
                           const QString& failureReason)
{
    QVariantMap info;
    // A null description leaves the details empty and drops the failure reason too; an empty
    // string is stored.
    if (!description.isNull()) {
        info.insert(LocalizedDescriptionKey, description);
        if (!failureReason.isNull())
            info.insert(LocalizedFailureReasonKey, failureReason);
    }
    return Error(domain, code, info);
}

}  // namespace platform
