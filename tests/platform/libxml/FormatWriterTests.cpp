// The writer that indents while it writes is held byte for byte to the older route (indentation
// nodes added to the tree, then libxml2's serializer), in both modes and with a tab unit: on a
// fixture of the spellings where libxml2's serializer has rules of its own, and on every real
// file in the tests' data. The writer leaves the tree as it was.
#include "platform/libxml/FormatDump.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <cstring>

namespace {

using platform::libxml::FormatDump;

constexpr int Quiet = XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

QByteArray written(xmlDocPtr document, int checkForMarkup, const QByteArray& unit, bool laidOut)
{
    QByteArray bytes;
    const FormatDump::Writer write = [&bytes](const char* data, int length) {
        bytes.append(data, length);
        return true;
    };
    const bool ok = laidOut
        ? FormatDump::writeLaidOutInPlace(document, checkForMarkup, write, FormatDump::Encoding::UTF8, unit)
        : FormatDump::writeFormatted(document, checkForMarkup, write, FormatDump::Encoding::UTF8, unit);
    EXPECT_TRUE(ok);
    return bytes;
}

QByteArray plainDump(xmlDocPtr document)
{
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &buffer, &size);
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return bytes;
}

// Both modes and two units: the writer's bytes equal the older route's on a copy, and the
// document is unchanged.
void expectSameAsLaidOut(xmlDocPtr document)
{
    const QByteArray before = plainDump(document);
    for (const QByteArray& unit : {QByteArray("    "), QByteArray("\t")}) {
        for (int checkForMarkup : {1, 0}) {
            SCOPED_TRACE(checkForMarkup ? "format" : "force format");
            xmlDocPtr copy = xmlCopyDoc(document, 1);
            const QByteArray expected = written(copy, checkForMarkup, unit, true);
            xmlFreeDoc(copy);
            ASSERT_FALSE(expected.isEmpty());
            EXPECT_EQ(written(document, checkForMarkup, unit, false).toStdString(), expected.toStdString());
        }
    }
    EXPECT_EQ(plainDump(document), before);
}

// Escapes in text and attribute values (what the parser decodes from character references),
// namespace names holding quotes, "]]>" split over CDATA sections, PIs with and without data,
// an empty comment, entity references in content and attribute values, xml:space, a DOCTYPE
// with an internal subset, markup before and after the root.
const char* const fixture =
    "<?xml version='1.0' standalone='no'?>\n"
    "<!-- before --><?first?>\n"
    "<!DOCTYPE r [<!ENTITY e 'v'><!ATTLIST s xml:space (default|preserve) 'preserve'>]>\n"
    "<r xmlns='u\"v' xmlns:p=\"a'b\" xmlns:q='&quot;&apos;' p:x='1&#10;2&#9;3&#13;&quot;&lt;&gt;&amp;&e;'>\n"
    "  <a>x &lt;&gt;&amp; &#13; y &e; \xc3\xa9</a>\n"
    "  <b> <![CDATA[one]]]]><![CDATA[>two]]> <![CDATA[]]> </b>\n"
    "  <c><?pi?><?pi data?><!----><p:d/></c>\n"
    "  <m> text <i> <j/> </i> tail </m>\n"
    "  <s> <t> <u/> </t> </s>\n"
    "  <w xml:space='preserve'> <x>  <y/> </x><z xml:space='default'> <k/> </z></w>\n"
    "  <e>   </e><f/>\n"
    "</r>\n"
    "<!-- after -->";

TEST(FormatWriter, FixtureAsLaidOut)
{
    xmlDocPtr document = xmlReadMemory(fixture, int(std::strlen(fixture)), "f.xml", nullptr, Quiet);
    ASSERT_TRUE(document);
    expectSameAsLaidOut(document);
    xmlFreeDoc(document);
    // A tree with the entities' content in place of their references, and one without blanks.
    for (int options : {XML_PARSE_NOENT, XML_PARSE_NOBLANKS}) {
        document = xmlReadMemory(fixture, int(std::strlen(fixture)), "f.xml", nullptr, options | Quiet);
        ASSERT_TRUE(document);
        expectSameAsLaidOut(document);
        xmlFreeDoc(document);
    }
}

TEST(FormatWriter, HTMLDocumentAsLaidOut)
{
    const char* html = "<!DOCTYPE html><html><head><script>if (a < b) x();</script></head>"
                       "<body><p>a<br>b &amp; c</p><ul><li>x<li>y</ul><!-- c --></body></html>";
    xmlDocPtr document = htmlReadMemory(html, int(std::strlen(html)), nullptr, "UTF-8",
                                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    ASSERT_TRUE(document);
    expectSameAsLaidOut(document);
    xmlFreeDoc(document);
}

TEST(FormatWriter, RealFilesAsLaidOut)
{
    int files = 0;
    QDirIterator it(QuorvelTest::dataPath(QString()), {"*.xml", "*.xsd", "*.xsl", "*.xhtml", "*.svg"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        xmlDocPtr document = xmlReadMemory(bytes.constData(), int(bytes.size()), "f.xml", nullptr,
                                           XML_PARSE_RECOVER | XML_PARSE_NONET | Quiet);
        if (!document)
            continue;
        SCOPED_TRACE(path.toStdString());
        expectSameAsLaidOut(document);
        xmlFreeDoc(document);
        ++files;
    }
    EXPECT_GT(files, 20);
}

}  // namespace
