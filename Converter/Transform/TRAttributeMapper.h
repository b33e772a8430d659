// Computes and keeps the TRAttributeInfo of attribute uses for one transformation: equal uses
// share one info. An attribute-use choice counts as a group; a reference counts as its
// transformed definition. Owned by its TRTransformer.
#pragma once

#include "Converter/Transform/TRAttributeInfo.h"
#include "Converter/XSD/TRAbstractAttributeUseVisitor.h"
#include "Converter/XSD/TRAttributeUse.h"

#include <QSet>

#include <unordered_map>
#include <unordered_set>

class TRTransformer;

class TRAttributeMapper final : public TRAbstractAttributeUseVisitor<TRAttributeInfoPtr> {
public:
    explicit TRAttributeMapper(TRTransformer& transformer) : m_transformer(transformer) {}

    TRAttributeInfoPtr attributeInfoForAttributeUse(const TRAttributeUsePtr& use);
    const TRAttributeInfoMap& attributeMapForAttributeUse(const TRAttributeUsePtr& use);
    TRWildcardPtr attributeWildcardForAttributeUse(const TRAttributeUsePtr& use);

    TRAttributeInfoPtr visitAttribute(const TRAttribute& attribute) override;
    TRAttributeInfoPtr visitAttributeGroup(const TRAttributeGroup& group) override;
    TRAttributeInfoPtr visitOptionalAttribute(const TROptionalAttribute& optionalAttribute) override;
    // A reference met again inside its own definition declares nothing there.
    TRAttributeInfoPtr visitAttributeGroupRef(const TRAttributeGroupRef& groupRef) override;
    TRAttributeInfoPtr visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute) override;

private:
    struct UseHash {
        std::size_t operator()(const TRAttributeUsePtr& use) const { return std::size_t(use->hash()); }
    };
    struct UseEqual {
        bool operator()(const TRAttributeUsePtr& a, const TRAttributeUsePtr& b) const { return a->isEqual(*b); }
    };

    TRTransformer& m_transformer;  // owns this mapper
    std::unordered_map<TRAttributeUsePtr, TRAttributeInfoPtr, UseHash, UseEqual> m_cache;
    QSet<QString> m_refsInProgress;
};
