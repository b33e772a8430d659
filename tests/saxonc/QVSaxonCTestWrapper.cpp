// A libQVSaxonC.so for the Saxon-C transformer's tests: our wrapper interface implemented over
// libxslt, so that every step of the transformer runs for real. The user's library it serves
// must have been loaded by the caller before (as the transformer does).
#include "QVXML/Transform/QVSaxonCInterface.h"

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxslt/imports.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <string>

struct QVSaxonCInstance {
    std::string saxonLibraryPath;
};

struct QVSaxonCStylesheet {
    xsltStylesheetPtr stylesheet;
};

namespace {

// Allocates with malloc because the strings leave through a C interface and are released with
// std::free. The size comes from the string, not from strlen, so a result with zero bytes inside
// is copied whole; the extra byte is the terminator.
char* copyOf(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The libraries may deliver one message in several calls, so the pieces are appended as they come,
// with no separator. A piece longer than 4095 bytes is cut.
void collect(void* messages, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    static_cast<std::string*>(messages)->append(buffer);
}

void collectStructured(void* messages, xmlErrorPtr error)
{
    if (error && error->message)
        static_cast<std::string*>(messages)->append(error->message);
}

// libxml2's and libxslt's messages go to `messages` while it lives.
class Capture {
public:
    // The initializers read the current handlers before the body replaces them. The string must
    // outlive this object, since both handlers write to it.
    explicit Capture(std::string* messages)
        : m_generic(xsltGenericError), m_genericContext(xsltGenericErrorContext),
          m_structured(xmlStructuredError), m_structuredContext(xmlStructuredErrorContext)
    {
        xsltSetGenericErrorFunc(messages, &collect);
        xmlSetStructuredErrorFunc(messages, &collectStructured);
    }
    ~Capture()
    {
        // The handlers are shared by the libraries' other users in the thread or process, so the
        // previous ones go back with their contexts.
        xsltSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }

private:
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

std::string pathOfFileURL(const char* url)
{
    const std::string text = url ? url : "";
    if (text.rfind("file://", 0) != 0)
        return text;
    char* unescaped = xmlURIUnescapeString(text.c_str() + 7, 0, nullptr);
    const std::string path = unescaped ? unescaped : "";
    xmlFree(unescaped);
    return path;
}

}  // namespace

extern "C" {

int QVSaxonCInterfaceVersion(void)
{
    return QVSAXONC_INTERFACE_VERSION;
}

QVSaxonCInstance* QVSaxonCSharedInstance(const char* saxonLibraryPath, char** message)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so this checks
    // the caller's work without loading anything. The message is written only on failure.
    void* loaded = dlopen(saxonLibraryPath, RTLD_NOW | RTLD_NOLOAD);
    if (!loaded) {
        *message = copyOf(std::string("the Saxon-C library is not loaded: ") + saxonLibraryPath);
        return nullptr;
    }
    dlclose(loaded);  // the reference RTLD_NOLOAD added
    // One instance per library path, kept until the process ends. A map does not move its
    // elements, so a pointer handed out stays valid when other paths are added, and the same path
    // gives the same pointer again.
    static auto* instances = new std::map<std::string, QVSaxonCInstance>;
    QVSaxonCInstance& instance = (*instances)[saxonLibraryPath];
    instance.saxonLibraryPath = saxonLibraryPath;
    return &instance;
}

QVSaxonCStylesheet* QVSaxonCCompile(QVSaxonCInstance*, const char* XSLURL, char** messages)
{
    std::string collected;
    xsltStylesheetPtr stylesheet = nullptr;
    {
        // The inner block puts the old handlers back before the collected text is read. Text can
        // also be there after a successful compile, so messages alone do not mean failure.
        Capture capture(&collected);
        stylesheet = xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(pathOfFileURL(XSLURL).c_str()));
    }
    *messages = collected.empty() ? nullptr : copyOf(collected);
    return stylesheet ? new QVSaxonCStylesheet{stylesheet} : nullptr;
}

void QVSaxonCTransform(QVSaxonCStylesheet* stylesheet, const char* XMLURL, QVSaxonCResult* result)
{
    *result = QVSaxonCResult{};
    std::string collected;
    Capture capture(&collected);
    // If the document cannot be read, the result keeps its cleared values and only the messages
    // are filled in.
    xmlDocPtr document = xmlReadFile(pathOfFileURL(XMLURL).c_str(), nullptr, XSLT_PARSE_OPTIONS);
    if (document) {
        xsltTransformContextPtr context = xsltNewTransformContext(stylesheet->stylesheet, document);
        // Errors of a running transformation go through its context, so they need a handler of
        // their own to land in the same text.
        xsltSetTransformErrorFunc(context, &collected, &collect);
        xmlDocPtr output = xsltApplyStylesheetUser(stylesheet->stylesheet, document, nullptr, nullptr, nullptr, context);
        // An output tree can come back even if the transformation was stopped, for example by a
        // terminating xsl:message, so the state is checked as well. Whatever output exists is
        // still returned.
        result->succeeded = output && context->state == XSLT_STATE_OK;
        if (output) {
            xmlChar* text = nullptr;
            int length = 0;
            // An output without content succeeds with a null text; results then stays null and the
            // length 0.
            if (xsltSaveResultToString(&text, &length, output, stylesheet->stylesheet) == 0 && text) {
                result->results = copyOf(std::string(reinterpret_cast<const char*>(text), size_t(length)));
                result->resultsLength = size_t(length);
            }
            xmlFree(text);
            const xmlChar* encoding = nullptr;
            // Looks for the output encoding in the stylesheet and then in the ones it imports.
            XSLT_GET_IMPORT_PTR(encoding, stylesheet->stylesheet, encoding)
            if (encoding)
                result->resultsEncoding = copyOf(reinterpret_cast<const char*>(encoding));
            xmlFreeDoc(output);
        }
        // The context refers to the document, so it is freed first.
        xsltFreeTransformContext(context);
        xmlFreeDoc(document);
    }
    result->messages = collected.empty() ? nullptr : copyOf(collected);
}

void QVSaxonCFreeStylesheet(QVSaxonCStylesheet* stylesheet)
{
    if (!stylesheet)
        return;
    xsltFreeStylesheet(stylesheet->stylesheet);
    delete stylesheet;
}

void QVSaxonCFreeResult(QVSaxonCResult* result)
{
    // free() accepts null, so a partly filled result is fine here. Clearing it afterwards makes a
    // second call harmless.
    std::free(result->results);
    std::free(result->resultsEncoding);
    std::free(result->messages);
    *result = QVSaxonCResult{};
}

// For the single strings handed out through the message arguments; results and stylesheets have
// their own functions.
void QVSaxonCFree(void* text)
{
    std::free(text);
}

}  // extern "C"
