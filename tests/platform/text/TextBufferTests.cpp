/*
 * Applies the same edits to a TextBuffer and to a plain QString and requires both to agree, so
 * that the string serves as the model of correct behaviour. Texts longer than ChunkSize make
 * edits, reads and searches cross chunk boundaries. Further tests check what is shared: copies and
 * strings handed in or out must keep their content when the buffer is edited, while an unedited
 * whole text comes back in the same storage.
 */
#include "platform/text/TextBuffer.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using platform::Range;
using platform::TextBuffer;

TEST(TextBuffer, RandomEditsMatchAPlainString)
{
    // The fixed seed repeats the same edits on each run, so a reported step can be reproduced.
    std::mt19937 random(11);
    QString expected;
    TextBuffer buffer;
    for (int step = 0; step < 4000; ++step) {
        // The + 1 allows an edit at the very end and avoids a division by zero while the text is
        // empty.
        const quint64 at = random() % quint64(expected.size() + 1);
        // Mostly small edits, now and then one larger than a chunk.
        const int maxLength = step % 97 == 0 ? 3 * int(TextBuffer::ChunkSize) : 12;
        // Clamped to what follows the position: with 10 units and a position of 8, at most 2 are
        // removed.
        const quint64 count = std::min<quint64>(random() % quint64(maxLength + 1), quint64(expected.size()) - at);
        const QString piece = TextTestSupport::randomPiece(random, maxLength);
        buffer.replace(Range{at, count}, piece);
        expected.replace(qsizetype(at), qsizetype(count), piece);
        ASSERT_EQ(buffer.length(), quint64(expected.size())) << "step " << step;
        // The length is checked after every step, but the whole text only every 50, since building
        // it costs far more.
        if (step % 50 == 0) {
            ASSERT_EQ(buffer.toString(), expected) << "step " << step;
        }
    }
    EXPECT_TRUE(buffer == QStringView(expected));
    EXPECT_GT(buffer.chunkCount(), 1);
    for (qsizetype i = 0; i < expected.size(); i += 7)
        ASSERT_EQ(buffer.at(i), expected[i]) << i;
}

// A loaded text is shared by its chunks; edits copy only what they touch and never reach
// the caller's string.
TEST(TextBuffer, EditsOfALoadedTextMatchAPlainString)
{
    std::mt19937 random(13);
    // The run of q gives the text at least 9000 units, however short the random piece turns out.
    const QString loaded = TextTestSupport::randomPiece(random, 5 * int(TextBuffer::ChunkSize)) + QString(9000, u'q');
    // Built from pointer and length to force a deep copy. A plain assignment would share storage
    // with loaded, and a stray write into it would change both unnoticed.
    const QString original = QString(loaded.constData(), loaded.size());
    QString expected = loaded;
    TextBuffer buffer(loaded);
    for (int step = 0; step < 500; ++step) {
        const quint64 at = random() % quint64(expected.size() + 1);
        const quint64 count = std::min<quint64>(random() % 300, quint64(expected.size()) - at);
        const QString piece = TextTestSupport::randomPiece(random, step % 50 == 0 ? 9000 : 5);
        buffer.replace(Range{at, count}, piece);
        expected.replace(qsizetype(at), qsizetype(count), piece);
        ASSERT_EQ(buffer.length(), quint64(expected.size())) << "step " << step;
    }
    EXPECT_TRUE(buffer == QStringView(expected));
    EXPECT_EQ(loaded, original);
}

TEST(TextBuffer, ReadsAcrossChunkBoundaries)
{
    QString text;
    for (int i = 0; i < 3 * int(TextBuffer::ChunkSize); ++i)
        text += QChar(u'a' + i % 26);
    // The two marks sit on either side of the first boundary: ">" ends the first chunk and "<"
    // begins the second.
    text[qsizetype(TextBuffer::ChunkSize)] = u'<';
    text[qsizetype(TextBuffer::ChunkSize) - 1] = u'>';
    const TextBuffer buffer(text);
    ASSERT_EQ(buffer.chunkCount(), 3);
    const qsizetype boundary = TextBuffer::ChunkSize;
    EXPECT_EQ(buffer.mid(boundary - 3, 6), text.mid(boundary - 3, 6));
    EXPECT_EQ(buffer.indexOfAny(u"<>", 0, buffer.size()), boundary - 1);
    // The end of the range is exclusive, so the "<" exactly at the boundary is not found.
    EXPECT_EQ(buffer.indexOfAny(u"<", 0, boundary), -1);
    EXPECT_EQ(buffer.lastIndexOfAny(u"<>", buffer.size()), boundary);
    EXPECT_EQ(buffer.lastIndexOfAny(u">", 2 * boundary + 5), boundary - 1);
    // The third argument is the lower limit of the backward search; the only ">" lies one unit
    // below it.
    EXPECT_EQ(buffer.lastIndexOfAny(u">", 2 * boundary, boundary), -1);
    // A length that runs past the end is cut to the rest of the text.
    EXPECT_EQ(buffer.substring(Range{quint64(boundary), 100000}), text.mid(boundary));
}

