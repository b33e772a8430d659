// Schema completions on a real schema against a brute-force oracle: at each place of a DocBook 5
// document, every global element is inserted in a copy cut after the place, and libxml2's own
// validator says whether the parent's content model takes it there. The completion list must
// name exactly the elements the validator takes. Skipped when the DocBook 5 schemas are not
// installed (package docbook5-xml).
#include "platform/libxml/SchemaCompletions.h"

#include "platform/libxml/SchemaComponents.h"
#include "platform/libxml/SchemaParser.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

#include <libxml/parser.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

using platform::libxml::SchemaCompletions;
using platform::libxml::SchemaComponents;
using platform::libxml::SchemaElementCompletion;
using platform::libxml::SchemaParser;

const char DocBookSchemaPath[] = "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd";

using OracleDocument = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;
using NameSet = std::set<std::string>;

// Gives "name|uri", or the bare name without a namespace, so that elements of the same name in two
// namespaces stay apart in a NameSet. Both sides of the comparison must build their keys here, or
// equal elements would look different.
std::string oracleKey(const xmlChar* name, const xmlChar* namespaceURI)
{
    std::string key = reinterpret_cast<const char*>(name);
    if (namespaceURI)
        key += std::string("|") + reinterpret_cast<const char*>(namespaceURI);
    return key;
}

std::vector<xmlNodePtr> elementChildren(xmlNodePtr parent)
{
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            children.push_back(child);
    }
    return children;
}

// Document order with the element itself first: a root holding b and c, where b holds d, gives
// root, b, d, c.
std::vector<xmlNodePtr> allElements(xmlNodePtr element)
{
    std::vector<xmlNodePtr> elements{element};
    for (xmlNodePtr child : elementChildren(element)) {
        const std::vector<xmlNodePtr> below = allElements(child);
        elements.insert(elements.end(), below.begin(), below.end());
    }
    return elements;
}

// The child indexes (over all node kinds) leading from the root element to `node`.
std::vector<int> childIndexPath(xmlNodePtr node)
{
    std::vector<int> path;
    // The loop ends at the root element, whose parent is the document node and not an element, so
    // the root itself has an empty path. The second node under the root's first node gives {0, 1}.
    for (; node->parent && node->parent->type == XML_ELEMENT_NODE; node = node->parent) {
        int index = 0;
        for (xmlNodePtr sibling = node->parent->children; sibling != node; sibling = sibling->next)
            ++index;
        path.push_back(index);
    }
    // The indexes were gathered from the node upwards, while followIndexPath() walks down from the
    // root.
    std::reverse(path.begin(), path.end());
    return path;
}

// Nothing is checked on the way down, so the path must come from childIndexPath() on this document
// or on one of the same shape.
xmlNodePtr followIndexPath(xmlDocPtr document, const std::vector<int>& path)
{
    xmlNodePtr node = xmlDocGetRootElement(document);
    for (const int index : path) {
        node = node->children;
        for (int i = 0; i < index; ++i)
            node = node->next;
    }
    return node;
}

// Travels through the validation as the error handler's user data: `inserted` is the one node
// whose errors count, `refused` the answer.
struct OracleVerdict {
    xmlNodePtr inserted = nullptr;
    bool refused = false;
};

void noteRefusal(void* data, xmlErrorPtr error)
{
    auto* verdict = static_cast<OracleVerdict*>(data);
    // The copy can have other errors, for instance attributes or content that the empty inserted
    // element lacks, and those say nothing about the parent's content model. The match rests on
    // the wording of libxml2's message: if that changed, every candidate would count as accepted.
    if (error->node == verdict->inserted && error->message && std::strstr(error->message, "This element is not expected"))
        verdict->refused = true;
}

class SchemaCompletionOracle {
public:
    // The schema and the document are borrowed and must outlive the oracle.
    SchemaCompletionOracle(xmlSchemaPtr schema, xmlDocPtr document)
        : m_schema(schema)
        , m_document(document)
        , m_globals(SchemaComponents(schema).instantiableGlobalElements())
    {
    }

