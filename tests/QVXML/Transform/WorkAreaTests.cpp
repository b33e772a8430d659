/*
 * Exercises the temporary folder that holds the input, stylesheet, results and logs of an XSL
 * transformation, from its creation to its removal. Some tests fill the folder from strings and
 * compare the raw bytes on disk; the last one goes the other way, writing raw bytes and checking
 * the strings that the static readers return. The number of live folders is counted for the whole
 * process, so the exact counts in the first test hold only while no other work area is alive.
 */
#include "QVXML/Transform/QVXSLTransformationWorkArea.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison proves
// something only when the expected bytes are not empty.
QByteArray contentsOf(const platform::URL& url)
{
    QFile file(url.path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Big-endian, after a byte-order mark.
QByteArray utf16WithMark(const QString& text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        // High byte first: '<' is U+003C and becomes 00 3C.
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return bytes;
}

// A failed assertion here returns from this helper alone, and the calling test goes on. The file
// is closed when the helper returns, so its bytes are there for the reader that follows.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(WorkArea, APrivateFolderWithFixedNames)
{
    platform::Error error;
    auto area = QVXSLTransformationWorkArea::workAreaWithError(&error);
    ASSERT_NE(area, nullptr) << error.description().toStdString();
    const QString folder = area->directory().path();
    EXPECT_TRUE(folder.startsWith("/tmp/QuorvelTransform.")) << folder.toStdString();
    EXPECT_EQ(QFileInfo(folder).fileName().size(), 23);  // "QuorvelTransform." and six characters
    // Qt's permission flags take one hexadecimal digit per class, not one octal digit: 0x0070
    // covers the group and 0x0007 the others.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);  // nothing for group and others
    // A trailing slash is dropped so that the joined paths below do not contain a double one.
    const QString base = folder.endsWith(u'/') ? folder.chopped(1) : folder;
    EXPECT_EQ(area->XMLURL().path(), base + "/input.xml");
    EXPECT_EQ(area->XSLURL().path(), base + "/stylesheet.xsl");
    EXPECT_EQ(area->resultsURL().path(), base + "/results.xml");
    EXPECT_EQ(area->outputURL().path(), base + "/output.log");
    EXPECT_EQ(area->errorURL().path(), base + "/errors.log");
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(QVXSLTransformationWorkArea::liveDirectoryCount(), 1);

    // Filling the folder first means that the removal has to delete its contents too, not just an
    // empty directory.
    ASSERT_TRUE(area->populateWithXMLTextXSLTextError("<r/>", "<x/>", &error));
    EXPECT_TRUE(area->removeDirectory(&error));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(QVXSLTransformationWorkArea::liveDirectoryCount(), 0);

    // A work area dropped with its folder still there takes it along.
    area = QVXSLTransformationWorkArea::workAreaWithError(&error);
    // The path is copied out now because the pointer is null after the reset; folder and count
    // must both be settled by the time the reset returns.
    const QString second = area->directory().path();
    ASSERT_TRUE(area->populateWithXMLTextXSLTextError("<r/>", "<x/>", &error));
    area.reset();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(QVXSLTransformationWorkArea::liveDirectoryCount(), 0);
}

TEST(WorkArea, EachTextIsWrittenInTheEncodingItDeclares)
{
    // Without a declaration the text goes out as UTF-8, so é becomes C3 A9 and € becomes E2 82 AC.
    // Declared as ISO-8859-1, é is the single byte E9.
    const struct {
        const char* name;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"none", QStringLiteral("<r>é€</r>"), QByteArray("<r>\xC3\xA9\xE2\x82\xAC</r>")},
        {"Latin-1", QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>é</r>"),
         QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>")},
        {"UTF-16", QStringLiteral("<?xml version='1.0' encoding='UTF-16'?><r/>"),
         utf16WithMark(QStringLiteral("<?xml version='1.0' encoding='UTF-16'?><r/>"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Error error;
        auto area = QVXSLTransformationWorkArea::workAreaWithError(&error);
        ASSERT_NE(area, nullptr);
        // The same text serves as document and as stylesheet, so both files are held to the same
        // bytes.
        ASSERT_TRUE(area->populateWithXMLTextXSLTextError(c.text, c.text, &error)) << error.description().toStdString();
        EXPECT_EQ(contentsOf(area->XMLURL()), c.bytes);
        EXPECT_EQ(contentsOf(area->XSLURL()), c.bytes);
        EXPECT_TRUE(area->removeDirectory(&error));
    }
}

TEST(WorkArea, ATextItsEncodingCannotHoldIsNotWritten)
{
    platform::Error error;
    auto area = QVXSLTransformationWorkArea::workAreaWithError(&error);
    ASSERT_NE(area, nullptr);
    // The euro sign is U+20AC, while ISO-8859-1 ends at U+00FF, so the save has to fail instead of
    // writing a substitute.
    const QString latin1 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>€</r>");
    EXPECT_FALSE(area->populateWithXMLTextXSLTextError(latin1, "<x/>", &error));
    EXPECT_EQ(error.localizedDescription(), "The file “input.xml” couldn’t be saved using text encoding ISO-8859-1.");
    EXPECT_FALSE(QFileInfo::exists(area->XMLURL().path()));
    EXPECT_FALSE(QFileInfo::exists(area->XSLURL().path()));  // the stylesheet is not written after a failure

    // Starting from a blank error keeps the first failure's message from being mistaken for the
    // second's.
    error = platform::Error();
    // The document is valid here, so the failure can come only from the stylesheet; an unknown
    // encoding name fails just as an unencodable character does.
    EXPECT_FALSE(area->populateWithXMLTextXSLTextError("<r/>", "<?xml version=\"1.0\" encoding=\"no-such\"?><x/>", &error));
    EXPECT_TRUE(error.localizedDescription().startsWith("The file “stylesheet.xsl” couldn’t be saved"))
        << error.localizedDescription().toStdString();
    EXPECT_TRUE(area->removeDirectory(&error));
}

TEST(WorkArea, FilesAreReadBackAsXMLOrAsPlainText)
{
    platform::Error error;
    auto area = QVXSLTransformationWorkArea::workAreaWithError(&error);
    ASSERT_NE(area, nullptr);
    const QString path = area->resultsURL().path();
    const struct {
        const char* name;
        // Raw bytes go into the file, and the two strings are what each reader must make of them.
        QByteArray bytes;
        QString asXML;
        QString asText;
    } cases[] = {
        {"declared Latin-1", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>é</r>"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>é</r>")},
        {"UTF-16 with a mark", QByteArray("\xFF\xFEh\0\xE9\0", 6), QStringLiteral("hé"), QStringLiteral("hé")},
        {"UTF-8", QByteArray("caf\xC3\xA9"), QStringLiteral("café"), QStringLiteral("café")},
        {"empty", QByteArray(""), QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(path, c.bytes);
        EXPECT_EQ(QVXSLTransformationWorkArea::XMLTextOfFile(path, &error), c.asXML);
        const QString text = QVXSLTransformationWorkArea::plainTextOfFile(path, &error);
        // An empty string and a null one compare equal in Qt, so the next check alone could not
        // tell an empty file from a failed read.
        EXPECT_FALSE(text.isNull());
        EXPECT_EQ(text, c.asText);
    }
    // A missing file is an error; a log is readable whatever its bytes.
    EXPECT_TRUE(QVXSLTransformationWorkArea::plainTextOfFile(area->outputURL().path(), &error).isNull());
    EXPECT_FALSE(error.isNull());
    // E9 followed by a space is not valid UTF-8, so the reader has to fall back on a single-byte
    // encoding. The expected curly quotes are what 93 and 94 stand for in Windows-1252. The null
    // error pointer must be accepted as well.
    write(path, QByteArray("\xE9 \x93q\x94"));
    EXPECT_EQ(QVXSLTransformationWorkArea::plainTextOfFile(path, nullptr), QStringLiteral("é “q”"));
    EXPECT_TRUE(area->removeDirectory(&error));
}
