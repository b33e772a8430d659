// Open then save: the bytes a document writes back for every encoding the services detect,
// declared and detected, with and without byte-order marks, with every kind of line end and
// astral characters; and a save that the declared encoding cannot hold.
#include "DocumentTestSupport.h"

#include "platform/StringEncoder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

using namespace DocumentTest;

namespace {

// Encodes test input, recording a failure if the encoding cannot hold the text. It puts no
// byte-order mark in front, so cases that need one prepend it. The check is non-fatal because
// gtest's fatal assertions need a function returning void.
QByteArray encoded(const QString& text, platform::StringEncoding encoding)
{
    QByteArray bytes;
    EXPECT_TRUE(platform::encodeStrictly(text, encoding, &bytes));
    return bytes;
}

// Opens `bytes` from a file, saves it, answers what the file then holds.
QByteArray openThenSave(const QByteArray& bytes, QString* text = nullptr)
{
    // The directory is deleted when this function returns, so the file's contents are read into
    // the result while it still exists. Each call gets its own directory, so no case sees
    // another's file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    writeFile(path, bytes);
    QVDocument document;
    platform::Error error;
    EXPECT_TRUE(
        document.initWithContentsOfURLOfTypeError(platform::URL::fileURLWithPath(path), QVDocument::XMLType, &error))
        << error.description().toStdString();
    // Pins the text path: a document recognised as a property list would be saved in its list
    // form, and the byte comparison would then test something else.
    EXPECT_EQ(document.format(), QVDocumentFormatText);
    // Taken between opening and saving, so the caller sees what decoding gave, before any encoding
    // is done.
    if (text)
        *text = document.XMLText();
    // The target is the URL the document took from being opened, so this also checks that opening
    // sets fileURL.
    EXPECT_TRUE(document.saveToURLOfTypeForSaveOperationError(document.fileURL(), QVDocument::XMLType,
                                                              QVDocument::SaveOperation, &error))
        << error.description().toStdString();
    return readFile(path);
}

}  // namespace