    // The global elements libxml2's validator takes as a child of `parent` before `next`
    // (null: at the end), the element children before `next` kept.
    NameSet acceptedAt(xmlNodePtr parent, xmlNodePtr next) const
    {
        NameSet accepted;
        const std::vector<int> parentPath = childIndexPath(parent);
        // -1 cuts nothing. Otherwise `cut` is the number of nodes of any kind before `next`: with
        // text, a, text, b as children and b as `next`, it is 3. The counting loop has no other
        // end than `next`, which must therefore be a child of `parent`.
        int cut = -1;
        if (next) {
            cut = 0;
            for (xmlNodePtr sibling = parent->children; sibling != next; sibling = sibling->next)
                ++cut;
        }
        for (const xmlSchemaElementPtr global : m_globals) {
            if (accepts(parentPath, cut, global))
                accepted.insert(oracleKey(global->name, global->targetNamespace));
        }
        return accepted;
    }

private:
    // Every DocBook element is declared globally, so the parent, copied alone into a document
    // of its own, is validated as it is in place (a small copy keeps the brute force quick).
    bool accepts(const std::vector<int>& parentPath, int cut, xmlSchemaElementPtr global) const
    {
        // Each candidate gets a fresh copy, because the cut and the insertion change the tree. The
        // copied parent becomes the root and is freed with its document.
        const OracleDocument copy(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
        const xmlNodePtr parent = xmlDocCopyNode(followIndexPath(m_document, parentPath), copy.get(), 1);
        xmlDocSetRootElement(copy.get(), parent);
        xmlNodePtr child = parent->children;
        for (int i = 0; child && i < cut; ++i)
            child = child->next;
        // Removes the node at index `cut` and everything after it, so that the candidate is added
        // as the last child: a cut of 3 in five nodes keeps three and frees two. The next sibling
        // is read before the node is freed.
        while (cut >= 0 && child) {
            const xmlNodePtr following = child->next;
            xmlUnlinkNode(child);
            xmlFreeNode(child);
            child = following;
        }
        OracleVerdict verdict;
        verdict.inserted = xmlNewChild(parent, nullptr, global->name, nullptr);
        if (global->targetNamespace) {
            // A prefix already bound to the namespace on the parent is reused; otherwise the
            // inserted element declares one of its own.
            xmlNsPtr ns = xmlSearchNsByHref(copy.get(), parent, global->targetNamespace);
            if (!ns)
                ns = xmlNewNs(verdict.inserted, global->targetNamespace, BAD_CAST "oracle");
            xmlSetNs(verdict.inserted, ns);
        }
        // The context is shared by all candidates and keeps the address of this local verdict
        // after the return, so the handler has to be set again before each validation.
        xmlSchemaSetValidStructuredErrors(m_validation.get(), noteRefusal, &verdict);
        // The result is not used, since the copy may be invalid for reasons that do not concern
        // the inserted element.
        xmlSchemaValidateDoc(m_validation.get(), copy.get());
        return !verdict.refused;
    }

    xmlSchemaPtr m_schema;
    xmlDocPtr m_document;
    std::vector<xmlSchemaElementPtr> m_globals;
    // Initialised from m_schema, which must stay declared before it.
    std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)> m_validation{xmlSchemaNewValidCtxt(m_schema),
                                                                                      xmlSchemaFreeValidCtxt};
};

NameSet completedAt(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next)
{
    std::vector<SchemaElementCompletion*> records(1024, nullptr);
    // With a next node the flag is 1, which asks for what can stand in that node's own place. This
    // matches the oracle, which cuts the next node away too.
    const int count = SchemaCompletions::elementCompletions(schema, parent, next, next ? 1 : 0, records.data(), 1024);
    EXPECT_GE(count, 0);
    // A count at or above the capacity could mean a cut list, and its missing names would look
    // like wrong completions.
    EXPECT_LT(count, 1024);
    NameSet names;
    // The expectations above do not stop the function, so the count is clamped to keep the loop
    // inside the array.
    for (int i = 0; i < std::clamp(count, 0, 1024); ++i) {
        // Type 0 is the text record. The oracle inserts only elements, so it is left out of the
        // names but still freed.
        if (records[size_t(i)]->type != 0)
            names.insert(oracleKey(records[size_t(i)]->name, records[size_t(i)]->namespaceURI));
        SchemaCompletions::freeElementCompletion(records[size_t(i)]);
    }
    return names;
}

// "+name" is a completion the validator refuses, "-name" an element it takes that the completions
// lack.
std::string describedDifference(const NameSet& completed, const NameSet& accepted)
{
    std::string text;
    for (const std::string& name : completed) {
        if (!accepted.count(name))
            text += " +" + name;
    }
    for (const std::string& name : accepted) {
        if (!completed.count(name))
            text += " -" + name;
    }
    return text;
}

TEST(SchemaCompletionOracle, DocBookCompletionsAreWhatTheValidatorAccepts)
{
    if (!QFile::exists(QString::fromLatin1(DocBookSchemaPath)))
        GTEST_SKIP() << "DocBook 5 schemas are not installed";
    const auto parser = SchemaParser::parserForURL(QUrl::fromLocalFile(QString::fromLatin1(DocBookSchemaPath)).toString());
    const std::shared_ptr<xmlSchema> schema = parser->parse();
    ASSERT_TRUE(schema);
    ASSERT_TRUE(SchemaCompletions::isAvailable());
    const QByteArray path = QFile::encodeName(QuorvelTest::dataPath(QStringLiteral("schema-completions/docbook-article.xml")));
    const OracleDocument document(xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    ASSERT_TRUE(document);
    const SchemaCompletionOracle oracle(schema.get(), document.get());

    // Every element at its end, and at the place of its first and last element child.
    for (const xmlNodePtr parent : allElements(xmlDocGetRootElement(document.get()))) {
        // Null stands for the end of the parent. A parent with a single element child has that
        // place tested twice, which does no harm.
        std::vector<xmlNodePtr> places{nullptr};
        const std::vector<xmlNodePtr> children = elementChildren(parent);
        if (!children.empty()) {
            places.push_back(children.front());
            places.push_back(children.back());
        }
        for (const xmlNodePtr next : places) {
            SCOPED_TRACE(std::string(reinterpret_cast<const char*>(parent->name)) + " line "
                         + std::to_string(xmlGetLineNo(parent)) + " before "
                         + (next ? reinterpret_cast<const char*>(next->name) : "the end"));
            const NameSet completed = completedAt(schema.get(), parent, next);
            const NameSet accepted = oracle.acceptedAt(parent, next);
            // An expectation and not an assertion, so that one run reports every place that
            // differs.
            EXPECT_EQ(completed, accepted) << describedDifference(completed, accepted);
        }
    }
}

}  // namespace
