/*
 * Checks that beeps are both counted and passed to the ringer, and that the find buffer signals
 * only real changes of its string.
 */
#include "app/Window/QVBeep.h"
#include "app/Window/QVFindBuffer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(BeepTest, EveryBeepIsCountedAndRung)
{
    int rung = 0;
    QVBeep::setRinger([&] { ++rung; });
    QVBeep::resetCount();
    qvBeep();
    qvBeep();
    EXPECT_EQ(QVBeep::count(), 2u);
    EXPECT_EQ(rung, 2);
    // The ringer refers to a local variable, so it is removed before that goes away.
    QVBeep::setRinger(nullptr);
}

TEST(FindBufferTest, AnnouncesOnlyChanges)
{
    QVFindBuffer& buffer = QVFindBuffer::sharedFindBuffer();
    // The buffer is shared, so it is emptied before the spy starts counting.
    buffer.setString(QString());
    QSignalSpy changes(&buffer, &QVFindBuffer::stringChanged);
    buffer.setString(QStringLiteral("para"));
    buffer.setString(QStringLiteral("para"));
    buffer.setString(QStringLiteral("title"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(buffer.string(), "title");
}

}  // namespace
