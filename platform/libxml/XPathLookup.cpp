/*
 * Evaluates XPath expressions against one borrowed tree through an owned context. Prefixes must be
 * registered before an expression uses them; without a context, registration does nothing and
 * look-ups return null.
 */
#include "platform/libxml/XPathLookup.h"

#include <libxml/xpathInternals.h>

namespace platform::libxml {

namespace {

struct LookupObjectFree {
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};

const xmlChar* lookupText(const QByteArray& text)
{
    return reinterpret_cast<const xmlChar*>(text.constData());
}

}  // namespace

XPathLookup::XPathLookup(xmlDocPtr tree) : m_context(tree ? xmlXPathNewContext(tree) : nullptr) {}

XPathLookup::~XPathLookup()
{
    if (m_context)
        xmlXPathFreeContext(m_context);
}

void XPathLookup::registerNamespace(const QString& prefix, const QString& URI)
{
    // The temporary byte arrays live until the end of the full expression, so both pointers hold
    // during the call.
    if (m_context)
        xmlXPathRegisterNs(m_context, lookupText(prefix.toUtf8()), lookupText(URI.toUtf8()));
}

xmlNodePtr XPathLookup::firstSelectedNode(const QString& path)
{
    if (!m_context || path.isEmpty())
        return nullptr;
    const QByteArray expression = path.toUtf8();
    const std::unique_ptr<xmlXPathObject, LookupObjectFree> result(
        xmlXPathEvalExpression(lookupText(expression), m_context));
    // An expression may also yield a string, number or boolean, which has no node set.
    if (!result || !result->nodesetval || result->nodesetval->nodeNr < 1)
        return nullptr;
    return result->nodesetval->nodeTab[0];
}

bool XPathLookup::isNCName(const QString& name)
{
    // libxml2 returns 0 for a valid name; the second argument, 0, disallows surrounding blanks.
    return !name.isEmpty() && xmlValidateNCName(lookupText(name.toUtf8()), 0) == 0;
}

}  // namespace platform::libxml
