// The inferred schema: one element declaration per element name seen, the start particle
// (a choice of the root element names) and the prefixes the documents used for their
// namespaces.
//
// Made by the instance reader (TRInferHandler), read and extended (new prefixes) by grammar
// construction (TRInferrer). One conversion, one thread.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedMap.h"
#include "Converter/Inference/TRElementDeclaration.h"

#include <QString>

#include <memory>

using TRElementDeclarationMap = TROrderedMap<TRName, std::shared_ptr<TRElementDeclaration>>;
// Namespace URI -> prefix.
using TRPrefixMap = TROrderedMap<QString, QString>;

class TRSchema {
public:
    // No declarations, no start; the prefix map holds the XML namespace's "xml".
    TRSchema();

    // Null when the name has no declaration.
    std::shared_ptr<TRElementDeclaration> elementDeclarationWithName(const TRName& name) const;
    // In the order the names were first seen.
    TRElementDeclarationMap& elementDeclarations() { return m_elementDeclarations; }
    const TRElementDeclarationMap& elementDeclarations() const { return m_elementDeclarations; }
    TRPrefixMap& prefixMap() { return m_prefixMap; }
    const TRPrefixMap& prefixMap() const { return m_prefixMap; }
    // Null until set (and when no root element was seen).
    const TRParticlePtr& start() const { return m_start; }
    void setStart(TRParticlePtr start) { m_start = std::move(start); }

private:
    TRElementDeclarationMap m_elementDeclarations;
    TRPrefixMap m_prefixMap;
    TRParticlePtr m_start;
};
