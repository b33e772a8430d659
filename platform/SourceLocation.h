// Where a call was written, filled in at the call site by a default argument:
// `void f(platform::SourceLocation where = platform::SourceLocation::current())`.
// std::source_location where the standard library has it; the fuzz build's clang 14 over
// libstdc++ 12 lacks the built-in it needs, and gets the same interface from the older
// built-ins (the function's bare name instead of its signature).
#pragma once

#if __has_include(<source_location>)
#include <source_location>
#endif

namespace platform {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
class SourceLocation {
public:
    static constexpr SourceLocation current(const char* function = __builtin_FUNCTION(),
                                            unsigned line = __builtin_LINE()) noexcept
    {
        SourceLocation where;
        where.m_function = function;
        where.m_line = line;
        return where;
    }
    constexpr const char* function_name() const noexcept { return m_function; }
    constexpr unsigned line() const noexcept { return m_line; }

private:
    const char* m_function = "";
    unsigned m_line = 0;
};
#endif

}  // namespace platform
