// The formatted dump's two modes: "Format" re-indents element-only content and leaves
// elements holding text as they stand; "Force format" also lays out text; xml:space is
// respected; the document's encoding and the document itself are kept.
#include "platform/libxml/FormatDump.h"

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <cstring>

namespace {

using platform::libxml::FormatDump;

// Prefixed to the expected text of each case in Modes; those inputs declare no encoding, so the
// dump names none.
const char* const declaration = "<?xml version=\"1.0\"?>\n";

// Parses the text, dumps it and frees both the document and libxml2's buffer, so callers own only
// the returned bytes. checkForMarkup 1 selects Format and 0 Force format; format 0 turns layout
// off. gtest's ASSERT macros need a void function, so a failed parse is only recorded here and the
// code goes on.
QByteArray dump(const char* text, int format, int checkForMarkup, int readOptions = 0)
{
    xmlDocPtr document = xmlReadMemory(text, int(std::strlen(text)), "f.xml", nullptr, readOptions);
    EXPECT_TRUE(document);
    xmlChar* buffer = nullptr;
    int size = 0;
    FormatDump::dumpFormatMemory(document, &buffer, &size, format, checkForMarkup);
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    xmlFreeDoc(document);
    return bytes;
}

struct Case {
    const char* name;
    const char* input;
    const char* format;       // check for markup: yes
    const char* forceFormat;  // check for markup: no
};

// Indentation is four spaces per depth, counted from the root even through an element that is not
// laid out. In the xml:space case r, pre, d and e have depths 0 to 3: d stays on the line of pre,
// yet its child e gets 12 spaces and its end tag 8. An element holding nothing but text keeps its
// blanks in both modes.
const Case cases[] = {
    {"element-only content is re-indented in both modes",
     "<r>\n  <a>x</a><b>\n<c/></b>  <d/>\n</r>",
     "<r>\n    <a>x</a>\n    <b>\n        <c/>\n    </b>\n    <d/>\n</r>\n",
     "<r>\n    <a>x</a>\n    <b>\n        <c/>\n    </b>\n    <d/>\n</r>\n"},
    {"mixed content: left as it stands, or each text run on a line of its own",
     "<r><p>Hello <b>big</b>  world <i> <u>x</u> </i></p><q/></r>",
     "<r>\n    <p>Hello <b>big</b>  world <i> <u>x</u> </i></p>\n    <q/>\n</r>\n",
     "<r>\n    <p>\n        Hello\n        <b>big</b>\n        world\n        <i>\n            <u>x</u>\n        </i>\n"
     "    </p>\n    <q/>\n</r>\n"},
    {"comments and processing instructions count as markup",
     "<r><!--c--> <?p d?><a/></r>",
     "<r>\n    <!--c-->\n    <?p d?>\n    <a/>\n</r>\n",
     "<r>\n    <!--c-->\n    <?p d?>\n    <a/>\n</r>\n"},
    {"xml:space preserve is never touched, default below it is formatted again",
     "<r><pre xml:space='preserve'> <a/>  <b> <c/> </b><d xml:space='default'> <e/> </d></pre></r>",
     "<r>\n    <pre xml:space=\"preserve\"> <a/>  <b> <c/> </b><d xml:space=\"default\">\n            <e/>\n        </d></pre>\n</r>\n",
     "<r>\n    <pre xml:space=\"preserve\"> <a/>  <b> <c/> </b><d xml:space=\"default\">\n            <e/>\n        </d></pre>\n</r>\n"},
    {"CDATA and entity references are text",
     "<!DOCTYPE r [<!ENTITY e 'v'>]><r><a> <![CDATA[x]]> <b/></a><c>&e;<d/></c></r>",
     "<!DOCTYPE r [\n<!ENTITY e \"v\">\n]>\n<r>\n    <a> <![CDATA[x]]> <b/></a>\n    <c>&e;<d/></c>\n</r>\n",
     "<!DOCTYPE r [\n<!ENTITY e \"v\">\n]>\n<r>\n    <a>\n        <![CDATA[x]]>\n        <b/>\n    </a>\n    <c>\n        &e;\n"
     "        <d/>\n    </c>\n</r>\n"},
    {"text-only, empty and blank elements stay on one line",
     "<r><a> x </a><b/><c>   </c></r>",
     "<r>\n    <a> x </a>\n    <b/>\n    <c>   </c>\n</r>\n",
     "<r>\n    <a> x </a>\n    <b/>\n    <c>   </c>\n</r>\n"},
};

TEST(FormatDump, Modes)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump(c.input, 1, 1).toStdString(), std::string(declaration) + c.format);
        EXPECT_EQ(dump(c.input, 1, 0).toStdString(), std::string(declaration) + c.forceFormat);
    }
}

