/*
 * Keeps a content particle and a datatype from being held together: a change to one clears the
 * other.
 */
#include "Converter/Inference/TRElementDeclaration.h"

void TRElementDeclaration::setContentModel(TRParticlePtr contentModel)
{
    // Compares pointers, not structure. Null over null also returns here and leaves the datatype
    // in place.
    if (contentModel == m_contentModel)
        return;
    m_datatype.reset();
    m_contentModel = std::move(contentModel);
}

void TRElementDeclaration::setDatatype(std::optional<TRName> datatype)
{
    if (datatype == m_datatype)
        return;
    m_contentModel.reset();
    m_datatype = std::move(datatype);
}
