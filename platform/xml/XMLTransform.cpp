/*
 * Compiles a stylesheet from bytes, runs it on a copy of the input and returns the result both as
 * a wrapped tree and as serialised bytes. Messages raised on the way are collected in one capture,
 * from which the error of a failed step is built. The libxml2 and libxslt objects are released by
 * hand on each exit path, so their ownership and the order of the free calls matter.
 */
#include "platform/xml/XMLTransform.h"

#include "platform/libxml/Library.h"
#include "platform/libxml/XSLTGenericErrors.h"

#include "platform/xml/XMLErrorCapture.h"
#include "platform/xml/XMLTree.h"
#include "platform/xml/XMLTreeCopier.h"

#include <libexslt/exslt.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <mutex>

namespace platform::detail {

namespace {

// A printf-style callback for libxslt. It formats twice, first to measure and then to fill, and
// the measuring pass uses a copy because a va_list cannot be read twice.
void transformErrorHandler(void* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    QByteArray message(length > 0 ? length : 0, '\0');
    // The extra byte is for the terminating zero, for which QByteArray keeps room past its size. A
    // negative length from a formatting failure leaves the message empty.
    if (length > 0)
        std::vsnprintf(message.data(), size_t(length) + 1, format, args);
    va_end(args);
    XMLErrorCapture::genericForward(static_cast<XMLErrorCapture*>(context), QString::fromUtf8(message));
}

// Writing files, making folders and the network are refused to the stylesheet.
xsltSecurityPrefs* restrictivePreferences()
{
    xsltSecurityPrefs* preferences = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(preferences, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(preferences, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(preferences, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(preferences, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    return preferences;
}

Error transformError(const XMLErrorCapture& capture, const QString& summary)
{
    return capture.errorWithSummary(summary, XMLErrorCode::XSLT);
}

}  // namespace

std::optional<XMLTransformResult> XMLTransform::apply(const XMLDocument* input, const QByteArray& stylesheet,
                                                      const QString& baseURL, const QVariantMap& arguments,
                                                      Error* error)
{
    static std::once_flag exslt;
    std::call_once(exslt, [] { exsltRegisterAll(); });
    libxml::XSLTGenericErrors::install();  // the capture's scope leaves it to the XSLT user
    XMLErrorCapture capture;

    const QByteArray base = baseURL.toUtf8();
    platform::libxml::Library::ensureInitialized();
    // NONET bars network access while parsing, NOENT substitutes entities and NOCDATA turns CDATA
    // sections into plain text nodes. An empty base is passed as null, meaning no base at all.
    xmlDoc* styleDoc = xmlReadMemory(stylesheet.constData(), stylesheet.size(), base.isEmpty() ? nullptr : base.constData(),
                                     nullptr, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOCDATA);
    if (!styleDoc) {
        setError(error, transformError(capture, QStringLiteral("The stylesheet is not well-formed.")));
        return std::nullopt;
    }
    xsltStylesheet* style = xsltParseStylesheetDoc(styleDoc); // owns styleDoc from here on
    if (!style) {
        // On failure libxslt leaves the document with the caller. After a success
        // xsltFreeStylesheet frees it, so it must not be freed twice.
        xmlFreeDoc(styleDoc);
        setError(error, transformError(capture, QStringLiteral("The stylesheet could not be compiled.")));
        return std::nullopt;
    }

    // libxslt may strip blanks from and number the input; it gets a copy.
    XMLRef<XMLNode> copy = XMLTree::adoptNew(XMLTreeCopier::copyDocument(XMLTree::xmlDocOf(input)));
    xmlDoc* source = XMLTree::xmlDocOf(copy.get());
    xsltTransformContext* context = xsltNewTransformContext(style, source);
    xsltSecurityPrefs* security = restrictivePreferences();
    // The context only borrows the preferences, hence they are freed after it.
    xsltSetCtxtSecurityPrefs(security, context);
    xsltSetTransformErrorFunc(context, &capture, transformErrorHandler);

    // Names and values alternate: a=1 and b=2 give "a", "1", "b", "2" and then a null as end mark.
    // This vector owns the bytes the pointers refer to and must stay unchanged while they are in
    // use.
    std::vector<QByteArray> strings;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        strings.push_back(it.key().toUtf8());
        strings.push_back(it.value().toString().toUtf8());
    }
    std::vector<const char*> parameters;
    for (const QByteArray& s : strings)
        parameters.push_back(s.constData());
    parameters.push_back(nullptr);
    // Quoting passes values as plain strings and not as XPath expressions, so `1+1` arrives as
    // those three characters.
    xsltQuoteUserParams(context, parameters.data());

    xmlDoc* result = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, context);
    // The state is read before the context is freed. A stopped or failed run can still leave a
    // partial tree, which is why `result` is freed on the failure path; xmlFreeDoc accepts null.
    const bool failed = !result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED;
    QByteArray output;
    if (!failed) {
        xmlChar* text = nullptr;
        int length = 0;
        if (xsltSaveResultToString(&text, &length, result, style) == 0 && text)
            output = QByteArray(reinterpret_cast<const char*>(text), length);
        xmlFree(text);
    }
    xsltFreeTransformContext(context);
    xsltFreeSecurityPrefs(security);

    if (failed) {
        xmlFreeDoc(result);
        xsltFreeStylesheet(style);
        setError(error, transformError(capture, QStringLiteral("The transformation failed.")));
        return std::nullopt;
    }
    // The result document now belongs to the returned wrapper and is not freed here.
    XMLTransformResult transformed{XMLTree::adoptParsedDocument(result), output};
    xsltFreeStylesheet(style);
    return transformed;
}

}  // namespace platform::detail
