/*
 * Raises messages through libxslt's global generic error handler and checks which byte array
 * receives them while scopes are nested or held by two threads at once. Each scope pairs a
 * callback with its data, and ending it hands the thread's messages back to the scope around it.
 */
#include "platform/libxml/XSLTGenericErrors.h"

#include <libxslt/xsltutils.h>

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <thread>

using platform::libxml::XSLTGenericErrors;

namespace {

// Messages are cut at 255 bytes.
void collect(void* data, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char buffer[256];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    static_cast<QByteArray*>(data)->append(buffer);
}

// What libxslt does with a message that has no transform context.
void raise(const char* text)
{
    // Handler and context are read anew at each call, so the scope open at that moment decides.
    xsltGenericError(xsltGenericErrorContext, "%s: %d\n", text, 7);
}

}  // namespace

TEST(XSLTGenericErrors, TheInnermostScopeOfTheThreadHearsIt)
{
    QByteArray outer;
    QByteArray inner;
    {
        XSLTGenericErrors::Scope outerScope(&collect, &outer);
        raise("first");
        {
            XSLTGenericErrors::Scope innerScope(&collect, &inner);
            raise("second");
        }
        raise("third");
    }
    EXPECT_EQ(outer, "first: 7\nthird: 7\n");
    EXPECT_EQ(inner, "second: 7\n");
}

TEST(XSLTGenericErrors, ThreadsHearOnlyTheirOwnMessages)
{
    QByteArray mine;
    QByteArray theirs;
    XSLTGenericErrors::Scope scope(&collect, &mine);
    std::thread other([&theirs] {
        XSLTGenericErrors::Scope otherScope(&collect, &theirs);
        for (int i = 0; i < 100; ++i)
            raise("other");
    });
    for (int i = 0; i < 100; ++i)
        raise("main");
    // Joining first makes it sound to read theirs, which the other thread fills.
    other.join();
    EXPECT_EQ(mine.count("main: 7\n"), 100);
    EXPECT_EQ(mine.count("other"), 0);
    EXPECT_EQ(theirs.count("other: 7\n"), 100);
}
