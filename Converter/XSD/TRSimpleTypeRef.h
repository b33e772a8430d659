// A reference to a named simple type (a TRSimpleTypeDefinition of the conversion's shared
// simple-type map). Equal (same class, equal annotations) when the names are equal.
#pragma once

#include "Converter/XSD/TRSimpleType.h"

#include <QString>

class TRSimpleTypeRef : public TRSimpleType {
public:
    TRSimpleTypeRef(TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name);
    static std::shared_ptr<const TRSimpleTypeRef> simpleTypeRefWithLocationAnnotationName(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name);

    const QString& name() const { return m_name; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRSimpleTypeVisitSite& site) const override { site.visit(*this); }

private:
    QString m_name;
};
