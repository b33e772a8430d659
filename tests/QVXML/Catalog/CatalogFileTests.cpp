// A catalog file's entries hold the identifiers and targets libxml2's tree of the file gives,
// the targets made absolute against the xml:base in force where the entry stands, as
// libxml2's own base lookup finds it (nested bases, a web or urn base that ends the walk, a
// base that makes no URI, the file's own address or none), and values that come from the
// file's internal subset (entities, defaulted attributes) or hold references.
#include "QVXML/Catalog/QVCatalogFile.h"

#include <functional>

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

namespace {

const char* const Text = R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog" xml:base="sub/">
  <public publicId="-//A//EN" uri="a.dtd"/>
  <public publicId="-//B//EN" uri="b.dtd" xml:base="dtd/base/"/>
  <public publicId="-//B 1.x//EN" uri="b.dtd" xml:base="dtd/base/"/>
  <group xml:base="../other/" prefer="system">
    <system systemId="s" uri="s.dtd"/>
    <group xml:base="http://example.org/x/">
      <uri name="u" uri="u.xsd" xml:base="y/"/>
      <uri name="absolute" uri="file:///absolute/z.xsd"/>
    </group>
    <rewriteSystem systemIdStartString="http://r/" rewritePrefix="r/"/>
  </group>
  <delegatePublic publicIdStartString="-//D" catalog="d.xml" xml:base="urn:x:"/>
  <nextCatalog catalog="next.xml" xml:base="/root/absolute/"/>
  <public publicId="-//C//EN" uri="c.dtd" xml:base="%zz"/>
</catalog>)";

const char* const FromTheSubset = R"(<!DOCTYPE catalog [
  <!ENTITY folder "entities/">
  <!ATTLIST system xml:base CDATA "defaulted/">
  <!ATTLIST group prefer CDATA "system">
]>
<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <public publicId="-//E &folder;//EN" uri="&folder;e.dtd"/>
  <system systemId="s" uri="s.dtd"/>
  <group><system systemId="t" uri="t&#x2F;t.dtd"/></group>
</catalog>)";

const char* const WithReferences = R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <public publicId="-//A&amp;B//EN" uri="a&amp;b.dtd"/>
  <public publicId="-//C&#38;D//EN" uri="c.dtd" xml:base="x&#47;"/>
  <system p:uri="unbound.dtd" systemId="u" uri="u.dtd"/>
</catalog>)";

// The identifier and target libxml2 itself reads for each of the file's entries, in order
// ("identifier -> target"; none where it makes no target).
std::vector<QString> libxml2Targets(const QByteArray& text, const QByteArray& baseURL)
{
    std::vector<QString> targets;
    xmlDoc* doc = xmlReadMemory(text.constData(), int(text.size()), baseURL.constData(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const std::function<void(xmlNode*)> walk = [&](xmlNode* node) {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (xmlStrEqual(node->name, BAD_CAST "group")) {
                walk(node->children);
                continue;
            }
            xmlChar* target = nullptr;
            for (const char* name : {"uri", "rewritePrefix", "catalog"})
                if (!target)
                    target = xmlGetProp(node, BAD_CAST name);
            xmlChar* identifier = nullptr;
            for (const char* name : {"publicId", "systemId", "name", "publicIdStartString", "systemIdStartString"})
                if (!identifier)
                    identifier = xmlGetProp(node, BAD_CAST name);
            xmlChar* base = xmlNodeGetBase(doc, node);
            xmlChar* built = xmlBuildURI(target, base);
            if (built)
                targets.push_back(QVCatalogRule::normalizePublicID(
                                      QString::fromUtf8(identifier ? reinterpret_cast<const char*>(identifier) : ""))
                                  + " -> " + QString::fromUtf8(reinterpret_cast<const char*>(built)));
            xmlFree(identifier);
            xmlFree(target);
            xmlFree(base);
            xmlFree(built);
        }
    };
    walk(xmlDocGetRootElement(doc)->children);
    xmlFreeDoc(doc);
    return targets;
}

}  // namespace

TEST(CatalogFile, TargetsResolveAgainstTheBasesInForceAsLibxml2FindsThem)
{
    const struct {
        const char* text;
        size_t entries;  // at least
    } files[] = {{Text, 7}, {FromTheSubset, 3}, {WithReferences, 2}};
    for (const auto& file : files) {
        for (const char* baseURL : {"file:///catalogs/catalog.xml", "http://example.com/c/catalog.xml", ""}) {
            SCOPED_TRACE(std::string(baseURL) + "\n" + file.text);
            QVCatalogRuleList rules;
            platform::Error error;
            ASSERT_TRUE(QVCatalogFile::parseRules(file.text, QString::fromUtf8(baseURL), &rules, &error));
            std::vector<QString> read;
            for (const QVCatalogRule& rule : rules)
                read.push_back((rule.name.isNull() ? QString() : rule.name) + " -> " + rule.url);
            EXPECT_EQ(read, libxml2Targets(file.text, baseURL));
            EXPECT_GE(read.size(), file.entries);
        }
    }
    // A group's defaulted preference reaches the entries in it.
    QVCatalogRuleList rules;
    platform::Error error;
    ASSERT_TRUE(QVCatalogFile::parseRules(FromTheSubset, "file:///c.xml", &rules, &error));
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_TRUE(rules[1].preferPublic);
    EXPECT_FALSE(rules[2].preferPublic);
}
