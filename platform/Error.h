// An error record: domain, code and a dictionary of details, handed back through an
// `Error*` out-argument beside a null or false result. The out-argument may be null.
#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// Keys of the details dictionary, spelt as the platform spells them.
inline const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
inline const QString LocalizedFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");
inline const QString LocalizedRecoverySuggestionKey = QStringLiteral("NSLocalizedRecoverySuggestion");
inline const QString UnderlyingErrorKey = QStringLiteral("NSUnderlyingError");
inline const QString FilePathErrorKey = QStringLiteral("NSFilePath");
inline const QString URLErrorKey = QStringLiteral("NSURL");
inline const QString StringEncodingErrorKey = QStringLiteral("NSStringEncoding");

// Domains of errors that come from below our own code.
inline const QString CocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");
inline const QString URLErrorDomain = QStringLiteral("NSURLErrorDomain");
inline const QString POSIXErrorDomain = QStringLiteral("NSPOSIXErrorDomain");

struct Error {
    QString domain;
    qint64 code = 0;
    QVariantMap userInfo;

    Error() = default;
    Error(QString d, qint64 c, QVariantMap info = {}) : domain(std::move(d)), code(c), userInfo(std::move(info)) {}

    bool isNull() const { return domain.isEmpty(); }
    // The description in the details, else a generic text naming domain and code.
    QString localizedDescription() const;
    // The failure reason in the details, or a null string.
    QString localizedFailureReason() const;
    // "Error Domain=<domain> Code=<code> \"<description>\" UserInfo={...}", as logged.
    QString description() const;

    friend bool operator==(const Error&, const Error&) = default;
};

// Writes `value` into `out` when the caller asked for an error; answers false so that
// callers can `return setError(error, ...)` from a bool function.
inline bool setError(Error* out, Error value)
{
    if (out)
        *out = std::move(value);
    return false;
}

// An error record carrying only a description (and a failure reason when given).
Error errorWithDescription(const QString& domain, qint64 code, const QString& description,
                           const QString& failureReason = QString());

}  // namespace platform

Q_DECLARE_METATYPE(platform::Error)
