#include "platform/libxml/SchemaContentReplay.h"

namespace platform::libxml {

namespace {

// Room for the values of one state; grown when a state offers more.
constexpr int InitialValueRoom = 256;
constexpr int MaximumValueRoom = 1 << 20;

}  // namespace

SchemaContentReplay::SchemaContentReplay(xmlRegexpPtr contentModel)
{
    // libxml2 2.9.14 hands the callback the context's data, not the context: only the push's
    // input data identifies the replay.
    m_exec = contentModel ? xmlRegNewExecCtxt(contentModel, onTransition, nullptr) : nullptr;
    m_refused = !m_exec;
}

SchemaContentReplay::~SchemaContentReplay()
{
    if (m_exec)
        xmlRegFreeExecCtxt(m_exec);
}

void SchemaContentReplay::onTransition(xmlRegExecCtxtPtr, const xmlChar*, void* transitionData, void* inputData)
{
    static_cast<SchemaContentReplay*>(inputData)->m_lastData = transitionData;
}

bool SchemaContentReplay::push(const SchemaElementName& name)
{
    if (m_refused || !name.localName)
        return false;
    m_lastData = nullptr;
    // The input data must not be null, or libxml2 skips the callback.
    if (xmlRegExecPushString2(m_exec, name.localName, name.namespaceURI, this) < 0)
        m_refused = true;
    return !m_refused;
}

size_t SchemaContentReplay::pushAll(const std::vector<SchemaElementName>& names)
{
    size_t accepted = 0;
    while (accepted < names.size() && push(names[accepted]))
        ++accepted;
    return accepted;
}

std::vector<const xmlChar*> SchemaContentReplay::nextValues() const
{
    if (m_refused)
        return {};
    for (int room = InitialValueRoom; room <= MaximumValueRoom; room *= 4) {
        std::vector<xmlChar*> values(size_t(room), nullptr);
        int count = room;
        int negated = 0;
        int terminal = 0;
        if (xmlRegExecNextValues(m_exec, &count, &negated, values.data(), &terminal) < 0)
            return {};
        if (count + negated < room) {
            // The first `count` lead on; the `negated` ones after them lead into a dead end.
            return std::vector<const xmlChar*>(values.begin(), values.begin() + count);
        }
    }
    return {};
}

}  // namespace platform::libxml
