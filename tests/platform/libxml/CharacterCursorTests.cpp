// The UTF-8 to UTF-16 cursor against Qt's own conversion, at every character boundary, in
// forward, backward and jumping order.
#include "platform/libxml/CharacterCursor.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace {

using platform::libxml::CharacterCursor;

// 1-, 2-, 3- and 4-byte characters mixed, long enough for the eight-byte steps.
const QString mixed = QStringLiteral("a\u00e9\u20ac\U0001F600b\r\n\U00010348cd\u00fc\u4e2d").repeated(12);

struct Boundary {
    qint64 byte;
    qint64 unit;
};

std::vector<Boundary> boundaries(const QString& text)
{
    std::vector<Boundary> result;
    qint64 byte = 0;
    for (qsizetype i = 0; i < text.size();) {
        result.push_back({byte, qint64(i)});
        const qsizetype width = text[i].isHighSurrogate() ? 2 : 1;
        byte += text.mid(i, width).toUtf8().size();
        i += width;
    }
    result.push_back({byte, qint64(text.size())});
    return result;
}

TEST(CharacterCursor, MatchesQtAtEveryBoundaryInAnyOrder)
{
    const QByteArray utf8 = mixed.toUtf8();
    const std::vector<Boundary> all = boundaries(mixed);
    CharacterCursor cursor(utf8.constData(), utf8.size());
    for (const Boundary& b : all)
        ASSERT_EQ(cursor.utf16Index(b.byte), b.unit) << "forward at byte " << b.byte;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        ASSERT_EQ(cursor.utf16Index(it->byte), it->unit) << "backward at byte " << it->byte;
    for (size_t i = 0; i < all.size(); ++i) {
        const Boundary& b = all[(i * 37) % all.size()];
        ASSERT_EQ(cursor.utf16Index(b.byte), b.unit) << "jump to byte " << b.byte;
    }
}

TEST(CharacterCursor, ClampsAndSnapsToCharacterStarts)
{
    const QByteArray utf8 = QStringLiteral("x\U0001F600y").toUtf8();  // bytes: 1 + 4 + 1
    CharacterCursor cursor(utf8.constData(), utf8.size());
    EXPECT_EQ(cursor.utf16Index(-5), 0);
    EXPECT_EQ(cursor.utf16Index(3), 1);  // inside the 4-byte sequence: its start
    EXPECT_EQ(cursor.utf16Index(5), 3);
    EXPECT_EQ(cursor.utf16Index(100), 4);
}

}  // namespace
