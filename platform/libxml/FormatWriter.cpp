/*
 * Walks a finished libxml2 tree and writes it formatted, without changing its nodes.
 * writeFormatted decides for each element whether its children are re-indented, kept as they
 * stand, or written verbatim with all below them. The first case goes to writeReindentedChildren,
 * which calls back for child elements; the last goes to writeVerbatim, which applies no layout
 * rules from there on. The line and indentation before a node are put by whoever handles its
 * parent, so writeFormatted starts directly with the tag.
 */
#include "platform/libxml/FormatWriter.h"

#include "platform/libxml/FormatRules.h"

#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <utility>

namespace platform::libxml {

FormatWriter::FormatWriter(const FormatDump::Writer& write, bool checkForMarkup, const QByteArray& indentUnit)
    : m_output(write, indentUnit), m_checkForMarkup(checkForMarkup)
{}

bool FormatWriter::writeDocument(xmlDocPtr document)
{
    // libxml2's serializer names the output's encoding in the document while it writes (its
    // attribute values then keep their characters); the nodes left to it see the same.
    const xmlChar* const encoding = document->encoding;
    document->encoding = BAD_CAST "UTF-8";
    // Stops at the first failure, but still restores the encoding and ends the output below. The
    // temporary encoding is a string literal that the document must not keep, as it would be freed
    // with it.
    for (xmlNodePtr child = document->children; child && !m_output.failed(); child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            writeFormatted(child, 0, false);
        else
            writeNode(child);
        // XInclude markers write nothing themselves, so a line end would leave an empty line.
        if (child->type != XML_XINCLUDE_START && child->type != XML_XINCLUDE_END)
            m_output.put('\n');
    }
    document->encoding = encoding;
    return m_output.finish();
}

// `preserve` comes in as the parent's setting and is replaced by the element's own when it has
// one. `level` is the element's depth, 0 for the root.
void FormatWriter::writeFormatted(xmlNodePtr element, int level, bool preserve)
{
    preserve = FormatRules::preserves(element, preserve);
    bool hasMarkup = false;
    bool hasText = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        hasMarkup = hasMarkup || FormatRules::isMarkup(child);
        hasText = hasText || FormatRules::isText(child);
    }
    const bool reindents = FormatRules::reindents(preserve, hasMarkup, hasText, m_checkForMarkup);
    // Only xml:space="default" further down can allow changes inside xml:space="preserve".
    if (!reindents && !preserve) {
        // Reached by elements with text only, by empty ones, and, when checking for markup, by
        // mixed content: <p>a <b/> c</p> is copied with its spaces. An xml:space further down is
        // no longer looked at.
        writeVerbatim(element);
        return;
    }
    writeStartTag(element);
    // The start tag was already written as "/>", so no end tag may follow.
    if (!element->children)
        return;
    if (reindents) {
        writeReindentedChildren(element, level);
    } else {
        for (xmlNodePtr child = element->children; child; child = child->next) {
            // The children inherit "preserve". The level is still counted, so that a descendant
            // with xml:space="default" that is re-indented uses its true depth.
            if (child->type == XML_ELEMENT_NODE)
                writeFormatted(child, level + 1, true);
            else
                writeNode(child);
        }
    }
    writeEndTag(element);
}

