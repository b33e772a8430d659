// Lists the single names a grammar name class allows by name, in visit order: names outside
// exceptions, and names excluded from a namespace-name that is itself excluded from an
// any-name (those are allowed again). Any-name and namespace-name parts contribute no names
// (TRWildcardBuilder covers them). Namespaces are compared as written (the "#inherit"
// marker is not resolved here).
//
// Made for one name class by splitNameClass and dropped.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/Pattern/TRNameClassVisitor.h"
#include "Converter/Pattern/TRPatternForward.h"

#include <memory>
#include <vector>

class TRNameClassSplitter final : public TRNameClassVisitor<TRVoidValue> {
public:
    static std::vector<std::shared_ptr<TRNameNameClass>> splitNameClass(TRNameClass& nameClass);

    TRVoidValue visitName(TRNameNameClass& nameClass) override;
    TRVoidValue visitChoice(TRChoiceNameClass& nameClass) override;
    TRVoidValue visitAnyName(TRAnyNameNameClass& nameClass) override;
    TRVoidValue visitNamespaceName(TRNamespaceNameNameClass& nameClass) override;

    const std::vector<std::shared_ptr<TRNameNameClass>>& names() const { return m_names; }

private:
    std::vector<std::shared_ptr<TRNameNameClass>> m_names;
    bool m_negative = false;  // while the exception of an any-name is visited
};
