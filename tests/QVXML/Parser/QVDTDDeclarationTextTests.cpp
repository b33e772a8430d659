// The content-model printer: it must print what libxml2's own printer prints, without the
// cut that libxml2's fixed buffer makes, for hand-made models and for every element of
// Debian's DocBook 4.5 and XHTML 1.0 Strict DTDs as libxml2 itself reads them.
#include "QVXML/Parser/QVDTDDeclarationText.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <memory>
#include <vector>

namespace {

using DTDPointer = std::unique_ptr<xmlDtd, void (*)(xmlDtdPtr)>;

// libxml2's own reading of a DTD text or file, none of our callbacks involved.
DTDPointer readDTD(const QByteArray& text)
{
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(text.constData(), int(text.size()), XML_CHAR_ENCODING_UTF8);
    return DTDPointer(xmlIOParseDTD(nullptr, input, XML_CHAR_ENCODING_UTF8), &xmlFreeDtd);
}

DTDPointer readDTDFile(const char* path)
{
    return DTDPointer(xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path)), &xmlFreeDtd);
}

std::vector<const xmlElement*> elementsOf(const xmlDtd* DTD)
{
    std::vector<const xmlElement*> elements;
    for (const xmlNode* node = DTD ? DTD->children : nullptr; node; node = node->next) {
        if (node->type == XML_ELEMENT_DECL)
            elements.push_back(reinterpret_cast<const xmlElement*>(node));
    }
    return elements;
}

// What libxml2 prints into a buffer of `size` bytes.
QString libxml2Print(const xmlElementContent* content, int size)
{
    std::vector<char> buffer(size_t(size), '\0');
    xmlSnprintfElementContent(buffer.data(), size, const_cast<xmlElementContentPtr>(content), 1);
    return QString::fromUtf8(buffer.data());
}

constexpr int Unbounded = 1 << 22;

TEST(QVElementContentText, PrintsModelsAsLibxml2Does)
{
    const struct {
        const char* model;
        const char* printed;
    } cases[] = {
        {"(a)", "(a)"},
        {"(a)*", "(a)*"},
        {"(#PCDATA)", "(#PCDATA)"},
        {"(#PCDATA)*", "(#PCDATA)*"},
        {"(#PCDATA|a|x:b)*", "(#PCDATA | a | x:b)*"},
        {"(a?,(b|c)+,d*)", "(a? , (b | c)+ , d*)"},
        {"((a,b),c)", "((a , b) , c)"},
        {"(a,(b,c)*)+", "(a , (b , c)*)+"},
        // libxml2 reads a repeated choice with a member that may repeat as (a | b)*.
        {"(a|(b,c)*)+", "(a | (b , c))*"},
        {"(a,(b|c))", "(a , (b | c))"},
        // libxml2 stores a group that continues a group of its kind as part of it.
        {"(a,(b,c))", "(a , b , c)"},
        {"((a|b)|c)", "((a | b) | c)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const DTDPointer DTD = readDTD(QByteArray("<!ELEMENT e ") + c.model + ">");
        const std::vector<const xmlElement*> elements = elementsOf(DTD.get());
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(QVElementContentText(elements[0]->content), QString::fromLatin1(c.printed));
        EXPECT_EQ(QVElementContentText(elements[0]->content), libxml2Print(elements[0]->content, Unbounded));
    }
    EXPECT_EQ(QVElementContentText(nullptr), QString());
}

TEST(QVElementContentText, ALongModelIsPrintedWhole)
{
    // Libxml2 nests a sequence to the right, one level per member: the printer walks it.
    QStringList members;
    for (int i = 0; i < 20000; ++i)
        members << QStringLiteral("e%1").arg(i);
    const DTDPointer DTD = readDTD("<!ELEMENT e (" + members.join(u',').toUtf8() + ")>");
    const std::vector<const xmlElement*> elements = elementsOf(DTD.get());
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(QVElementContentText(elements[0]->content), u'(' + members.join(QStringLiteral(" , ")) + u')');
    const QString cut = libxml2Print(elements[0]->content, 1024);
    EXPECT_TRUE(cut.contains(QStringLiteral(" ..."))) << cut.right(40).toStdString();
}

TEST(QVElementContentText, EveryElementOfDocBookAndXHTMLAsLibxml2PrintsIt)
{
    const struct {
        const char* path;
        size_t elements;
    } DTDs[] = {
        {"/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd", 406},
        {"/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd", 77},
    };
    int cutByLibxml2 = 0;
    for (const auto& d : DTDs) {
        SCOPED_TRACE(d.path);
        const DTDPointer DTD = readDTDFile(d.path);
        ASSERT_NE(DTD, nullptr);
        const std::vector<const xmlElement*> elements = elementsOf(DTD.get());
        EXPECT_EQ(elements.size(), d.elements);
        for (const xmlElement* element : elements) {
            SCOPED_TRACE(reinterpret_cast<const char*>(element->name));
            if (!element->content)
                continue;
            const QString printed = QVElementContentText(element->content);
            EXPECT_EQ(printed, libxml2Print(element->content, Unbounded));
            if (libxml2Print(element->content, 1024) != printed)
                ++cutByLibxml2;
        }
    }
    // The reason for our own printer: DocBook has many models longer than libxml2's buffer.
    EXPECT_GT(cutByLibxml2, 10);
}

TEST(AttributeDeclarationText, DefaultValuesReadBackAsWritten)
{
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's \"x\"", "\"it's &#34;x&#34;\""},
        {"a < b &#38; &e;", "\"a &#60; b &#38; &e;\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(attribute_default_value(reinterpret_cast<const xmlChar*>(c.value)), QString::fromUtf8(c.written));
    }
    EXPECT_EQ(attribute_default_value(nullptr), QString(""));
    EXPECT_EQ(attribute_type_declaration(99, nullptr), QString(""));
}

}  // namespace
