// Schema completions borrow the specification's compiled schema while a markup thread
// validates with it: both hold the specification's lock, so the answers stay the same.
#include "SchemaCompletionTestSupport.h"

#include "../Grammar/GrammarTestSupport.h"

#include "QVXML/Completion/QVXMLCompletions.h"
#include "QVXML/Grammar/QVXMLSpecification.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// One thread validates the document's text while the test's own thread asks for completions, both
// through the same specification object, and each side checks that its answer is the same in all
// ten rounds.
TEST(SchemaCompletionsThread, CompletionsWhileAnotherThreadValidates)
{
    GrammarTest::setUpXMLLibrary();
    const auto marked = SchemaCompletionTest::markedDocument(
        QStringLiteral("<library xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                       "xsi:noNamespaceSchemaLocation='books.xsd' owner='me'><title>t</title><book id='a'/>^</library>"));
    ASSERT_TRUE(marked.document && marked.text);
    const auto specification = marked.document->XMLSpecification();
    ASSERT_TRUE(specification);
    // Taken before the thread starts, so the validating lambda reads these two strings and never
    // touches `marked`.
    const QString text = marked.text->string();
    const QString URL = marked.document->originalURL().absoluteString();

    std::atomic<int> invalidAnswers = 0;
    std::thread validation([&] {
        for (int round = 0; round < 10; ++round) {
            platform::Error error;
            if (!specification->isValidXMLStringDocumentURLError(text, URL, &error))
                ++invalidAnswers;
        }
    });
    for (int round = 0; round < 10; ++round) {
        const auto items = QVXMLCompletions::
            completionsForXMLStringAtLocationSpecificationInsertLeadingWhitespaceElementsAreSelfClosing(
                marked.text, marked.caret, specification, false, false);
        // EXPECT rather than ASSERT: returning here would destroy a thread not yet joined, which
        // ends the whole process.
        EXPECT_EQ(SchemaCompletionTest::texts(items), QStringLiteral("<note></note>|<book id=\"\"></book>"));
    }
    // The lambda holds the locals by reference, so it must finish before they go; only then is the
    // count final.
    validation.join();
    EXPECT_EQ(invalidAnswers, 0);
}
