/*
 * Takes file bytes through decoding, display in a text view and encoding, and requires the same
 * bytes back. The contents object read from the bytes is needed again for saving, because it turns
 * the view's current string into data. A second test gives it text that its encoding cannot
 * express and checks the failure.
 */
#include "app/Editor/QVTextFileContents.h"
#include "app/Editor/QVTextView.h"

#include <QTest>

#include <gtest/gtest.h>

using platform::Range;

namespace {

// Splits each UTF-16 code unit low byte first, whatever the host's byte order. An astral character
// is already two units in a QString, so its surrogates follow in order.
QByteArray utf16LittleEndian(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

}  // namespace

// Open, show, edit and undo, save: the bytes come back as they were.
TEST(QVTextViewRoundTrip, FilesComeBackByteForByte)
{
    const struct {
        const char* name;
        // A plain literal is converted only up to its first NUL, so the NUL row passes its length:
        // 3 + 1 + 4 + 2 = 10 bytes.
        QByteArray bytes;
    } cases[] = {
        {"LF", "<a>\n<b/>\n</a>\n"},
        {"CRLF", "<a>\r\n<b/>\r\n</a>\r\n"},
        {"CR", "<a>\r<b/>\r</a>"},
        {"mixed", "<a>\r\n<b/>\n\r</a>\r\r\n\n"},
        {"UTF-8 mark", "\xEF\xBB\xBF<a>\xC3\xA9\r\n</a>"},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF<a/>"},
        {"astral", "<a>\xF0\x9F\x98\x80</a>\r\n"},
        {"NUL", QByteArray("<a>\0</a>\r\n", 10)},
        {"UTF-16 mark", utf16LittleEndian(QStringLiteral("\uFEFF<?xml version='1.0' encoding='UTF-16'?>\r\n<a>\U0001F600</a>"))},
        {"noncharacters", "<a>\xEF\xB7\x90\xEF\xB7\x91</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Error error;
        const auto contents = QVTextFileContents::contentsWithData(c.bytes, &error);
        ASSERT_TRUE(contents.has_value()) << error.description().toStdString();
        QVTextView view(nullptr, contents->text);
        EXPECT_EQ(contents->dataWithText(view.string(), &error), c.bytes);

        // A keystroke and its undo leave the file as it was.
        view.setSelectedRange(Range{1, 0});
        QTest::keyClicks(&view, QStringLiteral("z"));
        QCoreApplication::processEvents();
        // Shows that the key reached the text; without this, the check after the undo could pass
        // with nothing undone.
        EXPECT_NE(view.string(), contents->text);
        view.textViewUndoManager()->undo();
        EXPECT_EQ(contents->dataWithText(view.string(), &error), c.bytes);
    }
}

TEST(QVTextViewRoundTrip, TextThatTheEncodingCannotHoldIsAnError)
{
    platform::Error error;
    const auto contents = QVTextFileContents::contentsWithData("<?xml version='1.0' encoding='ISO-8859-1'?><a/>", &error);
    ASSERT_TRUE(contents.has_value());
    // ISO-8859-1 ends at U+00FF, so U+20AC has no byte in it. The result must be null, which a
    // caller can tell from empty data.
    EXPECT_TRUE(contents->dataWithText(QStringLiteral("<a>\u20ac</a>"), &error).isNull());
    EXPECT_EQ(error.code, 517);
}
