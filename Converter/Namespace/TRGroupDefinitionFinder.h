// Lists every group definition of a document tree in walk order (an included document's
// definitions at the place of its include).
#pragma once

#include "Converter/XSD/TRXSDSchemaWalker.h"

#include <memory>
#include <vector>

class TRGroupDefinitionFinder final : public TRXSDSchemaWalker {
public:
    static std::vector<std::shared_ptr<TRGroupDefinition>> findGroupDefinitionsForSchema(TRXSDSchema& schema);

    void visitGroupDefinition(TRGroupDefinition& definition) override;
    const std::vector<std::shared_ptr<TRGroupDefinition>>& list() const { return m_list; }

private:
    std::vector<std::shared_ptr<TRGroupDefinition>> m_list;
};
