// The editor's deriver over the schema converter: the shared default and what it answers for
// a text.
#include "GrammarTestSupport.h"

#include "QVXML/Grammar/QVXMLSchemaDeriverConverter.h"
#include "QVXML/Grammar/QVXMLSchemaDeriverStandIn.h"

#include <gtest/gtest.h>

namespace {

// The deriver returns its result as a map from document name to schema text, and this name is the
// key under which the main text must appear.
const QString derivedName = QStringLiteral("QuorvelDerivedSchema.xsd");

}  // namespace

TEST(SchemaDeriverConverter, IsTheSharedDefaultAndTheStandInStaysInstallable)
{
    EXPECT_NE(std::dynamic_pointer_cast<QVXMLSchemaDeriverConverter>(QVXMLSchemaDeriver::sharedDeriver()), nullptr);
    QVXMLSchemaDeriver::setSharedDeriver(std::make_shared<QVXMLSchemaDeriverStandIn>());
    EXPECT_NE(std::dynamic_pointer_cast<QVXMLSchemaDeriverStandIn>(QVXMLSchemaDeriver::sharedDeriver()), nullptr);
    QVXMLSchemaDeriver::setSharedDeriver(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QVXMLSchemaDeriverConverter>(QVXMLSchemaDeriver::sharedDeriver()), nullptr);
}

TEST(SchemaDeriverConverter, AnswersOneDocumentPerNamespaceWithTheMainOneUnderTheGivenName)
{
    // Starts as true so that the check for false proves the call wrote to it.
    bool hadError = true;
    const QMap<QString, QString> schemas = QVXMLSchemaDeriverConverter().deriveW3CXMLSchemaForXMLTextWithXSDFilename(
        QStringLiteral("<a:r xmlns:a='urn:x:a' xmlns:b='urn:x:b'><b:c/><b:c/><a:d/></a:r>"), derivedName, &hadError);
    EXPECT_FALSE(hadError);
    // The text uses two namespaces, urn:x:a for r and d and urn:x:b for c. The second c adds no
    // document, so the map holds 2.
    ASSERT_EQ(schemas.size(), 2) << QStringList(schemas.keys()).join(' ').toStdString();
    ASSERT_TRUE(schemas.contains(derivedName));
    for (const QString& text : schemas)
        EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))) << text.toStdString();
}
