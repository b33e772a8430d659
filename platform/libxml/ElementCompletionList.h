// The records of one schema completion query (SchemaCompletions::elementCompletions), owned:
// a record the caller has not taken is freed with the list, on every path.
//
// Threads: one thread; the schema and the tree of the query are the caller's.
#pragma once

#include "platform/libxml/SchemaElementCompletion.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <vector>

namespace platform::libxml {

class ElementCompletionList {
public:
    // Room for `capacity` records.
    explicit ElementCompletionList(int capacity);
    ~ElementCompletionList();
    ElementCompletionList(const ElementCompletionList&) = delete;
    ElementCompletionList& operator=(const ElementCompletionList&) = delete;

    // Runs the query (see SchemaCompletions::elementCompletions for `flag`) into the list,
    // after freeing what it held. Answers the query's own answer: at or above capacity() when
    // the list was cut, -1 when the layer is off or an argument is missing.
    int query(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next, int flag);
    // How many records the last query wrote (0 to capacity()).
    int count() const { return m_count; }
    int capacity() const { return int(m_records.size()); }
    // Slot `index` below capacity(): a record, or null once released (or never written).
    SchemaElementCompletion** records() { return m_records.data(); }
    SchemaElementCompletion* at(int index) const { return m_records[size_t(index)]; }
    // Frees the record in slot `index` and clears the slot.
    void release(int index);

private:
    void releaseAll();

    std::vector<SchemaElementCompletion*> m_records;
    int m_count = 0;
};

}  // namespace platform::libxml
