#include "platform/libxml/FormatDump.h"

#include "platform/libxml/FormatRules.h"
#include "platform/libxml/FormatWriter.h"

#include <libxml/chvalid.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

#include <libxml/valid.h>
#include <libxml/xmlsave.h>

namespace platform::libxml {

namespace {

const xmlChar* literal(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// Removes the white space at the start (or end) of a text node.
void trimText(xmlNodePtr node, bool atStart)
{
    if (node->type != XML_TEXT_NODE || !node->content)
        return;
    const QByteArray content(reinterpret_cast<const char*>(node->content));
    qsizetype from = 0;
    qsizetype to = content.size();
    if (atStart) {
        while (from < to && xmlIsBlank_ch(xmlChar(content[from])))
            ++from;
    } else {
        while (to > from && xmlIsBlank_ch(xmlChar(content[to - 1])))
            --to;
    }
    if (from > 0 || to < content.size())
        xmlNodeSetContent(node, literal(content.mid(from, to - from).constData()));
}

bool isEmptyText(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE && (!node->content || !*node->content);
}

// Links `node` into `parent` before `next` (at the end for null). Unlike libxml2's own
// insertion it never merges neighbouring text nodes, which changes nothing in the output.
void linkBefore(xmlNodePtr node, xmlNodePtr parent, xmlNodePtr next)
{
    node->parent = parent;
    node->next = next;
    node->prev = next ? next->prev : parent->last;
    if (node->prev)
        node->prev->next = node;
    else
        parent->children = node;
    if (next)
        next->prev = node;
    else
        parent->last = node;
}

// The text of the line break and indentation of each level ("\n" and the indent unit once per
// level). In a document with a name dictionary the texts live in it and text nodes share
// them, as libxml2's parser does for white space; otherwise each node gets a copy.
class Indentation {
public:
    Indentation(xmlDocPtr document, const QByteArray& unit)
        : m_document(document), m_dictionary(document->dict), m_unit(unit)
    {
    }

    // Makes `node`, a text node, hold the indentation of `level`.
    void assign(xmlNodePtr node, int level)
    {
        if (node->content && node->content != reinterpret_cast<xmlChar*>(&node->properties)
            && !(m_dictionary && xmlDictOwns(m_dictionary, node->content)))
            xmlFree(node->content);
        node->properties = nullptr;  // where compact trees keep short texts
        node->content = m_dictionary ? const_cast<xmlChar*>(shared(level)) : xmlStrdup(line(level));
    }

    // A new text node holding the indentation of `level`.
    xmlNodePtr make(int level)
    {
        xmlNodePtr node = xmlNewDocText(m_document, nullptr);
        if (node)
            assign(node, level);
        return node;
    }

private:
    const xmlChar* line(int level)
    {
        while (int(m_lines.size()) <= level)
            m_lines.push_back('\n' + m_unit.repeated(qsizetype(m_lines.size())));
        return literal(m_lines[size_t(level)].constData());
    }

    const xmlChar* shared(int level)
    {
        while (int(m_shared.size()) <= level) {
            const int next = int(m_shared.size());
            m_shared.push_back(xmlDictLookup(m_dictionary, line(next), -1));
        }
        return m_shared[size_t(level)];
    }

    xmlDocPtr m_document;
    xmlDictPtr m_dictionary;
    QByteArray m_unit;
    std::vector<QByteArray> m_lines;
    std::vector<const xmlChar*> m_shared;
};

// Puts an indentation of `level` before `next` (at the end for null), unless `placed` (a
// white-space node already turned into that indentation) stands right there.
void indentBefore(xmlNodePtr element, xmlNodePtr next, int level, xmlNodePtr placed, Indentation& indentation)
{
    if (placed && placed->next == next) {
        indentation.assign(placed, level);
        return;
    }
    if (xmlNodePtr node = indentation.make(level))
        linkBefore(node, element, next);
}

// Each markup child and each run of text-like children on a line of its own, one level in;
// the runs trimmed at both ends. A run that is only white space becomes the indentation.
void reindentChildren(xmlNodePtr element, int level, Indentation& indentation)
{
    xmlNodePtr placed = nullptr;
    for (xmlNodePtr child = element->children; child;) {
        if (!FormatRules::isTextLike(child)) {
            indentBefore(element, child, level + 1, placed, indentation);
            placed = nullptr;
            child = child->next;
            continue;
        }
        xmlNodePtr last = child;
        while (last->next && FormatRules::isTextLike(last->next))
            last = last->next;
        xmlNodePtr const after = last->next;
        if (child == last && child->type == XML_TEXT_NODE && FormatRules::isBlank(child->content)) {
            placed = child;  // its content is set once we know what follows
            child = after;
            continue;
        }
        trimText(child, true);
        trimText(last, false);
        xmlNodePtr first = nullptr;
        for (xmlNodePtr node = child; node != after;) {
            xmlNodePtr const next = node->next;
            if (isEmptyText(node)) {
                xmlUnlinkNode(node);
                xmlFreeNode(node);
            } else if (!first) {
                first = node;
            }
            node = next;
        }
        if (first) {
            indentBefore(element, first, level + 1, placed, indentation);
            placed = nullptr;
        }
        child = after;
    }
    indentBefore(element, nullptr, level, placed, indentation);
}

void indent(xmlNodePtr element, int level, bool checkForMarkup, bool preserve, Indentation& indentation)
{
    preserve = FormatRules::preserves(element, preserve);
    bool hasMarkup = false;
    bool hasText = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        hasMarkup = hasMarkup || FormatRules::isMarkup(child);
        hasText = hasText || FormatRules::isText(child);
    }
    // Inside xml:space="preserve" only an xml:space="default" further down can allow changes.
    if (!preserve && (!hasMarkup || (hasText && checkForMarkup)))
        return;
    if (!preserve)
        reindentChildren(element, level, indentation);
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            indent(child, level + 1, checkForMarkup, preserve, indentation);
    }
}

void layOut(xmlDocPtr document, bool checkForMarkup, const QByteArray& indentUnit)
{
    Indentation indentation(document, indentUnit);
    for (xmlNodePtr child = document->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            indent(child, 0, checkForMarkup, false, indentation);
    }
}

// One pseudo-attribute value as libxml2 quotes it: in double quotes unless it holds one.
QByteArray quoted(const char* value)
{
    const char quote = std::strchr(value, '"') ? '\'' : '"';
    return quote + QByteArray(value) + quote;
}

int writeTo(void* context, const char* bytes, int length)
{
    return (*static_cast<const FormatDump::Writer*>(context))(bytes, length) ? length : -1;
}

int closeNothing(void*)
{
    return 0;
}

// Whether the dump is written as UTF-8 under a declaration of our own: by FormatWriter.
bool writesUTF8(xmlDocPtr document, FormatDump::Encoding output)
{
    return !document->encoding || output == FormatDump::Encoding::UTF8;
}

// The declaration is ours, so that it names the document's encoding over UTF-8 bytes.
bool writeDeclaration(xmlDocPtr document, const FormatDump::Writer& write)
{
    const QByteArray line = FormatDump::xmlDeclaration(document, reinterpret_cast<const char*>(document->encoding));
    return write(line.constData(), int(line.size()));
}

// Writes `document` through `write` as XML (also when it is an HTML document). Never by
// libxml2's XHTML rules, which a DOCTYPE naming an XHTML DTD would switch on: they add a
// <meta> element and can repeat the root's xmlns attribute.
bool save(xmlDocPtr document, const FormatDump::Writer& write, FormatDump::Encoding output)
{
    const char* encoding = reinterpret_cast<const char*>(document->encoding);
    int options = XML_SAVE_AS_XML | XML_SAVE_NO_XHTML;
    if (writesUTF8(document, output)) {
        if (!writeDeclaration(document, write))
            return false;
        encoding = "UTF-8";
        options |= XML_SAVE_NO_DECL;
    }
    xmlSaveCtxtPtr context =
        xmlSaveToIO(&writeTo, &closeNothing, const_cast<FormatDump::Writer*>(&write), encoding, options);
    if (!context)
        return false;
    const bool written = xmlSaveDoc(context, document) >= 0;
    return xmlSaveClose(context) >= 0 && written;
}

}  // namespace

