// Our error report against the one libxml2 prints itself, for parser errors of several
// kinds, and for records without a parser context.
#include "platform/libxml/ErrorReport.h"

#include <gtest/gtest.h>

#include <libxml/globals.h>
#include <libxml/xpath.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using platform::libxml::ErrorReport;

void collect(void* data, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    static_cast<QByteArray*>(data)->append(buffer);
}

// What libxml2's default handler prints for reading `text`.
QByteArray libxmlReport(const char* text, const char* url, int options)
{
    QByteArray report;
    xmlSetGenericErrorFunc(&report, collect);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlFreeDoc(xmlCtxtReadMemory(context, text, int(std::strlen(text)), url, nullptr, options));
    xmlFreeParserCtxt(context);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    return report;
}

// Ours, made in the structured handler while the context still stands where the error is.
QByteArray ourReport(const char* text, const char* url, int options)
{
    QByteArray report;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    context->_private = &report;
    context->sax->serror = [](void*, xmlErrorPtr error) {
        auto* ctxt = static_cast<xmlParserCtxtPtr>(error->ctxt);
        static_cast<QByteArray*>(ctxt->_private)->append(ErrorReport::text(error, ctxt).toUtf8());
    };
    xmlFreeDoc(xmlCtxtReadMemory(context, text, int(std::strlen(text)), url, nullptr, options));
    xmlFreeParserCtxt(context);
    return report;
}

TEST(ErrorReport, ParserErrorsReadAsLibxml2PrintsThem)
{
    struct Case {
        const char* text;
        const char* url;
        int options;
    };
    const Case cases[] = {
        {"<r>\n  <a>t\xc3\xa9xt</b>\n</r>", "file:///d/doc.xml", 0},  // mismatched tag, context line and caret
        {"<r>\n\t<a x='1' x='2'/></r>", nullptr, 0},                     // no file name: "Entity: line"
        {"<!DOCTYPE r [<!ENTITY e \"<a>\">]><r>&e;</r>", "e.xml", 0},    // inside an entity's text
        {"<r xmlns:p=''><p:a/></r>", "ns.xml", 0},                       // namespace errors
        {"<!DOCTYPE r [<!ELEMENT r EMPTY>]><r>x</r>", "v.xml", XML_PARSE_DTDVALID},  // validity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray expected = libxmlReport(c.text, c.url, c.options);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(ourReport(c.text, c.url, c.options).toStdString(), expected.toStdString());
    }
}

TEST(ErrorReport, RecordsWithoutParserContext)
{
    xmlNodePtr element = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("item"));
    xmlError error{};
    error.domain = XML_FROM_SCHEMASV;
    error.code = XML_SCHEMAV_CVC_ELT_1;
    error.level = XML_ERR_WARNING;
    error.file = const_cast<char*>("s.xml");
    error.line = 3;
    error.node = element;
    EXPECT_EQ(ErrorReport::text(&error, nullptr).toStdString(), "s.xml:3: element item: Schemas validity warning : out of memory error\n");
    error.message = const_cast<char*>("not expected\n");
    error.file = nullptr;
    EXPECT_EQ(ErrorReport::text(&error, nullptr).toStdString(), "Entity: line 3: element item: Schemas validity warning : not expected\n");
    xmlFreeNode(element);

    // An XPath error points at the failing character of the expression.
    xmlXPathContextPtr xpath = xmlXPathNewContext(nullptr);
    QByteArray report;
    xpath->userData = &report;
    xpath->error = [](void* data, xmlErrorPtr e) { ErrorReport::report(e, nullptr, "Invalid expression", collect, data); };
    xmlXPathFreeObject(xmlXPathEval(reinterpret_cast<const xmlChar*>("count(//a[) + 1"), xpath));
    EXPECT_EQ(report.toStdString(),
              "XPath error : Invalid expression\ncount(//a[) + 1\n          ^\n");
    xmlXPathFreeContext(xpath);
}

}  // namespace
