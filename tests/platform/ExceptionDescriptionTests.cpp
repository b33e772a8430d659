/*
 * Feeds thrown objects of several types, and an empty exception_ptr, to two functions: one gives a
 * structured description, the other a single line. The cases fix how they differ: a thrown string
 * keeps its text and type name in the description, yet its line is still "unknown exception".
 */
#include "platform/ExceptionDescription.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Caught through its base class, so what() must still give the text passed here.
struct Derived : std::runtime_error {
    Derived() : std::runtime_error("derived says so") {}
};

}  // namespace

TEST(ExceptionDescription, EveryKindOfThrownObject)
{
    struct Case {
        const char* name;
        std::exception_ptr thrown;
        const char* text;
        const char* typeName;
        bool standard;
        const char* line;  // describeException
    };
    // A standard exception leaves typeName empty. The int 42 leaves both strings empty, and so
    // does the empty pointer, which must be handled without rethrowing it.
    const Case cases[] = {
        {"standard", std::make_exception_ptr(std::runtime_error("boom")), "boom", "", true, "boom"},
        {"derived from a standard one", std::make_exception_ptr(Derived()), "derived says so", "", true,
         "derived says so"},
        {"QString", std::make_exception_ptr(QStringLiteral("oops")), "oops", "QString", false, "unknown exception"},
        {"C string", std::make_exception_ptr("plain"), "plain", "const char*", false, "unknown exception"},
        {"null C string", std::make_exception_ptr(static_cast<const char*>(nullptr)), "(null)", "const char*", false,
         "unknown exception"},
        {"std::string", std::make_exception_ptr(std::string("text")), "text", "std::string", false,
         "unknown exception"},
        {"another value", std::make_exception_ptr(42), "", "", false, "unknown exception"},
        {"nothing", std::exception_ptr(), "", "", false, "unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ExceptionDescription d = platform::describeThrownObject(c.thrown);
        EXPECT_EQ(d.text, QString::fromUtf8(c.text));
        EXPECT_EQ(d.typeName, QString::fromUtf8(c.typeName));
        EXPECT_EQ(d.isStandardException, c.standard);
        EXPECT_EQ(platform::describeException(c.thrown), QString::fromUtf8(c.line));
    }
}
