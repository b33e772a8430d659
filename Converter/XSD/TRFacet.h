// One restricting facet of a TRSimpleTypeRestriction: its name ("length", "enumeration",
// ...) and value as written, and, for a value that is a qualified name, the prefix it uses
// and the namespace that prefix stands for (both null when absent; the prefix may be "").
//
// Equal (same class, equal annotations) when name, value, prefix and namespace are equal
// (absent equals only absent); the hash leaves prefix and namespace out, so facets that
// differ only there hash alike. Not visited: reached through its restriction.
#pragma once

#include "Converter/XSD/TRXSDAnnotated.h"

#include <QString>

class TRFacet : public TRXSDAnnotated {
public:
    TRFacet(TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name, const QString& value,
            const QString& prefix = QString(), const QString& ns = QString());
    // Prefix and namespace absent.
    static TRFacetPtr facetWithSourceLocationAnnotationNameValue(TRSourceLocationPtr location,
                                                                 TRAnnotationPtr annotation, const QString& name,
                                                                 const QString& value);
    static TRFacetPtr facetWithSourceLocationAnnotationNameValuePrefixNamespace(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const QString& name, const QString& value,
        const QString& prefix, const QString& ns);

    const QString& name() const { return m_name; }
    const QString& value() const { return m_value; }
    const QString& prefix() const { return m_prefix; }
    // The namespace URI bound to prefix() ("namespace" is a C++ keyword).
    const QString& ns() const { return m_ns; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;

private:
    QString m_name;
    QString m_value;
    QString m_prefix;
    QString m_ns;
};