// Each markup child and each run of text-like children on a line of its own, one level in;
// the runs trimmed at both ends (text nodes left empty are not written). A run that is one
// white-space text node is replaced by the indentation.
void FormatWriter::writeReindentedChildren(xmlNodePtr element, int level)
{
    // No step in the loop header: a markup child advances by one node, a text run jumps to the
    // node after it.
    for (xmlNodePtr child = element->children; child;) {
        if (!FormatRules::isTextLike(child)) {
            m_output.putIndentation(level + 1);
            // An element is re-indented only when it does not preserve space, so its children
            // inherit false.
            if (child->type == XML_ELEMENT_NODE)
                writeFormatted(child, level + 1, false);
            else
                writeNode(child);
            child = child->next;
            continue;
        }
        // `last` is the final node of the run and `after` the first beyond it, null at the end of
        // the children.
        xmlNodePtr last = child;
        while (last->next && FormatRules::isTextLike(last->next))
            last = last->next;
        xmlNodePtr const after = last->next;
        // Applies to a lone text node only. White space next to CDATA or a reference goes through
        // the trimming below.
        if (child == last && child->type == XML_TEXT_NODE && FormatRules::isBlank(child->content)) {
            child = after;
            continue;
        }
        bool indented = false;
        // With " a ", a CDATA section and " b ", the texts are written as "a " and " b": the first
        // node loses its leading white space, the last its trailing, and a single node both. Nodes
        // in between are left whole.
        for (xmlNodePtr node = child; node != after; node = node->next) {
            if (node->type != XML_TEXT_NODE) {
                if (!std::exchange(indented, true))
                    m_output.putIndentation(level + 1);
                writeNode(node);
                continue;
            }
            if (!node->content)
                continue;
            const xmlChar* from = node->content;
            const xmlChar* to = from + std::strlen(reinterpret_cast<const char*>(from));
            if (node == child) {
                while (from < to && xmlIsBlank_ch(*from))
                    ++from;
            }
            if (node == last) {
                while (to > from && xmlIsBlank_ch(to[-1]))
                    --to;
            }
            if (from == to)
                continue;
            // Indents once per run, and only when something is written: two adjacent white-space
            // nodes are both trimmed to nothing and leave no empty line.
            if (!std::exchange(indented, true))
                m_output.putIndentation(level + 1);
            // libxml2 marks text that must not be escaped by this shared name, so comparing the
            // pointers is enough.
            if (node->name == xmlStringTextNoenc)
                m_output.put(reinterpret_cast<const char*>(from), size_t(to - from));
            else
                m_output.putText(from, size_t(to - from));
        }
        child = after;
    }
    // For the end tag, which the caller writes next at the element's own level.
    m_output.putIndentation(level);
}

void FormatWriter::writeVerbatim(xmlNodePtr node)
{
    if (node->type != XML_ELEMENT_NODE) {
        writeNode(node);
        return;
    }
    writeStartTag(node);
    if (!node->children)
        return;
    for (xmlNodePtr child = node->children; child; child = child->next)
        writeVerbatim(child);
    writeEndTag(node);
}

// Applies no layout: an element given to it is written verbatim, so callers that want formatting
// send elements to writeFormatted instead. Kinds without a case here, such as the DOCTYPE, go to
// libxml2's serializer.
void FormatWriter::writeNode(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE: writeVerbatim(node); return;
    case XML_TEXT_NODE:
        if (!node->content)
            return;
        if (node->name == xmlStringTextNoenc)
            m_output.put(node->content);
        else
            m_output.putText(node->content, std::strlen(reinterpret_cast<const char*>(node->content)));
        return;
    case XML_CDATA_SECTION_NODE:
        m_output.putCDATA(node->content, node->content ? std::strlen(reinterpret_cast<const char*>(node->content)) : 0);
        return;
    case XML_ENTITY_REF_NODE:
        m_output.put('&');
        m_output.put(node->name);
        m_output.put(';');
        return;
    case XML_COMMENT_NODE: m_output.putComment(node->content); return;
    case XML_PI_NODE: m_output.putProcessingInstruction(node->name, node->content); return;
    default: m_output.putByLibxml2(node); return;
    }
}

// "<name", its namespace declarations and attributes, then "/>" when it has no children,
// else ">".
void FormatWriter::writeStartTag(xmlNodePtr element)
{
    m_output.put('<');
    m_output.putQualifiedName(element->ns ? element->ns->prefix : nullptr, element->name);
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        // putNamespace needs a name, so a declaration without one is left out.
        if (ns->type == XML_LOCAL_NAMESPACE && ns->href)
            m_output.putNamespace(ns->prefix, ns->href);
    }
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        writeAttribute(attribute);
    // Callers make the same test on the children before they call writeEndTag; the two must agree
    // or the tags would not match.
    if (element->children)
        m_output.put('>');
    else
        m_output.put("/>", 2);
}

void FormatWriter::writeEndTag(xmlNodePtr element)
{
    m_output.put("</", 2);
    m_output.putQualifiedName(element->ns ? element->ns->prefix : nullptr, element->name);
    m_output.put('>');
}

void FormatWriter::writeAttribute(xmlAttrPtr attribute)
{
    m_output.put(' ');
    m_output.putQualifiedName(attribute->ns ? attribute->ns->prefix : nullptr, attribute->name);
    m_output.put("=\"", 2);
    // The value is a list of text and reference nodes. For a="x&e;y", the texts x and y are
    // escaped and the reference is written back by name, not expanded. Without children the value
    // is "".
    for (xmlNodePtr child = attribute->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE && child->content) {
            m_output.putAttributeText(child->content, std::strlen(reinterpret_cast<const char*>(child->content)));
        } else if (child->type == XML_ENTITY_REF_NODE) {
            m_output.put('&');
            m_output.put(child->name);
            m_output.put(';');
        }
    }
    m_output.put('"');
}

}  // namespace platform::libxml
