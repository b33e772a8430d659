// The elements a DTD allows as a child at a place: content model only, names owned by the
// caller, for empty parents and parents lacking required attributes too.
#include "platform/libxml/DTDValidElements.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace {

using platform::libxml::DTDValidElements;

const char* const Subset = "<!DOCTYPE r [\n"
                           "<!ELEMENT r (title, para+, section*)>\n"
                           "<!ATTLIST r id CDATA #REQUIRED>\n"
                           "<!ELEMENT title (#PCDATA)>\n"
                           "<!ELEMENT para (#PCDATA|b|i)*>\n"
                           "<!ELEMENT section ANY>\n"
                           "<!ELEMENT b (#PCDATA)>\n"
                           "<!ELEMENT i (#PCDATA)>\n"
                           "<!ELEMENT br EMPTY>\n"
                           "<!ELEMENT p:x (title?, b)>\n"
                           "]>\n";

struct Answer {
    int count = 0;
    QStringList names;
};

// The answer for the first node `parentPath` selects, before its child `nextPath` selects
// (relative to the parent; empty: at the end).
Answer validElements(const QByteArray& body, const char* parentPath, const char* nextPath, int max = 64)
{
    const QByteArray text = QByteArray(Subset) + body;
    xmlDocPtr document = xmlReadMemory(text.constData(), int(text.size()), "t.xml", nullptr, XML_PARSE_NOENT);
    EXPECT_NE(document, nullptr);
    if (!document)
        return {};
    xmlXPathContextPtr xpath = xmlXPathNewContext(document);
    xmlXPathRegisterNs(xpath, reinterpret_cast<const xmlChar*>("p"), reinterpret_cast<const xmlChar*>("urn:p"));
    const auto first = [&](const char* path, xmlNodePtr from) -> xmlNodePtr {
        xpath->node = from;
        xmlXPathObjectPtr found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), xpath);
        xmlNodePtr node = found && found->nodesetval && found->nodesetval->nodeNr ? found->nodesetval->nodeTab[0] : nullptr;
        xmlXPathFreeObject(found);
        return node;
    };
    xmlNodePtr parent = first(parentPath, reinterpret_cast<xmlNodePtr>(document));
    xmlNodePtr next = *nextPath ? first(nextPath, parent) : nullptr;
    std::vector<xmlChar*> nameSlots(size_t(max), nullptr);
    Answer answer;
    answer.count = DTDValidElements::validElementsForParentNextNamesMax(parent, next, nameSlots.data(), max);
    for (int i = 0; i < answer.count; ++i) {
        answer.names.append(QString::fromUtf8(reinterpret_cast<const char*>(nameSlots[size_t(i)])));
        xmlFree(nameSlots[size_t(i)]);  // ours to free: never borrowed from the DTD
    }
    xmlXPathFreeContext(xpath);
    xmlFreeDoc(document);
    return answer;
}

TEST(DTDValidElements, NamesAllowedAtAPlace)
{
    struct Case {
        const char* name;
        const char* body;
        const char* parent;
        const char* next;
        QStringList expected;
    } cases[] = {
        // An empty parent lacking its required attribute still gets its first child.
        {"empty parent", "<r/>", "/r", "", {"title"}},
        {"after the title", "<r><title/></r>", "/r", "", {"para"}},
        {"at the end", "<r><title/><para/></r>", "/r", "", {"para", "section"}},
        {"between children", "<r><title/><para/></r>", "/r", "para", {"para"}},
        {"before the first child", "<r><title/><para/></r>", "/r", "title", {}},
        {"children before already wrong", "<r><para/></r>", "/r", "", {}},
        {"mixed content", "<r><title/><para>t</para></r>", "/r/para", "", {"#PCDATA", "b", "i"}},
        {"ANY", "<r><title/><para/><section/></r>", "/r/section", "",
         {"r", "title", "para", "section", "b", "i", "br", "p:x"}},
        {"prefixed parent", "<r><title/><para/><section><p:x xmlns:p='urn:p'/></section></r>", "//p:x", "",
         {"title", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = validElements(c.body, c.parent, c.next);
        EXPECT_EQ(answer.count, c.expected.size());
        EXPECT_EQ(answer.names, c.expected);
    }
}

TEST(DTDValidElements, NothingOrFailure)
{
    EXPECT_EQ(validElements("<r><title/><para/><section><br/></section></r>", "//br", "").count, 0) << "EMPTY";
    EXPECT_EQ(validElements("<r><title/><para/><section><undeclared/></section></r>", "//undeclared", "").count, -1);
    EXPECT_EQ(validElements("<r><title/><para/></r>", "/r/title", "../para").count, -1) << "next is not a child";
    EXPECT_EQ(validElements("<r><title/><para/><section/></r>", "/r/section", "", 3).names,
              QStringList({"r", "title", "para"}))
        << "at most the capacity";
    EXPECT_EQ(DTDValidElements::validElementsForParentNextNamesMax(nullptr, nullptr, nullptr, 4), -1);
}

}  // namespace
