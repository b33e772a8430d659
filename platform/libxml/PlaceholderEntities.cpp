/*
 * Hands out one libxml2 entity record for each name and keeps it in a map that owns it, so a
 * repeated request returns the same pointer until the table is destroyed.
 */
#include "platform/libxml/PlaceholderEntities.h"

#include <cstring>
#include <initializer_list>

namespace platform::libxml {

PlaceholderEntities::~PlaceholderEntities()
{
    for (auto& [name, entity] : m_entities) {
        // libxml2 may hang the declared value (orig) or identifiers on a placeholder.
        for (const xmlChar* text : std::initializer_list<const xmlChar*>{
                 entity->name, entity->content, entity->orig, entity->ExternalID, entity->SystemID, entity->URI})
            xmlFree(const_cast<xmlChar*>(text));
        xmlFree(entity);
    }
}

xmlEntityPtr PlaceholderEntities::entityWithName(const xmlChar* name)
{
    const QByteArray key(reinterpret_cast<const char*>(name));
    const auto found = m_entities.find(key);
    if (found != m_entities.end())
        return found->second;
    auto* entity = static_cast<xmlEntityPtr>(xmlMalloc(sizeof(xmlEntity)));
    if (!entity)
        return nullptr;
    // Pointers not set below stay null, so the destructor can pass the whole list to xmlFree.
    std::memset(entity, 0, sizeof(xmlEntity));
    entity->type = XML_ENTITY_DECL;
    entity->etype = XML_INTERNAL_GENERAL_ENTITY;
    entity->name = xmlStrdup(name);
    // A heap copy even of the empty string, because the destructor frees the content like the
    // other texts.
    entity->content = xmlStrdup(reinterpret_cast<const xmlChar*>(""));
    m_entities.emplace(key, entity);
    return entity;
}

}  // namespace platform::libxml
