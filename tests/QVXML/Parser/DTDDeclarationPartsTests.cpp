// Element and attribute declaration nodes made straight from libxml2's reading of a DTD must
// be the nodes that writing the declaration as text and reading that text gives (the DTD
// callbacks take the first way where they can and fall back on the second). Checked for
// every declaration of a DTD full of edge cases and of Debian's DocBook 4.5 and XHTML 1.0
// Strict DTDs, as libxml2 itself reports them.
#include "QVXML/Parser/QVDTDDeclarationText.h"
#include "platform/UTF8Text.h"
#include "platform/xml/XMLDTDNode.h"
#include "platform/xml/XMLTree.h"

#include <gtest/gtest.h>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/valid.h>

namespace {

using platform::XMLDTDNode;
using platform::XMLRef;

struct Comparison {
    int direct = 0;   // made from the parts, and the same as from the text
    int throughText = 0;  // no node from the parts: the callbacks write the text
};

Comparison* g_comparison = nullptr;

void expectSameNode(const XMLRef<XMLDTDNode>& direct, const XMLRef<XMLDTDNode>& fromText, const QString& text)
{
    SCOPED_TRACE(text.toStdString());
    ASSERT_TRUE(fromText);
    EXPECT_EQ(direct->kind(), fromText->kind());
    EXPECT_EQ(direct->XMLString(), fromText->XMLString());
    EXPECT_EQ(direct->name(), fromText->name());
    EXPECT_EQ(direct->elementName(), fromText->elementName());
    EXPECT_EQ(direct->DTDKind(), fromText->DTDKind());
    EXPECT_EQ(direct->stringValue(), fromText->stringValue());
    EXPECT_EQ(direct->enumerations(), fromText->enumerations());
    // The text of a qualified name hides how it was split: the parts themselves.
    const auto parts = [](const XMLRef<XMLDTDNode>& node) {
        const xmlNode* decl = platform::detail::XMLTree::xmlNodeOf(node.get());
        const auto text = [](const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : "(none)"; };
        if (decl->type == XML_ATTRIBUTE_DECL) {
            const auto* a = reinterpret_cast<const xmlAttribute*>(decl);
            return text(a->prefix) + " " + text(a->name) + " " + text(a->elem);
        }
        const auto* e = reinterpret_cast<const xmlElement*>(decl);
        return text(e->prefix) + " " + text(e->name);
    };
    EXPECT_EQ(parts(direct), parts(fromText));
}

// As the parser's element callback writes the declaration: named "name", renamed after.
void elementDecl(void*, const xmlChar* name, int type, xmlElementContentPtr content)
{
    QString model = type == XML_ELEMENT_TYPE_ANY ? QStringLiteral("ANY")
                  : content                      ? QVElementContentText(content)
                                                 : QStringLiteral("EMPTY");
    const QString text = QStringLiteral("<!ELEMENT name %1>").arg(model);
    XMLRef<XMLDTDNode> fromText = XMLDTDNode::DTDNodeWithXMLString(text);
    XMLRef<XMLDTDNode> direct = XMLDTDNode::elementDeclarationWithContent(name, type, content);
    if (!direct) {
        ++g_comparison->throughText;
        return;
    }
    ++g_comparison->direct;
    const QString fullName = platform::stringFromUTF8(name);
    if (fromText)
        fromText->setName(fullName);
    direct->setName(fullName);
    expectSameNode(direct, fromText, text);
}

void attributeDecl(void*, const xmlChar* elementName, const xmlChar* name, int type, int defaultKind,
                   const xmlChar* defaultValue, xmlEnumerationPtr enumeration)
{
    const std::unique_ptr<xmlEnumeration, void (*)(xmlEnumerationPtr)> owned(enumeration, &xmlFreeEnumeration);
    const QString text = QStringLiteral("<!ATTLIST ") + platform::stringFromUTF8(elementName) + u' '
                       + platform::stringFromUTF8(name) + u' ' + attribute_type_declaration(type, enumeration) + u' '
                       + attribute_default_keyword(defaultKind) + u' ' + attribute_default_value(defaultValue) + u'>';
    XMLRef<XMLDTDNode> direct =
        XMLDTDNode::attributeDeclarationWithDefinition(elementName, name, type, defaultKind, defaultValue, enumeration);
    if (!direct) {
        ++g_comparison->throughText;
        return;
    }
    ++g_comparison->direct;
    expectSameNode(direct, XMLDTDNode::DTDNodeWithXMLString(text), text);
}

xmlSAXHandler comparingHandler()
{
    xmlSAXHandler sax;
    xmlSAXVersion(&sax, 2);
    sax.elementDecl = elementDecl;
    sax.attributeDecl = attributeDecl;
    return sax;
}

Comparison compareText(const QByteArray& text)
{
    Comparison comparison;
    g_comparison = &comparison;
    xmlSAXHandler sax = comparingHandler();
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(text.constData(), int(text.size()), XML_CHAR_ENCODING_UTF8);
    xmlFreeDtd(xmlIOParseDTD(&sax, input, XML_CHAR_ENCODING_UTF8));
    g_comparison = nullptr;
    return comparison;
}

Comparison compareFile(const char* path)
{
    Comparison comparison;
    g_comparison = &comparison;
    xmlSAXHandler sax = comparingHandler();
    xmlFreeDtd(xmlSAXParseDTD(&sax, nullptr, reinterpret_cast<const xmlChar*>(path)));
    g_comparison = nullptr;
    return comparison;
}

}  // namespace

TEST(DTDDeclarationParts, EdgeCasesMatchTheNodesReadFromText)
{
    const QByteArray DTD = R"(
        <!NOTATION gif SYSTEM "gif">
        <!ELEMENT any ANY>
        <!ELEMENT empty EMPTY>
        <!ELEMENT text (#PCDATA)>
        <!ELEMENT mixed (#PCDATA|a|x:b)*>
        <!ELEMENT x:b (a,(b,c))>
        <!ELEMENT nested ((a|b),c)+>
        <!ELEMENT occurs (a?,(b|c)*,d+,(e,f)?)>
        <!ELEMENT choice (a|(b|c)|d)>
        <!ATTLIST any
            plain CDATA #IMPLIED
            required ID #REQUIRED
            fixed CDATA #FIXED "v"
            tokens NMTOKENS "a  b"
            enum (p|q|r) "q"
            note NOTATION (gif) #IMPLIED
            unicode CDATA "été"
            empty CDATA ""
            badid ID "1 2"
            x:prefixed CDATA #IMPLIED
            xml:lang CDATA "en"
            xml:id CDATA #IMPLIED
            x:1odd CDATA #IMPLIED
            quoted CDATA 'say "hi"'
            apos CDATA "it's"
            ref CDATA "a &#38; b"
            char CDATA "line&#10;end"
            less CDATA "1 &#60; 2">
        <!ATTLIST x:b refs IDREFS #IMPLIED ents ENTITIES #IMPLIED>
    )";
    const Comparison comparison = compareText(DTD);
    EXPECT_EQ(comparison.direct, 8 + 14);
    // Odd qualified names and values that reading normalises or expands go through the text.
    EXPECT_EQ(comparison.throughText, 6);
}

TEST(DTDDeclarationParts, DocBookAndXHTMLDeclarationsMatchTheNodesReadFromText)
{
    for (const char* path : {"/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd",
                             "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd"}) {
        SCOPED_TRACE(path);
        const Comparison comparison = compareFile(path);
        EXPECT_GT(comparison.direct, 300);
        EXPECT_LT(comparison.throughText, comparison.direct / 20);
    }
}
