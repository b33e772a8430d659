/*
 * Rethrows a captured exception and lets the catch clauses sort it by type; describeException
 * reduces the result to one line for a log.
 */
#include "platform/ExceptionDescription.h"

#include <string>

namespace platform {

ExceptionDescription describeThrownObject(const std::exception_ptr& exception)
{
    if (!exception)
        return {};
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return {QString::fromUtf8(e.what()), QString(), true};
    } catch (const QString& s) {
        return {s, QStringLiteral("QString")};
    } catch (const char* s) {
        // A thrown pointer may be null, which fromUtf8 would turn into an empty text.
        return {QString::fromUtf8(s ? s : "(null)"), QStringLiteral("const char*")};
    } catch (const std::string& s) {
        return {QString::fromStdString(s), QStringLiteral("std::string")};
    } catch (...) {
        return {};
    }
}

QString describeException(const std::exception_ptr& exception)
{
    const ExceptionDescription description = describeThrownObject(exception);
    // Thrown strings also end as "unknown exception" here; their text is available only from
    // describeThrownObject.
    return description.isStandardException ? description.text : QStringLiteral("unknown exception");
}

}  // namespace platform
