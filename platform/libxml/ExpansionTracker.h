// The stack of libxml2 contexts of the entity expansions under way in one parse.
//
// Stock libxml2 expands each reference to an internal general entity by parsing its
// replacement text on a nested context (same handler, same _private) and only then reports
// reference(name) on the context that holds the reference. The first event that arrives
// from a context not yet on this stack therefore begins an expansion; the reference event
// on a context below the top ends the expansions above it. Each frame also keeps the last
// entity its context looked up, which names the entity that a nested context expands and
// tells an empty expansion (no nested events at all) from a reference that was not expanded.
#pragma once

#include <QByteArray>

#include <libxml/parser.h>

#include <vector>

namespace platform::libxml {

class ExpansionTracker {
public:
    struct Frame {
        xmlParserCtxtPtr context = nullptr;
        QByteArray entityName;                // the entity this frame's context expands
        QByteArray lookupName;                // the last name its context looked up
        xmlEntityPtr lookupResult = nullptr;  // and what the lookup found
    };

    void reset(xmlParserCtxtPtr document);
    void clear() { m_frames.clear(); }

    // Open expansions: 0 at the document level.
    int depth() const { return int(m_frames.size()) - 1; }
    // Index of `context` on the stack (0 = the document), or -1.
    int indexOf(xmlParserCtxtPtr context) const;
    Frame& top() { return m_frames.back(); }
    const Frame& frameAt(int index) const { return m_frames[size_t(index)]; }

    // A nested context begins expanding what its parent (the top) last looked up.
    void push(xmlParserCtxtPtr context);
    void pop() { m_frames.pop_back(); }

    void noteLookup(xmlParserCtxtPtr context, const xmlChar* name, xmlEntityPtr result);
    // Whether `context` just looked up `name` and found an internal general entity, which
    // libxml2 expands (an empty one without creating a nested context).
    bool lookedUpInternalEntity(xmlParserCtxtPtr context, const xmlChar* name) const;

private:
    std::vector<Frame> m_frames;
};

}  // namespace platform::libxml
