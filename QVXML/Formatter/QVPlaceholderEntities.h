// The empty internal general entities that the formatter and the HTML converter answer for
// every entity name libxml2 asks for, so that a reference is never expanded or loaded and
// stays a reference in the tree. One entity per name, made on first request; the records are
// libxml2 entity declarations allocated with libxml2's allocator and freed with the table.
#pragma once

#include <QByteArray>

#include <map>

#include <libxml/entities.h>

class QVPlaceholderEntities {
public:
    QVPlaceholderEntities() = default;
    ~QVPlaceholderEntities();
    QVPlaceholderEntities(const QVPlaceholderEntities&) = delete;
    QVPlaceholderEntities& operator=(const QVPlaceholderEntities&) = delete;

    // The placeholder for `name`; null only when memory runs out.
    xmlEntityPtr entityWithName(const xmlChar* name);

private:
    std::map<QByteArray, xmlEntityPtr> m_entities;
};
