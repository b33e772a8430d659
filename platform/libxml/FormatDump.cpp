#include "platform/libxml/FormatDump.h"

#include <QByteArray>

#include <vector>

namespace platform::libxml {

namespace {

const xmlChar* text(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

bool isSpace(xmlChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(const xmlChar* s)
{
    for (; s && *s; ++s) {
        if (!isSpace(*s))
            return false;
    }
    return true;
}

bool isMarkup(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE;
}

bool isTextLike(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE;
}

// 1 for xml:space="preserve", 0 for "default", -1 when the element does not say.
int spaceSetting(xmlNodePtr element)
{
    xmlChar* value = xmlGetNsProp(element, text("space"), XML_XML_NAMESPACE);
    if (!value)
        value = xmlGetNoNsProp(element, text("xml:space"));  // trees built without namespaces
    int setting = -1;
    if (value && xmlStrEqual(value, text("preserve")))
        setting = 1;
    else if (value && xmlStrEqual(value, text("default")))
        setting = 0;
    xmlFree(value);
    return setting;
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
        while (from < to && isSpace(xmlChar(content[from])))
            ++from;
    } else {
        while (to > from && isSpace(xmlChar(content[to - 1])))
            --to;
    }
    if (from > 0 || to < content.size())
        xmlNodeSetContent(node, text(content.mid(from, to - from).constData()));
}

void appendIndentation(xmlNodePtr element, int level)
{
    const QByteArray line = '\n' + QByteArray(4 * level, ' ');
    xmlAddChild(element, xmlNewDocText(element->doc, text(line.constData())));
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
    xmlDocPtr copy = xmlCopyDoc(document, 1);
    if (!copy)
        return;
    for (xmlNodePtr child = copy->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            indent(child, 0, checkForMarkup != 0, false);
    }
    xmlDocDumpFormatMemory(copy, buffer, size, 0);
    xmlFreeDoc(copy);
}

void FormatDump::indent(xmlNodePtr element, int level, bool checkForMarkup, bool preserve)
{
    const int setting = spaceSetting(element);
    if (setting >= 0)
        preserve = setting == 1;
    bool hasMarkup = false;
    bool hasText = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        hasMarkup = hasMarkup || isMarkup(child);
        hasText = hasText || (isTextLike(child) && !(child->type == XML_TEXT_NODE && isBlank(child->content)));
    }
    // Inside xml:space="preserve" only an xml:space="default" further down can allow changes.
    if (!preserve && (!hasMarkup || (hasText && checkForMarkup)))
        return;
    if (!preserve)
        reindentChildren(element, level);
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            indent(child, level + 1, checkForMarkup, preserve);
    }
}

void FormatDump::reindentChildren(xmlNodePtr element, int level)
{
    // Groups in order: one markup node, or a run of text-like nodes.
    std::vector<std::vector<xmlNodePtr>> groups;
    bool inRun = false;
    for (xmlNodePtr child = element->children; child;) {
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        if (isTextLike(child)) {
            if (!inRun)
                groups.emplace_back();
            groups.back().push_back(child);
            inRun = true;
        } else {
            groups.push_back({child});
            inRun = false;
        }
        child = next;
    }
    for (auto& group : groups) {
        if (!isTextLike(group.front()))
            continue;
        trimText(group.front(), true);
        trimText(group.back(), false);
        std::vector<xmlNodePtr> kept;
        for (xmlNodePtr node : group) {
            if (node->type == XML_TEXT_NODE && (!node->content || !*node->content))
                xmlFreeNode(node);
            else
                kept.push_back(node);
        }
        group = std::move(kept);
    }
    for (const auto& group : groups) {
        if (group.empty())
            continue;
        appendIndentation(element, level + 1);
        for (xmlNodePtr node : group)
            xmlAddChild(element, node);
    }
    appendIndentation(element, level);
}

}  // namespace platform::libxml
