// Class operations about the running program's classes. Listing a class's operations is not
// supported: the answer says so, whatever the class.
#pragma once

#include <QStringList>

class QVRuntimeUtils {
public:
    static QStringList selectorNamesForClass(const char* className)
    {
        (void)className;
        return {QStringLiteral("+[QVRuntimeUtils selectorNamesForClass: isn't supported in Leopard!]")};
    }
};
