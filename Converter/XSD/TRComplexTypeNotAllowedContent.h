// The type of an element that can never occur validly. Every call of the factory makes a new
// object, and each equals only itself (its hash comes from its address).
#pragma once

#include "Converter/XSD/TRComplexType.h"

class TRComplexTypeNotAllowedContent : public TRComplexType {
public:
    TRComplexTypeNotAllowedContent();
    static std::shared_ptr<const TRComplexTypeNotAllowedContent> complexTypeNotAllowedContent();

    bool isEqual(const TRComplexType& other) const override { return this == &other; }

protected:
    void acceptVisitSite(TRComplexTypeVisitSite& site) const override { site.visit(*this); }
};
