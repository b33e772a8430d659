/*
 * Builds facets and compares them field by field. The constructor feeds the name and the value
 * into the hash started by the base, while hasEqualFields also looks at prefix and namespace, so
 * equal hashes alone do not prove two facets equal.
 */
#include "Converter/XSD/TRFacet.h"

#include "Converter/Base/TREqual.h"
#include "Converter/XSD/TRXSDHash.h"

TRFacet::TRFacet(TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name,
                 const QString& value, const QString& prefix, const QString& ns)
    : TRXSDAnnotated(std::move(location), std::move(annotation), TRXSDClassHash("TRFacet")), m_name(name),
      m_value(value), m_prefix(prefix), m_ns(ns)
{
    combineHash(TRXSDStringHash(m_name));
    // The extra mixing sets the value's share apart from the name's, so the same text need not
    // count alike in both roles.
    combineHash(TRXSDMixHash(TRXSDStringHash(m_value)));
}

TRFacetPtr TRFacet::facetWithSourceLocationAnnotationNameValue(TRSourceLocationPtr location,
                                                               TRAnnotationPtr annotation, const QString& name,
                                                               const QString& value)
{
    // Prefix and namespace take their default arguments, null strings, which mean absent.
    return std::make_shared<const TRFacet>(std::move(location), std::move(annotation), name, value);
}

TRFacetPtr TRFacet::facetWithSourceLocationAnnotationNameValuePrefixNamespace(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name, const QString& value,
    const QString& prefix, const QString& ns)
{
    return std::make_shared<const TRFacet>(std::move(location), std::move(annotation), name, value, prefix, ns);
}

bool TRFacet::hasEqualFields(const TRXSDAnnotated& other) const
{
    const auto& facet = static_cast<const TRFacet&>(other);
    // Prefix and namespace go through TREqual because QString's own == treats a null string and an
    // empty one as equal, and here an absent prefix must differ from "".
    return m_name == facet.m_name && m_value == facet.m_value &&
           TREqual::objectIsEqualToObject(m_prefix, facet.m_prefix) && TREqual::objectIsEqualToObject(m_ns, facet.m_ns);
}
