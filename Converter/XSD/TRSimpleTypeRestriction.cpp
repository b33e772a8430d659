/*
 * Builds a datatype restricted by a list of facets. The name and the facets are set once in the
 * constructor, enter the hash there, and are the two fields that equality compares.
 */
#include "Converter/XSD/TRSimpleTypeRestriction.h"

#include "Converter/XSD/TRFacet.h"
#include "Converter/XSD/TRXSDHash.h"

TRSimpleTypeRestriction::TRSimpleTypeRestriction(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                                 const QString& name, TRFacetList facets)
    : TRSimpleType(std::move(location), std::move(annotation), TRXSDClassHash("TRSimpleTypeRestriction")),
      m_name(name), m_facets(std::move(facets))
{
    // Both compared fields are mixed in. Adding a field to hasEqualFields without hashing it
    // merely causes more collisions, but hashing one that is not compared would give equal
    // restrictions different hashes.
    combineHash(TRXSDStringHash(m_name));
    combineHash(TRXSDListHash(m_facets));
}

std::shared_ptr<const TRSimpleTypeRestriction> TRSimpleTypeRestriction::simpleTypeRestrictionWithLocationAnnotationNameFacets(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name, TRFacetList facets)
{
    return std::make_shared<const TRSimpleTypeRestriction>(std::move(location), std::move(annotation), name,
                                                           std::move(facets));
}

bool TRSimpleTypeRestriction::hasEqualFields(const TRXSDAnnotated& other) const
{
    const auto& restriction = static_cast<const TRSimpleTypeRestriction&>(other);
    // The cheap name comparison runs first, so the facet lists are walked only when the names
    // match.
    return m_name == restriction.m_name && TRXSDListsAreEqual(m_facets, restriction.m_facets);
}
