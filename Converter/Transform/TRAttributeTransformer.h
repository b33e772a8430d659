// Rewrites an attribute use so that it keeps only chosen attribute names, makes optional the
// attributes that are not required, and keeps or drops its wildcards. A removed use comes
// back as TRAttributeGroupEmpty(). Made per group or choice by TRTransformer and dropped.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Transform/TRAttributeInfo.h"
#include "Converter/XSD/TRAbstractAttributeUseVisitor.h"
#include "Converter/XSD/TRXSDForward.h"

#include <QSet>

#include <optional>
#include <unordered_set>

class TRTransformer;

using TRAttributeNameSet = std::unordered_set<TRName>;

class TRAttributeTransformer final : public TRAbstractAttributeUseVisitor<TRAttributeUsePtr> {
public:
    // Absent `retainNames`: every name is kept; absent `requiredNames`: nothing becomes optional.
    TRAttributeTransformer(TRTransformer& transformer, std::optional<TRAttributeNameSet> retainNames,
                           std::optional<TRAttributeNameSet> requiredNames, bool retainWildcard)
        : m_transformer(transformer), m_retainNames(std::move(retainNames)),
          m_requiredNames(std::move(requiredNames)), m_retainWildcard(retainWildcard) {}

    TRAttributeUsePtr visitAttribute(const TRAttribute& attribute) override;
    TRAttributeUsePtr visitOptionalAttribute(const TROptionalAttribute& optionalAttribute) override;
    TRAttributeUsePtr visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute) override;
    // Whether every attribute of `map` stays as it is under this transformer.
    bool isOK(const TRAttributeInfoMap& map) const;
    TRAttributeUsePtr visitAttributeGroupRef(const TRAttributeGroupRef& groupRef) override;
    TRAttributeUsePtr visitAttributeGroup(const TRAttributeGroup& group) override;

private:
    bool retains(const TRName& name) const { return !m_retainNames || m_retainNames->contains(name); }

    TRTransformer& m_transformer;
    std::optional<TRAttributeNameSet> m_retainNames;
    std::optional<TRAttributeNameSet> m_requiredNames;
    bool m_retainWildcard;
    QSet<QString> m_refsInProgress;
};