TEST(DocumentEncoding, OpenThenSaveGivesTheSameBytesWhenTheDeclarationNamesTheEncoding)
{
    // The characters differ in width: in UTF-8 ë takes two bytes, € and ∑ three and 𝄞 four, while
    // in UTF-16 𝄞 is a surrogate pair. An encoder that works unit by unit would break on the last.
    const QString body = QStringLiteral("<a>Zoë € 𝄞 ∑</a>");
    // Puts the same line end after the declaration and after the body. The body is appended after
    // arg() has run, so its text is never searched for placeholders.
    auto doc = [&](const char* name, const char* ends = "\n") {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>%2").arg(QLatin1String(name), QLatin1String(ends))
            + body + QLatin1String(ends);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The older character sets need texts of their own, since none of them holds every character
    // of the body above; ISO-8859-1, for one, has no €, 𝄞 or ∑. This text also mixes CR LF with a
    // final lone CR.
    const QString latin = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a>Zoë ß</a>\r");
    const QString japanese = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a>日本語テキスト</a>\n");
    const QString cyrillic = QStringLiteral("<?xml version=\"1.0\" encoding=\"KOI8-R\"?>\n<a>Привет</a>\n");
    const QString ebcdic = QStringLiteral("<?xml version=\"1.0\" encoding=\"IBM037\"?>\n<a>text</a>\n");
    // Literals that contain NUL carry an explicit length, as a plain C string would stop at the
    // first NUL: "<a>", NUL, CR and "</a>" make 3 + 1 + 1 + 4 = 9 bytes. The UTF-32 little-endian
    // mark begins with the two bytes of the UTF-16 little-endian mark, so detection has to tell FF
    // FE 00 00 from FF FE.
    const Case cases[] = {
        {"UTF-8 without declaration, LF", QStringLiteral("<a>Zoë 𝄞</a>\n").toUtf8()},
        {"UTF-8 with mark, CR LF", "\xEF\xBB\xBF" + QStringLiteral("<a>Zoë 𝄞</a>\r\n<b/>\r\n").toUtf8()},
        {"UTF-8 declared, CR", doc("UTF-8", "\r").toUtf8()},
        {"UTF-8 declared, mixed ends",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>\n𝄞\r</a>\r\n\n").toUtf8()},
        {"UTF-16 LE with mark", "\xFF\xFE" + encoded(doc("UTF-16", "\r\n"), platform::UTF16LittleEndianStringEncoding)},
        {"UTF-16 BE with mark", "\xFE\xFF" + encoded(doc("UTF-16"), platform::UTF16BigEndianStringEncoding)},
        {"UTF-16LE without mark", encoded(doc("UTF-16LE"), platform::UTF16LittleEndianStringEncoding)},
        {"UTF-16BE without mark", encoded(doc("UTF-16BE", "\r"), platform::UTF16BigEndianStringEncoding)},
        {"UTF-32 LE with mark",
         QByteArray("\xFF\xFE\0\0", 4) + encoded(doc("UTF-32"), platform::UTF32LittleEndianStringEncoding)},
        {"UTF-32 BE with mark",
         QByteArray("\0\0\xFE\xFF", 4) + encoded(doc("UTF-32"), platform::UTF32BigEndianStringEncoding)},
        {"ISO-8859-1", encoded(latin, platform::ISOLatin1StringEncoding)},
        {"windows-1252",
         encoded(QStringLiteral("<?xml version='1.0' encoding='windows-1252'?><a>€ “q”</a>"),
                 platform::WindowsCP1252StringEncoding)},
        {"Shift_JIS", encoded(japanese, platform::ShiftJISStringEncoding)},
        {"KOI8-R", encoded(cyrillic, platform::stringEncodingForIANACharSetName(QStringLiteral("KOI8-R")))},
        {"EBCDIC", encoded(ebcdic, platform::EBCDICCP037StringEncoding)},
        // A declaration read in Latin-1 bytes that are also valid UTF-8: the declaration decides.
        {"ISO-8859-1 over UTF-8-looking bytes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>"},
        {"empty", ""},
        {"NUL and lone CR inside text", QByteArray("<a>\0\r</a>", 9)},
    };
    // The input is also the expected output. The trace names the failing row, and the non-fatal
    // check lets the remaining rows run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openThenSave(c.bytes), c.bytes);
    }
}

// Where the bytes and the declaration disagree, or there is none, the text is saved as the
// declaration says, else in UTF-8; the text itself never changes.
TEST(DocumentEncoding, WithoutADeclarationOrAgainstItTheDeclarationDecides)
{
    // Holds a two-byte and a four-byte UTF-8 character and a CR LF, so a changed encoding or line
    // end shows up in the comparison.
    const QString text = QStringLiteral("<a>Zoë 𝄞</a>\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expectedText;
        QByteArray expectedBytes;
    };
    const QString declaredUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + text;
    const QString declaredUTF16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>é</a>");
    // In the fallback row 0xEB would start a three-byte UTF-8 sequence, but "<" follows, so the
    // bytes are not UTF-8 and are read as windows-1252. Saving writes ë as C3 AB, so 10 bytes
    // become 11. In the last row the name UTF-16 gives no byte order and the opened bytes had
    // none; big-endian with a mark is expected. Bytes opened as little-endian UTF-16 keep their
    // order in the test above.
    const Case cases[] = {
        {"UTF-16 with mark, no declaration", "\xFF\xFE" + encoded(text, platform::UTF16LittleEndianStringEncoding),
         text, text.toUtf8()},
        {"windows-1252 fallback, no declaration", "<a>Zo\xEB</a>", QStringLiteral("<a>Zoë</a>"),
         QStringLiteral("<a>Zoë</a>").toUtf8()},
        {"UTF-16 bytes declaring UTF-8", "\xFE\xFF" + encoded(declaredUTF8, platform::UTF16BigEndianStringEncoding),
         declaredUTF8, declaredUTF8.toUtf8()},
        {"UTF-8 bytes declaring UTF-16", declaredUTF16.toUtf8(), declaredUTF16,
         "\xFE\xFF" + encoded(declaredUTF16, platform::UTF16BigEndianStringEncoding)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results are checked because they can fail apart: the text shows how the bytes were
        // decoded, the file how the declaration chose the encoding for saving.
        QString read;
        EXPECT_EQ(openThenSave(c.bytes, &read), c.expectedBytes);
        EXPECT_EQ(read, c.expectedText);
    }
}

TEST(DocumentEncoding, ACharacterTheDeclaredEncodingCannotHoldFailsAndLeavesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.xml"));
    const QByteArray original = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>";
    writeFile(path, original);
    // Two ways to fail: ISO-8859-1 has é but no €, and the second declaration names a set that
    // does not exist. The file must survive the first pass unchanged, because the second opens it
    // again.
    for (const QString& edited : {QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>é €</a>"),
                                  QStringLiteral("<?xml version=\"1.0\" encoding=\"no-such-set\"?><a/>")}) {
        SCOPED_TRACE(edited.toStdString());
        QVDocument document;
        platform::Error error;
        ASSERT_TRUE(document.initWithContentsOfURLOfTypeError(platform::URL::fileURLWithPath(path), QVDocument::XMLType,
                                                              &error));
        document.setXMLText(edited);
        // Marks the document edited before the save, so that the later check can show a failed
        // save does not clear that state.
        document.updateChangeCount(QVDocument::ChangeDone);
        EXPECT_FALSE(document.saveDocument(&error));
        EXPECT_EQ(error.domain, platform::CocoaErrorDomain);
        EXPECT_EQ(error.code, 517);
        EXPECT_TRUE(document.isDocumentEdited());
        EXPECT_EQ(readFile(path), original);
        // Saving writes a new file beside the old one, so a failed save must also leave no extra
        // file in the listing.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("latin.xml")});
    }
}

// Saving replaces the file by a new one (written beside it, then renamed over it): a reader
// that holds the old file keeps reading the old bytes whole.
TEST(DocumentEncoding, SavingReplacesTheFileRatherThanRewritingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    writeFile(path, "<a>old</a>");
    // Opened before the save and not yet read, so no old bytes are buffered. What readAll() gives
    // later comes from the file this handle refers to: the old one after a rename, but the new
    // text if the file had been rewritten in place.
    QFile held(path);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    QVDocument document;
    ASSERT_TRUE(
        document.initWithContentsOfURLOfTypeError(platform::URL::fileURLWithPath(path), QVDocument::XMLType, nullptr));
    document.setXMLText(QStringLiteral("<a>new and longer</a>"));
    ASSERT_TRUE(document.saveDocument());
    EXPECT_EQ(held.readAll(), QByteArray("<a>old</a>"));
    EXPECT_EQ(readFile(path), QByteArray("<a>new and longer</a>"));
}
