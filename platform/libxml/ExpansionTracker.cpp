/*
 * Keeps a stack of parser contexts with the document at index 0, each frame remembering the last
 * entity its context looked up. noteLookup stores name and result in the frame; push copies that
 * name from the top frame into the new one, so the lookup has to be noted before the nested
 * context is pushed.
 */
#include "platform/libxml/ExpansionTracker.h"

namespace platform::libxml {

void ExpansionTracker::reset(xmlParserCtxtPtr document)
{
    m_frames.clear();
    m_frames.push_back(Frame{document, {}, {}, nullptr});
}

int ExpansionTracker::indexOf(xmlParserCtxtPtr context) const
{
    // On an empty stack depth() is -1, so the loop never runs and the answer is -1.
    for (int i = depth(); i >= 0; --i) {
        if (m_frames[size_t(i)].context == context)
            return i;
    }
    return -1;
}

void ExpansionTracker::push(xmlParserCtxtPtr context)
{
    Frame frame;
    frame.context = context;
    if (!m_frames.empty())
        frame.entityName = m_frames.back().lookupName;
    m_frames.push_back(std::move(frame));
}

void ExpansionTracker::noteLookup(xmlParserCtxtPtr context, const xmlChar* name, xmlEntityPtr result)
{
    const int index = indexOf(context);
    if (index < 0)
        return;
    // Each lookup overwrites the previous one.
    Frame& frame = m_frames[size_t(index)];
    frame.lookupName = QByteArray(reinterpret_cast<const char*>(name));
    frame.lookupResult = result;
}

bool ExpansionTracker::lookedUpInternalEntity(xmlParserCtxtPtr context, const xmlChar* name) const
{
    const int index = indexOf(context);
    if (index < 0 || !name)
        return false;
    const Frame& frame = m_frames[size_t(index)];
    return frame.lookupResult && frame.lookupResult->etype == XML_INTERNAL_GENERAL_ENTITY
        && frame.lookupName == reinterpret_cast<const char*>(name);
}

}  // namespace platform::libxml
