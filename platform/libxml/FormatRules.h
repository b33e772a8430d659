// The layout rules of the formatted dump (see FormatDump.h), shared by the writer that
// indents while it writes (FormatWriter), the older layout that adds indentation nodes to the
// tree, and the formatter's parse, which leaves out the white space the layout would drop.
//
// An element is re-indented when it is not under xml:space="preserve", holds markup
// (elements, comments, processing instructions) and, when checking for markup, no text
// other than white space (CDATA and entity references count as text). Its children are then
// laid out in runs: each markup child, and each run of text-like children, goes on a line of
// its own; a run that is one white-space text node is replaced by the indentation.
#pragma once

#include <libxml/tree.h>

namespace platform::libxml {

class FormatRules {
public:
    // Whether a string holds only XML white space (an empty or null one does).
    static bool isBlank(const xmlChar* text);
    static bool isBlank(const xmlChar* text, int length);
    static bool isMarkup(const xmlNode* node)
    {
        return node->type == XML_ELEMENT_NODE || node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE;
    }
    static bool isTextLike(const xmlNode* node)
    {
        return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE;
    }
    // A text-like child that decides its element holds text: all but white-space text nodes.
    static bool isText(const xmlNode* node)
    {
        return isTextLike(node) && !(node->type == XML_TEXT_NODE && isBlank(node->content));
    }
    // Whether `element` is under xml:space="preserve": its own attribute (or the internal
    // subset's default for it) when it has one, else `inherited`.
    static bool preserves(xmlNodePtr element, bool inherited);
    // Whether an element with these children is re-indented (see above).
    static bool reindents(bool preserve, bool hasMarkup, bool hasText, bool checkForMarkup)
    {
        return !preserve && hasMarkup && !(hasText && checkForMarkup);
    }
    // Whether `child` is a run of its own that is one white-space text node: in a re-indented
    // element the indentation takes its place.
    static bool isLayoutBlank(const xmlNode* child)
    {
        return child->type == XML_TEXT_NODE && isBlank(child->content) && !(child->prev && isTextLike(child->prev))
            && !(child->next && isTextLike(child->next));
    }
};

}  // namespace platform::libxml
