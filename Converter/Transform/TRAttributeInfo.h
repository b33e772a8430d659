// What one attribute use declares: its attributes by name (each the TRAttribute or the
// TROptionalAttribute itself) and its attribute wildcard (may be null). Immutable.
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedMap.h"
#include "Converter/XSD/TRXSDForward.h"

#include <memory>

using TRAttributeInfoMap = TROrderedMap<TRName, std::shared_ptr<const TRSingleAttributeUse>>;

class TRAttributeInfo {
public:
    TRAttributeInfo(TRAttributeInfoMap map, TRWildcardPtr wildcard)
        : m_map(std::move(map)), m_wildcard(std::move(wildcard)) {}
    static std::shared_ptr<const TRAttributeInfo> attributeInfoWithMapWildcard(TRAttributeInfoMap map,
                                                                              TRWildcardPtr wildcard)
    {
        return std::make_shared<const TRAttributeInfo>(std::move(map), std::move(wildcard));
    }

    const TRAttributeInfoMap& map() const { return m_map; }
    const TRWildcardPtr& wildcard() const { return m_wildcard; }

private:
    TRAttributeInfoMap m_map;
    TRWildcardPtr m_wildcard;
};

using TRAttributeInfoPtr = std::shared_ptr<const TRAttributeInfo>;
