/*
 * Checks how many leading bytes can be decoded without splitting a UTF-8 sequence at the end.
 */
#include "Converter/Reader/TRUTF8FileScanner.h"

#include <gtest/gtest.h>

TEST(UTF8FileScanner, UTF8SequenceCutAtTheEnd)
{
    // A lone C3 after "a" is held back, giving 1, while stray continuation bytes count as
    // complete, giving 2.
    const struct {
        QByteArray bytes;
        qsizetype complete;
    } cases[] = {
        {"", 0},        {"ab", 2}, {"a\xC3", 1}, {"a\xC3\xA9", 3}, {"a\xF0\x9F\x98", 1}, {"a\xF0\x9F\x98\x80", 5},
        {"\x80\x80", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TRUTF8FileScanner::completeUTF8Length(c.bytes), c.complete) << c.bytes.toHex().constData();
}
