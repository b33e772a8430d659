// A white-space separated list of items of one simple type, with the number of items a
// value holds. Equal (same class, equal annotations) when the item types and the ranges are
// equal.
#pragma once

#include "Converter/XSD/TROccurs.h"
#include "Converter/XSD/TRSimpleType.h"

class TRSimpleTypeList : public TRSimpleType {
public:
    TRSimpleTypeList(TRSourceLocationPtr location, TRAnnotationPtr annotation, TRSimpleTypePtr itemType,
                     const TROccurs& occurs);
    static std::shared_ptr<const TRSimpleTypeList> simpleTypeListWithLocationAnnotationItemTypeOccurs(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, TRSimpleTypePtr itemType, const TROccurs& occurs);

    const TRSimpleTypePtr& itemType() const { return m_itemType; }
    const TROccurs& occurs() const { return m_occurs; }

protected:
    bool hasEqualFields(const TRXSDAnnotated& other) const override;
    void acceptVisitSite(TRSimpleTypeVisitSite& site) const override { site.visit(*this); }

private:
    TRSimpleTypePtr m_itemType;
    TROccurs m_occurs;
};
