// Which node or element of a marked-up text lies at a character index or at the cursor.
//
// A marked-up text carries on every character of a node the "XML" attribute, whose value (a
// QVXMLStringAttribute) holds that node, and on its first character the
// "InnermostIncompleteXML" attribute, holding the innermost element left unclosed at the end
// of the text. Lookups answer from these attributes, with heuristics for the tag brackets
// "<" and ">". An index at or past the end of a non-empty text reads the innermost
// incomplete node; every lookup on an empty text answers null.
//
// Indexes count UTF-16 code units of the text. Pure functions of the text and its nodes;
// called on the main thread on the text storage and on marked-up fragments.
#pragma once

#include "QVXML/Model/QVXMLModelTypes.h"
#include "platform/AttributedString.h"
#include "platform/Range.h"

class QVAttributedStringExtensions {
public:
    // The comparison of the two plain texts: -1, 0 or 1.
    static int compare(const platform::AttributedString& string, const platform::AttributedString& other);

    // The node of the character at `index` (the innermost incomplete node at or past the end).
    static QVXMLNodePtr nodeAt(const platform::AttributedString& string, quint64 index);
    // The node at `index`, unless the next character belongs to another node that is markup
    // (an element, attribute, instruction, comment, DTD or declaration): then that one. So a
    // caret just before a tag's "<" is taken to be in the tag.
    static QVXMLNodePtr nodeForCharacterAt(const platform::AttributedString& string, quint64 index);
    // The nearest element at or above nodeAt / nodeForCharacterAt.
    static std::shared_ptr<QVXMLElement> elementAt(const platform::AttributedString& string, quint64 index);
    static std::shared_ptr<QVXMLElement> elementForCharacterAt(const platform::AttributedString& string,
                                                               quint64 index);
    // A caret (length 0) reads nodeAt / elementAt of its location, a selection
    // nodeForCharacterAt / elementForCharacterAt.
    static QVXMLNodePtr nodeAtCursor(const platform::AttributedString& string, platform::Range cursor);
    static std::shared_ptr<QVXMLElement> elementAtCursor(const platform::AttributedString& string,
                                                         platform::Range cursor);

    static QVXMLNodePtr innermostIncompleteNode(const platform::AttributedString& string);
    // Reports an internal error when a non-empty text lacks the innermost incomplete node.
    static void assertInnermostIncompleteNodeAttributeExists(const platform::AttributedString& string);

    // The element the tag holding the "<" or ">" at `index` (inside the text) belongs to:
    // the element of an opening tag; for a closing or self-closing tag, or the bracket of a
    // comment, instruction or other node, the element around it. Another character is an
    // internal error, after which the lookup goes on.
    static std::shared_ptr<QVXMLElement> elementUsingHeuristicsForTagBracketCharacterAt(
        const platform::AttributedString& string, quint64 index);
    // The element at `index` (at most the length) judged by the nearest bracket before it.
    static std::shared_ptr<QVXMLElement> elementUsingHeuristicsAt(const platform::AttributedString& string,
                                                                  quint64 index);
    // The element whose closing tag would close at `index` (at most the length): judged by
    // the nearest ">" before it; null without one.
    static std::shared_ptr<QVXMLElement> elementForAutoCloseAt(const platform::AttributedString& string,
                                                               quint64 index);

    // The node an attribute value holds; null for none, or when its document is gone.
    static QVXMLNodePtr nodeOfAttribute(const platform::AttributedString& string, const QString& name,
                                        quint64 index);
};
