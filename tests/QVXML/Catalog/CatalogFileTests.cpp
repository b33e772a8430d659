// Entry targets of a catalog file are made absolute against the xml:base in force where the
// entry stands, as libxml2's own base lookup finds it (nested bases, a web or urn base that
// ends the walk, a base that makes no URI, the file's own address or none).
#include "QVXML/Catalog/QVCatalogFile.h"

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

// The targets libxml2 itself makes of the file's entries, in order (none where it makes none).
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
            xmlChar* base = xmlNodeGetBase(doc, node);
            xmlChar* built = xmlBuildURI(target, base);
            if (built)
                targets.push_back(QString::fromUtf8(reinterpret_cast<const char*>(built)));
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
    for (const char* baseURL : {"file:///catalogs/catalog.xml", "http://example.com/c/catalog.xml", ""}) {
        SCOPED_TRACE(baseURL);
        QVCatalogRuleList rules;
        platform::Error error;
        ASSERT_TRUE(QVCatalogFile::parseRules(Text, QString::fromUtf8(baseURL), &rules, &error));
        std::vector<QString> read;
        for (const QVCatalogRule& rule : rules)
            read.push_back(rule.url);
        EXPECT_EQ(read, libxml2Targets(Text, baseURL));
        EXPECT_GE(read.size(), 7u);
    }
}
