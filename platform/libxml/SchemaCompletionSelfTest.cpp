/*
 * Compiles a fixed schema, reads a fixed document and compares the completion walk's answers with
 * literal texts. The import bucket is checked first, and the walk runs only when that passed. Each
 * answer is rendered into one string, so a single comparison covers the names, types, paths,
 * attributes, enumerated values and their order. The first problem found travels back as text, and
 * an empty string means that none was found.
 */
#include "platform/libxml/SchemaCompletionSelfTest.h"

#include "platform/libxml/Library.h"
#include "platform/libxml/SchemaCompletions.h"
#include "platform/libxml/SchemaParser.h"
#include "platform/libxml/SchemaPrivateLayouts.h"
#include "platform/libxml/StructuredErrorScope.h"

#include <libxml/hash.h>
#include <libxml/parser.h>

#include <QStringList>

#include <memory>

namespace platform::libxml {

namespace {

// The optional attribute has an anonymous type on purpose: its type name must be found by climbing
// to xs:token, and its values a and b come from facets. The expected texts in checkedWalk() depend
// on the order of the declarations here, since their paths count the global elements.
const char SelfTestSchema[] =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:quorvel:self-test'\n"
    "           targetNamespace='urn:quorvel:self-test' elementFormDefault='qualified'>\n"
    "  <xs:element name='root'>\n"
    "    <xs:complexType>\n"
    "      <xs:sequence>\n"
    "        <xs:element name='head' type='xs:string'/>\n"
    "        <xs:element ref='t:item' maxOccurs='unbounded'/>\n"
    "      </xs:sequence>\n"
    "      <xs:attribute name='id' type='xs:ID' use='required'/>\n"
    "      <xs:attribute name='kind'>\n"
    "        <xs:simpleType><xs:restriction base='xs:token'>\n"
    "          <xs:enumeration value='a'/><xs:enumeration value='b'/>\n"
    "        </xs:restriction></xs:simpleType>\n"
    "      </xs:attribute>\n"
    "    </xs:complexType>\n"
    "  </xs:element>\n"
    "  <xs:element name='item' type='xs:boolean'/>\n"
    "</xs:schema>\n";

// There is no white space between the tags, because checkedWalk() takes the root's first child as
// the head and the next sibling as the item; a blank would put a text node there.
const char SelfTestDocument[] = "<root xmlns='urn:quorvel:self-test' id='r'><head/><item/></root>";

const xmlChar* const SelfTestNamespace = reinterpret_cast<const xmlChar*>("urn:quorvel:self-test");

void ignoreSelfTestProblem(void*, xmlErrorPtr) {}

QString selfTestText(const xmlChar* value)
{
    return value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QStringLiteral("-");
}

// "name@line:type[attribute:type!{values}, ...]" per record, separated by blanks.
QString describedCompletions(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next, int flag)
{
    // The array has room for eight records and the loop is bounded by that as well as by the
    // count.
    SchemaElementCompletion* records[8] = {};
    const int count = SchemaCompletions::elementCompletionsUnchecked(schema, parent, next, flag, records, 8);
    QStringList entries;
    for (int i = 0; i < count && i < 8; ++i) {
        const SchemaElementCompletion* record = records[i];
        QString entry = selfTestText(record->name) + QLatin1Char(':') + QString::number(record->type) + QLatin1Char(':')
                        + selfTestText(record->typeName) + QLatin1Char('@') + selfTestText(record->declarationXPath);
        QStringList attributes;
        for (int a = 0; a < record->attributeCount; ++a) {
            const SchemaElementCompletionAttribute* attribute = record->attributes[a];
            QStringList values;
            for (int v = 0; v < attribute->enumerationCount; ++v)
                values.append(selfTestText(attribute->enumerationValues[v]));
            attributes.append(selfTestText(attribute->name) + QLatin1Char(':') + selfTestText(attribute->typeName) + QLatin1Char('{')
                              + values.join(QLatin1Char(',')) + QLatin1Char('}'));
        }
        entries.append(entry + QLatin1Char('[') + attributes.join(QLatin1Char(',')) + QLatin1Char(']'));
        // The entry holds its own copies of the strings, so the record can be freed as soon as it
        // is rendered.
        SchemaCompletions::freeElementCompletion(records[i]);
    }
    return entries.join(QLatin1Char(' '));
}

QString checkedMainBucket(xmlSchemaPtr schema)
{
    if (!schema->schemasImports)
        return QStringLiteral("the compiled schema has no import table");
    const auto* bucket = static_cast<const mirrored::ImportBucket*>(xmlHashLookup(schema->schemasImports, SelfTestNamespace));
    // The fields read through the mirrored layout are compared with values known by another route:
    // the schema pointer itself, its document and the target namespace. A shifted field would not
    // match them.
    if (!bucket || bucket->type != mirrored::BucketMain || bucket->schema != schema || bucket->doc != schema->doc
        || !xmlStrEqual(bucket->targetNamespace, SelfTestNamespace))
        return QStringLiteral("the main schema bucket does not have the expected layout");
    return {};
}

struct SelfTestExpectation {
    const char* what;
    QString answer;
    const char* expected;
};

QString checkedWalk(xmlSchemaPtr schema, xmlDocPtr document)
{
    const xmlNodePtr root = xmlDocGetRootElement(document);
    const xmlNodePtr head = root ? root->children : nullptr;
    const xmlNodePtr item = head ? head->next : nullptr;
    if (!item)
        return QStringLiteral("the self-test document did not read as expected");
    // The answers are computed while this array is built, so all four walks run before the first
    // comparison. With flag 1 the root lists id and kind, with flag 0 only the required id. After
    // the head the model has only item left to offer, and the boolean item takes text alone, shown
    // as #PCDATA with no type, path or attributes. A dash stands for a null string, as for the
    // root's anonymous type.
    const SelfTestExpectation expectations[] = {
        {"document level", describedCompletions(schema, reinterpret_cast<xmlNodePtr>(document), root, 1),
         "root:1:-@/xs:schema/xs:element[1][id:ID{},kind:token{a,b}] item:1:boolean@/xs:schema/xs:element[2][]"},
        {"before the item", describedCompletions(schema, root, item, 0), "item:1:boolean@/xs:schema/xs:element[2][]"},
        {"the root's own place", describedCompletions(schema, reinterpret_cast<xmlNodePtr>(document), root, 0),
         "root:1:-@/xs:schema/xs:element[1][id:ID{}] item:1:boolean@/xs:schema/xs:element[2][]"},
        {"inside the item", describedCompletions(schema, item, nullptr, 0), "#PCDATA:0:-@-[]"},
    };
    for (const SelfTestExpectation& expectation : expectations) {
        if (expectation.answer != QLatin1String(expectation.expected))
            return QStringLiteral("%1: expected \"%2\", got \"%3\"")
                .arg(QLatin1String(expectation.what), QLatin1String(expectation.expected), expectation.answer);
    }
    return {};
}

}  // namespace

QString SchemaCompletionSelfTest::run()
{
    Library::ensureInitialized();
    // Installed before the schema and the document are parsed and kept until return, so problems
    // met on the way go to the empty handler.
    StructuredErrorScope silence(ignoreSelfTestProblem, nullptr);
    SchemaParser parser(SelfTestSchema, int(sizeof SelfTestSchema - 1), QString(), ignoreSelfTestProblem, nullptr);
    const std::shared_ptr<xmlSchema> schema = parser.parse();
    if (!schema)
        return QStringLiteral("the self-test schema does not compile");
    // The explicit length leaves out the literal's terminating zero. Being declared after the
    // schema, the document is freed before this function lets go of the schema.
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
        xmlReadMemory(SelfTestDocument, int(sizeof SelfTestDocument - 1), "self-test.xml", nullptr, 0), xmlFreeDoc);
    if (!document)
        return QStringLiteral("the self-test document does not read");
    QString problem = checkedMainBucket(schema.get());
    if (problem.isEmpty())
        problem = checkedWalk(schema.get(), document.get());
    return problem;
}

}  // namespace platform::libxml
