/*
 * Turns runtime types and lists of texts into diagnostic strings, reading class names through the
 * C++ ABI demangler.
 */
#include "Converter/Base/TRDescription.h"

#include "platform/Format.h"

#include <cxxabi.h>
#include <cstdlib>

QString TRClassName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    // __cxa_demangle returns a malloc'ed buffer, so it is released with free, after name has
    // copied it; a null from a failed call is harmless here.
    std::free(demangled);
    // Classes inside a namespace keep only their own name; templates are shown whole.
    if (name.contains(QLatin1Char('<')))
        return name;
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

QString TRDescribeTexts(const QVariantList& texts)
{
    return platform::describe(QVariant(texts));
}
