/*
 * Checks how an output directory turns source URIs into file names, which encoding its streams
 * get, and what reaches the disk. Name tests use directoryFor, which keeps the output in memory;
 * the last test works with real files in a temporary folder. A name is settled as soon as a URI is
 * asked for or referred to, and a later URI wanting the same name gets a number, so the order of
 * calls within a test matters.
 */
#include "Converter/Output/TRLocalFileOutputDirectory.h"
#include "Converter/Output/TRMemoryOutputDirectory.h"
#include "Converter/Output/TRXMLWriter.h"
#include "QVServices/QVException.h"
#include "platform/StringEncoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace output_directory_tests {

std::unique_ptr<TRMemoryOutputDirectory> directoryFor(const QString& mainSource, const QString& mainFile)
{
    return TRMemoryOutputDirectory::memoryOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
        mainSource, platform::URL::fileURLWithPath(mainFile), "xsd", platform::UTF8StringEncoding, 80, 4);
}

TEST(OutputDirectory, MainFileNameIsTheEscapedLastSegment)
{
    struct Case {
        const char* mainFile;
        const char* expected;
    };
    // The name is escaped for use in a URI, so a space becomes %20, and folders in the path are
    // dropped.
    const Case cases[] = {
        {"QuorvelDerivedSchema.xsd", "QuorvelDerivedSchema.xsd"},
        {"My Schema.xsd", "My%20Schema.xsd"},
        {"/tmp/some/dir/out.xsd", "out.xsd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainFile);
        EXPECT_EQ(directoryFor("EditorDocument", c.mainFile)->filenameForURI("EditorDocument"), c.expected);
    }
}

TEST(OutputDirectory, NamesForSourceURIs)
{
    struct Case {
        const char* mainSource;
        QStringList askedInOrder;
        QStringList expected;
    };
    // The ending taken off is that of the main source: with "main.xml", "other.xml" becomes
    // "other.xsd" but "a.b" keeps its ".b". A name already in use gets a number, counted from 1.
    // The last row runs into the main output file's own name, which is taken from the start.
    const Case cases[] = {
        {"EditorDocument", {"local", "/p"}, {"local.xsd", "p.xsd"}},
        {"EditorDocument", {"http://x/a.b"}, {"a.b.xsd"}},
        {"file:///d/main.xml", {"file:///d/other.xml", "file:///d/a.b"}, {"other.xsd", "a.b.xsd"}},
        {"EditorDocument", {"local", "x/local", "y/local"}, {"local.xsd", "local1.xsd", "local2.xsd"}},
        {"EditorDocument", {"/QuorvelDerivedSchema"}, {"QuorvelDerivedSchema1.xsd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.askedInOrder.join(' ').toStdString());
        auto directory = directoryFor(c.mainSource, "QuorvelDerivedSchema.xsd");
        QStringList names;
        for (const QString& uri : c.askedInOrder)
            names << directory->filenameForURI(uri);
        EXPECT_EQ(names, c.expected);
        // A name once given stays.
        EXPECT_EQ(directory->filenameForURI(c.askedInOrder.front()), c.expected.front());
    }
}

TEST(OutputDirectory, AReferenceSettlesTheNameTheStreamOpensUnder)
{
    auto directory = directoryFor("EditorDocument", "main.xsd");
    EXPECT_EQ(directory->referenceFromSourceURIToSourceURI("EditorDocument", "b/local"), "local.xsd");
    // Asks for the same name between reference and opening. If the reference had not settled it,
    // "local" would get "local.xsd" here and the reference already handed out would point to the
    // wrong file.
    directory->filenameForURI("local");
    directory->openStreamWithSourceURIEncoding("b/local", platform::UTF8StringEncoding);
    EXPECT_EQ(directory->URIMap().value("b/local"), "local.xsd");
    EXPECT_EQ(directory->URIMap().value("local"), "local1.xsd");
}

TEST(OutputDirectory, SetEncodingOverridesWhatADocumentAsksFor)
{
    auto directory = directoryFor("EditorDocument", "main.xsd");
    EXPECT_EQ(directory->openStreamWithSourceURIEncoding("a", platform::ISOLatin1StringEncoding)->encoding(),
              platform::ISOLatin1StringEncoding);
    // Before this call the document's own wish for Latin-1 is honoured; afterwards ASCII wins. The
    // repertoire has to follow, since it tells which characters the encoding can hold.
    directory->setEncoding(platform::ASCIIStringEncoding);
    const TRStreamPtr stream = directory->openStreamWithSourceURIEncoding("b", platform::ISOLatin1StringEncoding);
    EXPECT_EQ(stream->encoding(), platform::ASCIIStringEncoding);
    EXPECT_EQ(stream->characterRepertoire()->encoding(), platform::ASCIIStringEncoding);
}

TEST(CharacterRepertoire, AsksTheEncoderOncePerUnitAndRefusesEncodingsWithoutT)
{
    int questions = 0;
    auto repertoire = TRCharacterRepertoire::characterRepertoireWithEncodingTest(
        platform::ASCIIStringEncoding, [&](const QString& text, platform::StringEncoding encoding) {
            ++questions;
            return platform::canEncodeStrictly(text, encoding);
        });
    ASSERT_TRUE(repertoire);
    // Creating the repertoire may already have asked the encoder, so counting starts afresh here.
    questions = 0;
    EXPECT_TRUE(repertoire->containsCharacter(u'a'));
    EXPECT_TRUE(repertoire->containsCharacter(u'a'));
    EXPECT_FALSE(repertoire->containsCharacter(u'\u00E9'));
    EXPECT_FALSE(repertoire->containsCharacter(u'\u00E9'));
    // Four lookups of two characters make two questions, so a negative answer is remembered as
    // well as a positive one.
    EXPECT_EQ(questions, 2);
    // The surrogate pair for U+1F600, which ASCII cannot hold.
    EXPECT_FALSE(repertoire->containsCharacterAnd(0xD83D, 0xDE00));

    EXPECT_EQ(TRCharacterRepertoire::characterRepertoireWithEncoding(platform::InvalidStringEncoding), nullptr);
    EXPECT_EQ(TRCharacterRepertoire::stringEncodingWithName("utf-8"), platform::UTF8StringEncoding);
}

TEST(LocalFileOutputDirectory, WritesBesideTheMainFileAndReportsAFolderItCannotWrite)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto directory = TRLocalFileOutputDirectory::
        localFileOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
            "EditorDocument", platform::URL::fileURLWithPath(folder.filePath("My Schema.xsd")), "xsd",
            platform::UTF8StringEncoding, 80, 4);
    const TRStreamPtr stream = directory->openStreamWithSourceURIEncoding("EditorDocument", platform::UTF8StringEncoding);
    auto writer = TRXMLWriter::writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
        stream->outputStream(), stream->encoding(), stream->characterRepertoire(), "\n", 4, {});
    writer->startElementWithName("a");
    writer->endElement();
    // The file is read back next, so the writer has to be finished first.
    writer->close();
    // On disk the name keeps its space; the %20 form is for references.
    QFile written(folder.filePath("My Schema.xsd"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n");

    auto missing = TRLocalFileOutputDirectory::
        localFileOutputDirectoryWithMainSourceURIMainOutputURLExtensionEncodingLineLengthIndent(
            "EditorDocument", platform::URL::fileURLWithPath(folder.filePath("no/such/dir/main.xsd")), "xsd",
            platform::UTF8StringEncoding, 80, 4);
    // Opening must not throw, as it stands outside the try block. The error is expected when the
    // writer is created on the stream.
    const TRStreamPtr refused = missing->openStreamWithSourceURIEncoding("EditorDocument", platform::UTF8StringEncoding);
    try {
        TRXMLWriter::writerWithOutputStreamEncodingCharacterRepertoireLineSeparatorIndentTopLevelAttributes(
            refused->outputStream(), refused->encoding(), refused->characterRepertoire(), "\n", 4, {});
        ADD_FAILURE() << "no exception";
    } catch (const QVException& e) {
        EXPECT_EQ(e.name(), "Output stream error");
        EXPECT_TRUE(e.reason().contains("main.xsd"));
    }
}

}  // namespace output_directory_tests
