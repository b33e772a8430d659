// Declares the global attributes of the document's target namespace among attribute uses,
// each once per conversion. Group references and wildcards declare nothing.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/XSD/TRAbstractAttributeUseVisitor.h"

class TRBasicOutput;

class TRGlobalAttributeOutput final : public TRAbstractAttributeUseVisitor<TRVoidValue> {
public:
    explicit TRGlobalAttributeOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    TRVoidValue visitAttributeGroup(const TRAttributeGroup& group) override;
    TRVoidValue visitAttribute(const TRAttribute& attribute) override;
    TRVoidValue visitOptionalAttribute(const TROptionalAttribute& optionalAttribute) override;
    TRVoidValue visitAttributeGroupRef(const TRAttributeGroupRef&) override { return TRVoidValueSingleton; }
    TRVoidValue visitWildcardAttribute(const TRWildcardAttribute&) override { return TRVoidValueSingleton; }

private:
    TRBasicOutput& m_basicOutput;  // owns this writer
};
