// What inference found for one element name: its attributes, and either a content particle
// or the datatype of a simple value (at most one of the two).
//
// One conversion, one thread.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedMap.h"
#include "Converter/Inference/TRAttributeDeclaration.h"
#include "Converter/Inference/TRParticle.h"

#include <optional>

using TRAttributeDeclarationMap = TROrderedMap<TRName, TRAttributeDeclaration>;

class TRElementDeclaration {
public:
    // No attributes, no content model, no datatype.
    TRElementDeclaration() = default;

    // Filled through this reference by the inferrer.
    TRAttributeDeclarationMap& attributeDeclarations() { return m_attributeDeclarations; }
    const TRAttributeDeclarationMap& attributeDeclarations() const { return m_attributeDeclarations; }

    // Null when absent.
    const TRParticlePtr& contentModel() const { return m_contentModel; }
    // Storing another particle clears the datatype; storing the current one changes nothing.
    void setContentModel(TRParticlePtr contentModel);

    const std::optional<TRName>& datatype() const { return m_datatype; }
    // Storing another datatype clears the content model; storing the current one changes
    // nothing.
    void setDatatype(std::optional<TRName> datatype);

private:
    TRAttributeDeclarationMap m_attributeDeclarations;
    TRParticlePtr m_contentModel;
    std::optional<TRName> m_datatype;
};
