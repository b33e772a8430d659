// Node lookups in a marked-up text: which node or element a position belongs to, read from
// the "XML" and "InnermostIncompleteXML" values and the elements' tag ranges, and the
// tag-bracket heuristics that decide which element a "<" or ">" the user types next to
// refers to (closing tags, completion, auto-closing).
//
// Every operation takes the text as its first argument and works on every kind of marked-up
// text: a platform::AttributedString (fragments), a QVMarkedUpText (a markup's result) and a
// platform::TextStorage (the text view's storage). Indexes are unsigned UTF-16 indexes; an index at or
// past the end (NotFound included) answers the innermost incomplete node. "Element" means a
// node of kind Element. Nodes are compared by identity.
//
// Threads: on the thread that owns the text; the operations only read it and its nodes.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/Range.h"

#include <memory>

class QVXMLElement;
class QVXMLNode;

class QVAttributedStringExtensions {
public:
    // The ordered comparison of the two plain texts (-1, 0, 1); attributes play no part.
    template <class Text>
    static int compare(const Text& text, const Text& other);

    // The node of the "XML" value at `index`; past the end the innermost incomplete node
    // (none on an empty text). None when the character has no value or its document is gone.
    template <class Text>
    static QVXMLRef<QVXMLNode> nodeAt(const Text& text, quint64 index);
    // nodeAt, climbing to the nearest element.
    template <class Text>
    static QVXMLRef<QVXMLElement> elementAt(const Text& text, quint64 index);
    // nodeAt, except that a character right before an element, attribute, processing
    // instruction, comment, DTD or declaration belongs to that node: the "<" that opens it
    // and the blank before an attribute. Never a following text or namespace node.
    template <class Text>
    static QVXMLRef<QVXMLNode> nodeForCharacterAt(const Text& text, quint64 index);
    template <class Text>
    static QVXMLRef<QVXMLElement> elementForCharacterAt(const Text& text, quint64 index);
    // A caret (length 0) asks nodeAt its location, a selection nodeForCharacterAt.
    template <class Text>
    static QVXMLRef<QVXMLNode> nodeAtCursor(const Text& text, platform::Range selection);
    template <class Text>
    static QVXMLRef<QVXMLElement> elementAtCursor(const Text& text, platform::Range selection);

    // The node of the "InnermostIncompleteXML" value; none on an empty text or without one.
    template <class Text>
    static QVXMLRef<QVXMLNode> innermostIncompleteNode(const Text& text);
    // Reports an internal error when a non-empty text has no "InnermostIncompleteXML" value.
    template <class Text>
    static void assertInnermostIncompleteNodeAttributeExists(const Text& text);

    // The element a tag bracket at `index` belongs to: an opening tag's bracket names the
    // element it opens (a self-closing tag names the enclosing one), a closing tag's bracket
    // the element enclosing the one it closes, any other bracket the parent of its node.
    // A character that is no bracket is reported as an internal error; the answer then
    // comes from the node at `index` all the same.
    template <class Text>
    static QVXMLRef<QVXMLElement> elementUsingHeuristicsForTagBracketCharacterAt(const Text& text, quint64 index);
    // From the nearest bracket before `index`: after a "<" that opens an element, that
    // element; after another "<", elementAt(index); after a ">", the bracket heuristic.
    // None without a bracket before `index`.
    template <class Text>
    static QVXMLRef<QVXMLElement> elementUsingHeuristicsAt(const Text& text, quint64 index);
    // The bracket heuristic at the nearest ">" before `index`; none without one.
    template <class Text>
    static QVXMLRef<QVXMLElement> elementForAutoCloseAt(const Text& text, quint64 index);
};