TEST(TextBuffer, ComparesLikeQString)
{
    const struct {
        const char16_t* a;
        // The last pair shows that code units are compared, not code points: the emoji begins with
        // D83D, which is below FFFF, although U+1F600 is the larger character.
        const char16_t* b;
    } cases[] = {{u"", u""}, {u"a", u""}, {u"abc", u"abd"}, {u"ab", u"abc"}, {u"\U0001F600", u"\uFFFF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringView(c.a).toString().toStdString() + " / " + QStringView(c.b).toString().toStdString());
        const QString a = QStringView(c.a).toString();
        const QString b = QStringView(c.b).toString();
        const int expected = a.compare(b);
        // QString promises only the sign of its result, so it is reduced to -1, 0 or 1, the exact
        // values expected of TextBuffer.
        EXPECT_EQ(TextBuffer(a).compare(TextBuffer(b)), expected < 0 ? -1 : expected > 0 ? 1 : 0);
    }
}

TEST(TextBuffer, CopiesAreSnapshots)
{
    TextBuffer buffer(QString(10000, u'x'));
    const TextBuffer snapshot = buffer;
    buffer.replace(Range{5000, 1}, u"y");
    EXPECT_EQ(snapshot.at(5000), u'x');
    EXPECT_EQ(buffer.at(5000), u'y');
}

// A whole text given as one string is handed out and taken in as that string, shared: the
// undo record of a format and the markup request need no copy of a large text. Anything
// edited since is put together anew, and an edit never reaches a string handed out or in.
TEST(TextBuffer, AWholeTextIsSharedUntilEdited)
{
    const QString loaded(3 * int(TextBuffer::ChunkSize) + 5, u'a');
    TextBuffer buffer(loaded);
    // Equal addresses prove sharing, where equal content would also pass for a copy.
    EXPECT_EQ(buffer.toString().constData(), loaded.constData());
    EXPECT_EQ(buffer.substring(Range{1, 10}), QString(10, u'a'));

    const QString handedOut = buffer.toString();
    // Three holders share the storage at this point, loaded, handedOut and the buffer, so the edit
    // has to detach first.
    buffer.replace(Range{5000, 1}, u"b");
    EXPECT_NE(buffer.toString().constData(), loaded.constData());
    EXPECT_EQ(buffer.toString(), QString(loaded).replace(5000, 1, u'b'));
    EXPECT_EQ(handedOut, loaded);

    const QString formatted(2 * int(TextBuffer::ChunkSize) + 1, u'f');
    // Replacing the whole range adopts the new string just as construction does.
    buffer.replace(Range{0, buffer.length()}, formatted);
    EXPECT_EQ(buffer.toString().constData(), formatted.constData());
    buffer.replace(Range{0, 1}, QStringLiteral("g"));
    EXPECT_EQ(formatted, QString(2 * int(TextBuffer::ChunkSize) + 1, u'f'));
    EXPECT_EQ(buffer.toString(), QStringLiteral("g") + formatted.mid(1));

    // A small whole text and a part of the text are copied as before.
    buffer.replace(Range{0, buffer.length()}, QStringLiteral("small"));
    EXPECT_EQ(buffer.toString(), QStringLiteral("small"));
    // Removing "ma" and inserting "xyz" leaves s, xyz, ll.
    buffer.replace(Range{1, 2}, QStringLiteral("xyz"));
    EXPECT_EQ(buffer.toString(), QStringLiteral("sxyzll"));
}
