/*
 * Turns a wrapped node into text, either as ordinary XML or in canonical form. For ordinary output
 * the node's kind decides between libxml2's writer and markup assembled here by hand. A document
 * is put together child by child, and a DTD in turn hands its comments and processing instructions
 * back to the writer. Canonical output runs through one helper that needs a document, so a
 * parentless subtree is hung under a temporary one and detached again before that document is
 * freed. The nodes belong to the caller throughout.
 */
#include "platform/xml/XMLSerializer.h"
#include "platform/xml/XMLStrings.h"
#include "platform/libxml/Library.h"

#include "platform/xml/XMLDeclarations.h"
#include "platform/xml/XMLErrorCapture.h"
#include "platform/xml/XMLNamespaces.h"
#include "platform/xml/XMLTree.h"

#include <libxml/c14n.h>
#include <libxml/globals.h>
#include <libxml/xmlsave.h>

namespace platform::detail {

namespace {

// Pretty printing indents by four spaces. libxml2 reads the indent string from a
// per-thread global when a writer is made; it is set for that moment only.
class IndentScope {
public:
    IndentScope() : m_previous(xmlTreeIndentString) { xmlTreeIndentString = "    "; }
    ~IndentScope() { xmlTreeIndentString = m_previous; }

private:
    const char* m_previous;
};

// CompactEmptyElement wins when both flags are set, so expansion needs ExpandEmptyElement alone of
// the two.
bool expandsEmptyElements(quint64 options)
{
    return (options & XMLNodeOptions::ExpandEmptyElement) && !(options & XMLNodeOptions::CompactEmptyElement);
}

// Passed by address as the C14N callback's user data, so it has to outlive the xmlC14NExecute
// call. The apex is borrowed.
struct Subtree {
    const xmlNode* apex;
};

// Whether a node offered by C14N belongs to the subtree being written.
int isInSubtree(void* data, xmlNode* node, xmlNode* parent)
{
    const xmlNode* apex = static_cast<Subtree*>(data)->apex;
    // A namespace declaration has no parent pointer, so the climb starts from the element C14N
    // passes along with it. Attributes start there too.
    const xmlNode* n = (node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE) ? parent : node;
    for (; n; n = n->parent) {
        if (n == apex)
            return 1;
    }
    return 0;
}

// A null `apex` selects the whole document; otherwise isInSubtree filters the nodes. A failed run
// gives a null string, never a partial one.
QString canonicalise(xmlDoc* doc, const xmlNode* apex, bool comments)
{
    XMLErrorCapture capture;
    xmlBuffer* buffer = xmlBufferCreate();
    xmlOutputBuffer* output = xmlOutputBufferCreateBuffer(buffer, nullptr);
    Subtree subtree{apex};
    const int written = xmlC14NExecute(doc, apex ? isInSubtree : nullptr, apex ? &subtree : nullptr, XML_C14N_1_0,
                                       nullptr, comments ? 1 : 0, output);
    // Closing flushes what is still pending into `buffer`, so it comes before the content is read.
    // It does not free `buffer`, which is released separately below.
    xmlOutputBufferClose(output);
    QString result;
    if (written >= 0)
        result = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return result;
}

xmlNode* topOf(xmlNode* node)
{
    while (node->parent)
        node = node->parent;
    return node;
}

}  // namespace

// Line feed, carriage return and tab become character references because a parser turns literal
// ones in an attribute value into spaces. A tab, for instance, is written as a reference to
// character 9 and so survives a round trip.
QString XMLSerializer::escapedAttributeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\n':
            out += QStringLiteral("&#10;");
            break;
        case '\r':
            out += QStringLiteral("&#13;");
            break;
        case '\t':
            out += QStringLiteral("&#9;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString XMLSerializer::subtree(xmlNode* node, quint64 options)
{
    // XML_SAVE_AS_XML keeps XML syntax even for nodes of an HTML document. The declaration is left
    // out because documentString writes its own.
    int saveOptions = XML_SAVE_NO_DECL | XML_SAVE_AS_XML;
    if (options & XMLNodeOptions::PrettyPrint)
        saveOptions |= XML_SAVE_FORMAT;
    if (expandsEmptyElements(options))
        saveOptions |= XML_SAVE_NO_EMPTY;
    XMLErrorCapture capture; // a character the writer cannot encode is reported, not printed
    xmlBuffer* buffer = xmlBufferCreate();
    {
        // The scope has to cover xmlSaveToBuffer, where the indent string is picked up.
        IndentScope indent;
        xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", saveOptions);
        xmlSaveTree(save, node);
        // The close flushes the writer, so the buffer is complete only after this.
        xmlSaveClose(save);
    }
    QString result = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return result;
}

QString XMLSerializer::attributeString(const xmlAttr* attribute)
{
    // The value is rebuilt from the child nodes so that entity references stay references: text
    // `a"` followed by a reference to `x` gives the escaped text and then `&x;`. With no children
    // the value is empty.
    QString value;
    for (const xmlNode* c = attribute->children; c; c = c->next) {
        if (c->type == XML_ENTITY_REF_NODE)
            value += QLatin1Char('&') + xmlText(c->name) + QLatin1Char(';');
        else
            value += escapedAttributeValue(xmlText(c->content));
    }
    return XMLNamespaces::qualifiedName(reinterpret_cast<const xmlNode*>(attribute)) + QStringLiteral("=\"") + value
         + QLatin1Char('"');
}

QString XMLSerializer::DTDString(xmlDtd* dtd, quint64 options)
{
    QString s = QStringLiteral("<!DOCTYPE ") + xmlText(dtd->name);
    if (dtd->ExternalID)
        s += QStringLiteral(" PUBLIC \"") + xmlText(dtd->ExternalID) + QStringLiteral("\" \"") + xmlText(dtd->SystemID)
           + QLatin1Char('"');
    else if (dtd->SystemID)
        s += QStringLiteral(" SYSTEM \"") + xmlText(dtd->SystemID) + QLatin1Char('"');
    // The bracketed internal subset appears only when there is something in it, one declaration
    // per line.
    if (dtd->children) {
        s += QStringLiteral(" [\n");
        for (xmlNode* c = dtd->children; c; c = c->next) {
            if (c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE)
                s += subtree(c, options);
            else
                s += XMLDeclarations::textOf(c);
            s += QLatin1Char('\n');
        }
        s += QLatin1Char(']');
    }
    return s + QLatin1Char('>');
}

QString XMLSerializer::documentString(xmlDoc* doc, quint64 options)
{
    QString s = QStringLiteral("<?xml version=\"") + (doc->version ? xmlText(doc->version) : QStringLiteral("1.0"))
              + QLatin1Char('"');
    if (doc->encoding)
        s += QStringLiteral(" encoding=\"") + xmlText(doc->encoding) + QLatin1Char('"');
    // Only 1 and 0 are written out; libxml2 uses negative values for a document that says nothing
    // about standalone, and those add no text.
    if (doc->standalone == 1)
        s += QStringLiteral(" standalone=\"yes\"");
    else if (doc->standalone == 0)
        s += QStringLiteral(" standalone=\"no\"");
    s += QStringLiteral("?>\n");
    for (xmlNode* c = doc->children; c; c = c->next) {
        s += c->type == XML_DTD_NODE ? DTDString(reinterpret_cast<xmlDtd*>(c), options) : subtree(c, options);
        s += QLatin1Char('\n');
    }
    return s;
}

QString XMLSerializer::XMLString(const XMLNode* node, quint64 options)
{
    // The stored pointer is untyped, so each cast below relies on the wrapper's kind matching the
    // libxml2 structure behind it.
    void* object = XMLTree::object(node);
    switch (node->kind()) {
    case XMLNodeKind::Document:
        return documentString(static_cast<xmlDoc*>(object), options);
    case XMLNodeKind::DTD:
        return DTDString(static_cast<xmlDtd*>(object), options);
    case XMLNodeKind::Attribute:
        return attributeString(static_cast<xmlAttr*>(object));
    case XMLNodeKind::Namespace: {
        auto* ns = static_cast<xmlNs*>(object);
        // A null and an empty prefix both mean the default namespace.
        const QString name = ns->prefix && *ns->prefix ? QStringLiteral("xmlns:") + xmlText(ns->prefix) : QStringLiteral("xmlns");
        return name + QStringLiteral("=\"") + escapedAttributeValue(xmlText(ns->href)) + QLatin1Char('"');
    }
    case XMLNodeKind::EntityDeclaration:
    case XMLNodeKind::AttributeDeclaration:
    case XMLNodeKind::ElementDeclaration:
    case XMLNodeKind::NotationDeclaration:
        return XMLDeclarations::textOf(static_cast<xmlNode*>(object));
    case XMLNodeKind::Invalid:
        return {};
    default:
        return subtree(static_cast<xmlNode*>(object), options);
    }
}

QString XMLSerializer::canonicalString(const XMLNode* node, bool comments)
{
    switch (node->kind()) {
    case XMLNodeKind::Document:
        return canonicalise(XMLTree::xmlDocOf(node), nullptr, comments);
    case XMLNodeKind::Element:
    case XMLNodeKind::Text:
    case XMLNodeKind::Comment:
    case XMLNodeKind::ProcessingInstruction:
        break;
    default:
        // Kinds that are not canonicalised on their own use the plain form without options, and
        // `comments` has no effect on them.
        return XMLString(node, XMLNodeOptions::None);
    }
    xmlNode* apex = XMLTree::xmlNodeOf(node);
    if (xmlDoc* doc = XMLTree::treeDocument(apex))
        return canonicalise(doc, apex, comments);
    // A parentless subtree: lend it a document for the time of the call.
    xmlNode* top = topOf(apex);
    platform::libxml::Library::ensureInitialized();
    xmlDoc* lender = xmlNewDoc(BAD_CAST "1.0");
    auto* lenderNode = reinterpret_cast<xmlNode*>(lender);
    // Only the parent link is lent; the `doc` fields of the nodes stay as they were. It gives C14N
    // a document above the subtree, while the filter still limits output to `apex`, which may lie
    // below `top`.
    top->parent = lenderNode;
    lender->children = lender->last = top;
    const QString result = canonicalise(lender, apex, comments);
    top->parent = nullptr;
    // The lender must be emptied before xmlFreeDoc, which would otherwise free the caller's nodes
    // along with it.
    lender->children = lender->last = nullptr;
    xmlFreeDoc(lender);
    return result;
}

}  // namespace platform::detail
