// What a thrown object says, for logs and error reports: the one place that looks inside an
// exception_ptr. Safe on any thread; never throws.
#pragma once

#include <QString>
#include <exception>

namespace platform {

struct ExceptionDescription {
    // A standard exception's what() (our own exceptions' reason), or a thrown string's text;
    // empty for any other object.
    QString text;
    // For objects that are no standard exception: "QString", "const char*", "std::string",
    // or empty when the type is not one of these.
    QString typeName;
    bool isStandardException = false;
};

ExceptionDescription describeThrownObject(const std::exception_ptr& exception);

// One line for a log: the what() of a standard exception, else "unknown exception".
QString describeException(const std::exception_ptr& exception);

}  // namespace platform
