#include "platform/Task.h"

#include <gtest/gtest.h>

using platform::Task;

TEST(Task, AnswersTheExitStatusAsAShellDoes)
{
    const struct {
        const char* command;
        int status;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -KILL $$", 128 + 9},
        {"cat", 0},  // standard input is empty, not the test's terminal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        platform::Error error;
        EXPECT_EQ(Task::runAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(c.command)},
                                   &error),
                  c.status);
        EXPECT_TRUE(error.isNull());
    }
}

TEST(Task, AProgramThatCannotStartIsAnError)
{
    platform::Error error;
    EXPECT_EQ(Task::runAndWait(QStringLiteral("/nonexistent/program"), {}, &error), -1);
    EXPECT_EQ(error.domain, platform::POSIXErrorDomain);
    EXPECT_EQ(error.localizedDescription(),
              "The program \"/nonexistent/program\" could not be started: No such file or directory");
}
