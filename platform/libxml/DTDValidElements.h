// Which elements a DTD allows as a child of an element at one place among its children: the
// query behind DTD element completions.
//
// Stock libxml2 has xmlValidGetValidElements with other arguments and other results: it
// takes the sibling before and after the place (so an empty parent gives nothing), hands
// back names borrowed from the DTD (freeing them corrupts the heap), lets duplicates through,
// and validates the whole parent, so that a parent lacking a required attribute offers
// nothing. This asks the content model alone.
//
// What is allowed, by the parent's declared content:
//   element content  names that can stand at the place: the element children before it, the
//                    name, then the element children from `next` on are accepted by the
//                    content model without an error (the model need not be complete yet:
//                    the user is still editing); nothing when the children before the place
//                    already break the model;
//   mixed content    "#PCDATA" first, then every element name the declaration lists;
//   ANY              every element the DTDs declare (internal subset first);
//   EMPTY            nothing.
// Names are qualified names as the DTD writes them ("p:name"), each once, in the order of
// the content model (of the declarations for ANY). Children from entity references are not
// seen: read the document with entity substitution.
//
// Threads: reads the document and may cache the compiled content model on the element
// declaration (libxml2 does the same when it validates); one thread per document.
#pragma once

#include <QStringList>

#include <libxml/tree.h>

namespace platform::libxml {

class DTDValidElements {
public:
    // Writes at most `max` names into `names` (each allocated with xmlStrdup: the caller
    // frees every one with xmlFree) and answers how many. -1 when there is no parent element,
    // `next` is not one of its children, no slots are given, or the DTDs do not declare the
    // parent.
    static int validElementsForParentNextNamesMax(xmlNodePtr parent, xmlNodePtr next, xmlChar** names, int max);
    // The same names as texts (each freed here), at most `max`; none where the query answers
    // -1. `filled` (may be null) is set when the answer reached `max`: the list may be cut.
    static QStringList validElementNames(xmlNodePtr parent, xmlNodePtr next, int max, bool* filled = nullptr);
};

}  // namespace platform::libxml
