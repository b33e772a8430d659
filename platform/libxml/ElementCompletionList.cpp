/*
 * Keeps the records of a query in a fixed array of owned pointers, emptied before each new query
 * and on destruction. A slot is cleared as soon as its record is freed.
 */
#include "platform/libxml/ElementCompletionList.h"

#include "platform/libxml/SchemaCompletions.h"

#include <algorithm>

namespace platform::libxml {

ElementCompletionList::ElementCompletionList(int capacity) : m_records(size_t(std::max(capacity, 0)), nullptr) {}

ElementCompletionList::~ElementCompletionList()
{
    releaseAll();
}

int ElementCompletionList::query(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next, int flag)
{
    releaseAll();
    const int answer = SchemaCompletions::elementCompletions(schema, parent, next, flag, m_records.data(), capacity());
    // With capacity 10, an answer of -1 gives a count of 0 and an answer of 12 gives 10.
    m_count = std::clamp(answer, 0, capacity());
    return answer;
}

void ElementCompletionList::release(int index)
{
    SchemaCompletions::freeElementCompletion(m_records[size_t(index)]);
    // Cleared so that the next query or the destructor does not free the same record again.
    m_records[size_t(index)] = nullptr;
}

void ElementCompletionList::releaseAll()
{
    for (int i = 0; i < capacity(); ++i)
        release(i);
    m_count = 0;
}

}  // namespace platform::libxml
