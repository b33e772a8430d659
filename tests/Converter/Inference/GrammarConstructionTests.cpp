/*
 * Compares grammars inferred from small documents with their exact printed text, so a change in
 * naming, ordering or grouping shows up as a plain text difference. The table sends its documents
 * through inferredGrammar, which reads them, infers a schema collection and prints the pattern
 * filed under the main URI. The other two tests call TRInferrer directly: one checks which URI a
 * collection is filed under, the other starts from a schema built by hand instead of one read from
 * a document.
 */
#include "InferenceTestSupport.h"

#include "Converter/Inference/TRGrammarPrinter.h"
#include "Converter/Inference/TRInferrer.h"
#include "Converter/Inference/TRParticles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace InferenceTest;

// An element met under a single parent is written in place, while one met under two parents or
// inside itself becomes a define that is referred to by name. With <r><a><c/></a><b><c/></b></r>,
// a and b are printed inside r, but c gets its own line and both parents hold just the reference
// c.
TEST(GrammarConstruction, GrammarsFromDocuments)
{
    // Two rows turn on name clashes. Joined by a dot, prefix p with b.c and prefix p.b with c
    // would both give p.b.c; the dash keeps p-b.c and p.b-c apart. Where the document binds ns1
    // itself, the attribute ns1:t keeps that binding in use, so the default namespaces are
    // numbered from ns2. In the attribute row, b is on both e elements and so required, z and n:a
    // are on one of the two and so optional, and 'x y' fits no datatype and is printed as text.
    struct Case {
        const char* label;
        const char* document;
        const char* grammar;
    } cases[] = {
        {"empty text", "", ""},
        {"children only under the root stay in place", "<r><a/><b/></r>",
         "#start = element r { (element a { empty }, element b { empty }) }"},
        {"element under two parents gets a define", "<r><a><c/></a><b><c/></b></r>",
         "#start = element r { (element a { c }, element b { c }) }\n"
         "c = element c { empty }"},
        {"recursive element refers to itself", "<r><s><s/></s></r>",
         "#start = element r { s }\n"
         "s = element s { s? }"},
        {"root also met as a child", "<s><s/></s>", "#start = s\ns = element s { s? }"},
        {"an element inside itself keeps each occurrence's children apart", "<g><g><b/></g></g>",
         "#start = g\ng = element g { (g | element b { empty }) }"},
        {"nested deeper, the outer occurrence goes on after the inner one", "<g><a><g><b/></g></a><c/></g>",
         "#start = g\ng = element g { (element b { empty } | (element a { g }, element c { empty })) }"},
        {"bound prefixes joined by a dot",
         "<r xmlns:p='urn:p' xmlns:q='urn:q'><x><p:a/><q:a/></x><y><p:a/><q:a/></y></r>",
         "#start = element r { (element x { (p.a, q.a) }, element y { (p.a, q.a) }) }\n"
         "p.a = element p:a { empty }\n"
         "q.a = element q:a { empty }"},
        {"prefixed names and names in no namespace",
         "<r xmlns:p='urn:p'><x><p:a/><b/></x><y><p:a/><b/></y></r>",
         "#start = element r { (element x { (p.a, b) }, element y { (p.a, b) }) }\n"
         "p.a = element p:a { empty }\n"
         "b = element b { empty }"},
        {"default namespaces get numbered prefixes",
         "<r><x><a xmlns='urn:a'/><b xmlns='urn:b'/></x><y><a xmlns='urn:a'/><b xmlns='urn:b'/></y></r>",
         "#start = element r { (element x { (ns1.a, ns2.b) }, element y { (ns1.a, ns2.b) }) }\n"
         "ns1.a = element ns1:a { empty }\n"
         "ns2.b = element ns2:b { empty }"},
        {"numbering passes over a prefix the document bound",
         "<r xmlns:ns1='urn:z' ns1:t='1'><x><a xmlns='urn:a'/><b xmlns='urn:b'/></x><y><a xmlns='urn:a'/><b xmlns='urn:b'/></y></r>",
         "#start = element r { (attribute ns1:t { xsd:integer }, element x { (ns2.a, ns3.b) }, element y { (ns2.a, ns3.b) }) }\n"
         "ns2.a = element ns2:a { empty }\n"
         "ns3.b = element ns3:b { empty }"},
        {"a colliding dot makes the separator a dash",
         "<r xmlns:p='urn:1' xmlns:p.b='urn:2'><x><p:b.c/><p.b:c/></x><y><p:b.c/><p.b:c/></y></r>",
         "#start = element r { (element x { (p-b.c, p.b-c) }, element y { (p-b.c, p.b-c) }) }\n"
         "p-b.c = element p:b.c { empty }\n"
         "p.b-c = element p.b:c { empty }"},
        {"empty or repeated becomes zero-or-more", "<r><a><c/><c/></a><a/></r>",
         "#start = element r { element a { element c { empty }* }+ }"},
        {"empty among alternatives makes the choice optional", "<r><a><b/></a><a><c/></a><a/></r>",
         "#start = element r { element a { (element b { empty } | element c { empty })? }+ }"},
        {"mixed: text, then refs, then elements by name", "<r><m>t<z/><y/><x/></m><x/></r>",
         "#start = element r { (element m { (text | x | element y { empty } | element z { empty })+ }, x) }\n"
         "x = element x { empty }"},
        {"attributes sorted, no namespace first, before the content",
         "<r xmlns:n='urn:n'><e n:a='1' z='x y' b='2'><c/></e><e b='3'><c/></e></r>",
         "#start = element r { element e { (attribute b { xsd:integer }, attribute z { text }?, "
         "attribute n:a { xsd:integer }?, element c { empty }) }+ }"},
        {"one attribute and empty content stay a group", "<e a='1'/>",
         "#start = element e { (attribute a { xsd:integer }) }"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the trace label tells which row
    // failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(inferredGrammar({c.document}), c.grammar);
    }
}

TEST(GrammarConstruction, MainURIOfTheEntryPoints)
{
    // Text has no URL of its own, and an empty URL list offers none, so both collections fall back
    // to the same fixed URI.
    const auto fromText = TRInferrer::inferSchemaForXML("");
    EXPECT_EQ(fromText->mainURI(), "EditorDocument");
    const auto fromNoURL = TRInferrer::inferSchemasForXMLAtURIs({});
    EXPECT_EQ(fromNoURL->mainURI(), "EditorDocument");
    // Even with nothing read there must be a document under the main URI, because callers such as
    // inferredGrammar dereference that entry without a check.
    ASSERT_TRUE(fromNoURL->schemaDocumentMap().value("EditorDocument"));

    // The first URL names the collection even when it cannot be read.
    QTemporaryDir folder;
    const QString present = folder.filePath("present.xml");
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<caf\xc3\xa9/>");
    // Closing flushes the buffered bytes to disk; the inference below opens the file by its path
    // and could otherwise find it empty.
    file.close();
    LogCapture capture;
    const platform::URL missing = platform::URL::fileURLWithPath(folder.filePath("missing.xml"));
    // The missing file comes first on purpose: the grammar then has to come from the second URL
    // while the collection keeps the name of the first.
    const auto fromURLs = TRInferrer::inferSchemasForXMLAtURIs({missing, platform::URL::fileURLWithPath(present)});
    EXPECT_EQ(fromURLs->mainURI(), missing.absoluteString());
    EXPECT_EQ(TRGrammarPrinter::print(*fromURLs->schemaDocumentMap().value(missing.absoluteString())->pattern()),
              QString("#start = element caf\u00e9 { empty }"));
    // One line for the missing file, and none for the one that was read.
    EXPECT_EQ(capture.lines().size(), 1);
}

TEST(GrammarConstruction, DeclarationWithoutContentOrDatatypeBecomesText)
{
    // What an element left open at the end of its document leaves behind.
    auto schema = std::make_shared<TRSchema>();
    const TRName name("", "open");
    schema->setStart(TRElementParticle::elementParticleWithName(name));
    // The declaration is filed under the same name that the start particle refers to; it has no
    // content model, datatype or attributes.
    schema->elementDeclarations().insertOrAssign(name, std::make_shared<TRElementDeclaration>());
    LogCapture capture;
    const auto inferrer = TRInferrer::inferrerWithSchema(schema);
    EXPECT_EQ(TRGrammarPrinter::print(*inferrer->grammar()), "#start = element open { text }");
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines()[0].contains("has neither content model nor datatype")) << capture.lines()[0].toStdString();
}