void FormatDump::dumpFormatMemory(xmlDocPtr document, xmlChar** buffer, int* size, int format, int checkForMarkup)
{
    if (buffer)
        *buffer = nullptr;
    if (size)
        *size = 0;
    if (!document || !buffer || !size)
        return;
    if (!format) {
        xmlDocDumpFormatMemory(document, buffer, size, 0);
        return;
    }
    QByteArray bytes;
    const bool written = writeFormatted(
        document, checkForMarkup,
        [&](const char* data, int length) {
            bytes.append(data, length);
            return true;
        },
        Encoding::Declared, DefaultIndentUnit);
    if (!written || bytes.isEmpty())
        return;
    *buffer = static_cast<xmlChar*>(xmlMalloc(size_t(bytes.size()) + 1));
    if (!*buffer)
        return;
    std::memcpy(*buffer, bytes.constData(), size_t(bytes.size()) + 1);
    *size = int(bytes.size());
}

bool FormatDump::writeFormatted(xmlDocPtr document, int checkForMarkup, const Writer& write, Encoding encoding,
                                const QByteArray& indentUnit)
{
    if (!document || !isIndentUnit(indentUnit))
        return false;
    if (writesUTF8(document, encoding))
        return writeFormattedInPlace(document, checkForMarkup, write, encoding, indentUnit);
    xmlDocPtr copy = xmlCopyDoc(document, 1);
    if (!copy)
        return false;
    const bool written = writeLaidOutInPlace(copy, checkForMarkup, write, encoding, indentUnit);
    xmlFreeDoc(copy);
    return written;
}

bool FormatDump::writeFormattedInPlace(xmlDocPtr document, int checkForMarkup, const Writer& write,
                                       Encoding encoding, const QByteArray& indentUnit)
{
    if (!document || !isIndentUnit(indentUnit))
        return false;
    if (!writesUTF8(document, encoding))
        return writeLaidOutInPlace(document, checkForMarkup, write, encoding, indentUnit);
    if (!writeDeclaration(document, write))
        return false;
    FormatWriter writer(write, checkForMarkup != 0, indentUnit);
    return writer.writeDocument(document);
}

bool FormatDump::writeLaidOutInPlace(xmlDocPtr document, int checkForMarkup, const Writer& write, Encoding encoding,
                                     const QByteArray& indentUnit)
{
    if (!document || !isIndentUnit(indentUnit))
        return false;
    layOut(document, checkForMarkup != 0, indentUnit);
    return save(document, write, encoding);
}

QByteArray FormatDump::xmlDeclaration(xmlDocPtr document, const char* encoding)
{
    QByteArray text = "<?xml version=";
    text += quoted(document->version ? reinterpret_cast<const char*>(document->version) : "1.0");
    if (encoding)
        text += " encoding=" + quoted(encoding);
    if (document->standalone == 0)
        text += " standalone=\"no\"";
    else if (document->standalone == 1)
        text += " standalone=\"yes\"";
    return text + "?>\n";
}

bool FormatDump::isIndentUnit(const QByteArray& unit)
{
    return std::all_of(unit.begin(), unit.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace platform::libxml
