// Inference over real documents: the stylesheets of the DocBook XSL distribution (one run per
// file, then all of them in one run) and a DocBook 5 article.
#include "InferenceTestSupport.h"

#include "Converter/Inference/TRGrammarPrinter.h"
#include "Converter/Inference/TRInferrer.h"
#include "Converter/Inference/TRInferHandler.h"
#include "common/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace InferenceTest;

namespace {

const char docBookXSLFolder[] = "/usr/share/xml/docbook/stylesheet/docbook-xsl";

// A folder that does not exist gives an empty list, which the test takes as a reason to skip.
QStringList docBookXSLFiles()
{
    QStringList paths;
    QDirIterator files(docBookXSLFolder, {"*.xsl", "*.xml"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << files.next();
    // The iterator promises no order, yet the order of documents can affect the result, for
    // example which prefix a namespace keeps, so the paths are sorted.
    paths.sort();
    return paths;
}

QString realDocumentText(const QString& path)
{
    QFile file(path);
    // An unreadable file gives a null string, which callers catch by asserting that the text is
    // not empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Expects a reader that has already been given its documents, as the grammar covers what was read
// up to this call.
QString printedGrammar(TRInferHandler& reader)
{
    const auto collection = TRInferrer::inferSchemasForURIWithInferHandler(TREditorDocumentURI, reader);
    return TRGrammarPrinter::print(*collection->schemaDocumentMap().value(TREditorDocumentURI)->pattern());
}

QString realDocumentsGrammar(const QStringList& texts)
{
    TRInferHandler reader;
    for (const QString& text : texts)
        reader.processXMLString(text);
    return printedGrammar(reader);
}

// The same documents read from their files.
QString realFilesGrammar(const QStringList& paths)
{
    TRInferHandler reader;
    for (const QString& path : paths)
        reader.processXMLFile(path);
    return printedGrammar(reader);
}

}  // namespace

TEST(RealDocumentInference, DocBookXSLStylesheets)
{
    const QStringList paths = docBookXSLFiles();
    if (paths.isEmpty())
        GTEST_SKIP() << "the DocBook XSL stylesheets are not installed";
    // Lives to the end of the test, so the check for an empty log covers the single runs as well
    // as the combined ones.
    LogCapture capture;
    QStringList texts;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        texts << realDocumentText(path);
        // Stops the whole test at the first file that is empty or cannot be read.
        ASSERT_FALSE(texts.last().isEmpty());
        const auto collection = TRInferrer::inferSchemaForXML(texts.last());
        const QString grammar = TRGrammarPrinter::print(*collection->schemaDocumentMap().value(TREditorDocumentURI)->pattern());
        EXPECT_TRUE(grammar.startsWith("#start = ")) << grammar.left(200).toStdString();
    }
    const QString all = realDocumentsGrammar(texts);
    // The stylesheets and other XML files have different root elements, so the start is a group of
    // alternatives.
    EXPECT_TRUE(all.startsWith("#start = (") && all.contains("element xsl:template {")) << all.left(400).toStdString();
    // A second run with a new reader must give the same text, which would fail if the result hung
    // on hash order or addresses.
    EXPECT_EQ(realDocumentsGrammar(texts), all);
    // Reading the files as bytes must match reading their decoded text.
    EXPECT_EQ(realFilesGrammar(paths), all);
    EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join('\n').toStdString();
}

TEST(RealDocumentInference, DocBook5Article)
{
    const QString text = realDocumentText(QuorvelTest::dataPath("grammar/docbook5-valid.xml"));
    // This article is part of the test data, so its absence is a failure and not a reason to skip.
    ASSERT_FALSE(text.isEmpty());
    const QString grammar = realDocumentsGrammar({text});
    // The root is written in place at the start, with its namespace in braces instead of a prefix.
    EXPECT_TRUE(grammar.startsWith("#start = element {http://docbook.org/ns/docbook}article {")) << grammar.toStdString();
    EXPECT_TRUE(grammar.contains("attribute xml:lang { xsd:NCName }")) << grammar.toStdString();
    EXPECT_EQ(realDocumentsGrammar({text}), grammar);
}
