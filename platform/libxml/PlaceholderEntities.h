// Empty internal general entities to answer for every entity name libxml2 asks for (the
// getEntity slot), so that a reference is never expanded or loaded: it stays a reference in
// a tree, and an event parser reports it as one, declared or not. One entity per name, made
// on first request; the records are libxml2 entity declarations allocated with libxml2's
// allocator and freed with the table.
#pragma once

#include <QByteArray>

#include <map>

#include <libxml/entities.h>

namespace platform::libxml {

class PlaceholderEntities {
public:
    PlaceholderEntities() = default;
    ~PlaceholderEntities();
    PlaceholderEntities(const PlaceholderEntities&) = delete;
    PlaceholderEntities& operator=(const PlaceholderEntities&) = delete;

    // The placeholder for `name`; null only when memory runs out.
    xmlEntityPtr entityWithName(const xmlChar* name);

private:
    std::map<QByteArray, xmlEntityPtr> m_entities;
};

}  // namespace platform::libxml