// Runs each result through the same mode again. The first pass's indentation comes back from the
// parser as blank text, so it has to be replaced, not added to; in Force format the padding around
// Hello must not grow either.
TEST(FormatDump, FormattingTwiceChangesNothing)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray once = dump(c.input, 1, 1);
        EXPECT_EQ(dump(once.constData(), 1, 1), once);
        const QByteArray forced = dump(c.input, 1, 0);
        EXPECT_EQ(dump(forced.constData(), 1, 0), forced);
    }
}

TEST(FormatDump, UnformattedDumpIsLibxml2s)
{
    // The one-space indent would become four spaces if any layout took place, so equality with
    // format 0 shows that checkForMarkup 1 alone changes nothing.
    const char* text = "<r>\n <a>x</a></r>";
    xmlDocPtr document = xmlReadMemory(text, int(std::strlen(text)), "f.xml", nullptr, 0);
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(document, &buffer, &size, 0);
    EXPECT_EQ(dump(text, 0, 1), QByteArray(reinterpret_cast<const char*>(buffer), size));
    xmlFree(buffer);
    xmlFreeDoc(document);
}

TEST(FormatDump, KeepsTheEncodingAndTheDocument)
{
    // The byte E9 is é in Latin-1 and is not valid UTF-8 by itself, so finding that single byte in
    // the dump shows the output is in the declared encoding.
    const char* text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a>\xe9</a></r>";
    xmlDocPtr document = xmlReadMemory(text, int(std::strlen(text)), "f.xml", nullptr, 0);
    xmlChar* before = nullptr;
    int beforeSize = 0;
    // Taken before formatting and compared with a dump made afterwards: indentation nodes left in
    // the tree would show up as extra blanks in the second one.
    xmlDocDumpMemory(document, &before, &beforeSize);
    xmlChar* buffer = nullptr;
    int size = 0;
    FormatDump::dumpFormatMemory(document, &buffer, &size, 1, 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), size),
              QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\n    <a>\xe9</a>\n</r>\n"));
    xmlChar* after = nullptr;
    int afterSize = 0;
    xmlDocDumpMemory(document, &after, &afterSize);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(after), afterSize),
              QByteArray(reinterpret_cast<const char*>(before), beforeSize));
    xmlFree(before);
    xmlFree(after);
    xmlFree(buffer);
    xmlFreeDoc(document);
}

}  // namespace

namespace {

TEST(FormatDump, HTMLDocumentsDumpAsIndentedXML)
{
    const char* html = "<html><body><p>a<br>b</p><ul><li>x<li>y</ul></body></html>";
    xmlDocPtr document = htmlReadMemory(html, int(std::strlen(html)), nullptr, "UTF-8",
                                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    ASSERT_TRUE(document);
    xmlChar* buffer = nullptr;
    int size = 0;
    FormatDump::dumpFormatMemory(document, &buffer, &size, 1, 1);
    const QByteArray xml(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    xmlFreeDoc(document);
    // p holds text and so stays on one line, with the empty br written in XML form.
    EXPECT_TRUE(xml.contains("<p>a<br/>b</p>")) << xml.toStdString();
    // html, body and ul have depths 0, 1 and 2, so ul gets 8 spaces and li 12. The HTML parser
    // closes the first li where the second begins.
    EXPECT_TRUE(xml.contains("\n        <ul>\n            <li>x</li>\n")) << xml.toStdString();
    // Without the recover option libxml2 answers null for text that is not well-formed, so getting
    // a document proves the dump is XML.
    xmlDocPtr reread = xmlReadMemory(xml.constData(), int(xml.size()), "x.xml", nullptr, XML_PARSE_NOERROR);
    EXPECT_TRUE(reread);
    xmlFreeDoc(reread);
}

}  // namespace

namespace {

// libxml2 writes every non-ASCII character of a document without a declared encoding as a
// character reference; formatting keeps the characters (in UTF-8, still without declaring it).
TEST(FormatDump, UndeclaredEncodingKeepsItsCharacters)
{
    EXPECT_EQ(dump("<r><a>\xc3\xa9 \xf0\x9f\x98\x80</a></r>", 1, 1),
              QByteArray("<?xml version=\"1.0\"?>\n<r>\n    <a>\xc3\xa9 \xf0\x9f\x98\x80</a>\n</r>\n"));
    EXPECT_EQ(dump("<?xml version='1.1' standalone='yes'?><r/>", 1, 0),
              QByteArray("<?xml version=\"1.1\" standalone=\"yes\"?>\n<r/>\n"));
}

}  // namespace
