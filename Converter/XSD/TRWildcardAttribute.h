// An attribute wildcard (`anyAttribute`). Equal (same class, equal annotations) when the
// wildcards are equal.
#pragma once

#include "Converter/XSD/TRAttributeUse.h"

// Wraps a shared immutable wildcard so that it can stand among attribute uses. The wildcard may be
// null, so callers of wildcard() must allow for that. Visiting passes the object itself to the
// site, which selects the overload for this class.
class TRWildcardAttribute : public TRAttributeUse {
public:
    TRWildcardAttribute(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRWildcardPtr wildcard);
    static std::shared_ptr<const TRWildcardAttribute> wildcardAttributeWithLocationAnnotationWildcard(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRWildcardPtr wildcard);

    const TRWildcardPtr& wildcard() const { return m_wildcard; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRAttributeUseVisitSite& site) const override { site.visit(*this); }

private:
    TRWildcardPtr m_wildcard;
};
