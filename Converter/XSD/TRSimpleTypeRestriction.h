// A built-in XML Schema datatype (its local name: "string", "token", "QName", ...)
// restricted by facets, in the order of the grammar's parameters; no facets for the plain
// built-in type. Equal (same class, equal annotations) when the names are equal and the
// facet lists are equal position by position.
#pragma once

#include "Converter/XSD/TRSimpleType.h"

#include <QString>

class TRSimpleTypeRestriction : public TRSimpleType {
public:
    TRSimpleTypeRestriction(TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name,
                            TRFacetList facets);
    static std::shared_ptr<const TRSimpleTypeRestriction> simpleTypeRestrictionWithLocationAnnotationNameFacets(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name, TRFacetList facets);

    const QString& name() const { return m_name; }
    const TRFacetList& facets() const { return m_facets; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRSimpleTypeVisitSite& site) const override { site.visit(*this); }

private:
    QString m_name;
    TRFacetList m_facets;
};
