// Writes the attribute wildcards of attribute uses: xs:anyAttribute, or a reference to the
// attribute group that holds the "##other" wildcard in the document of another namespace.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/XSD/TRXSDSchemaWalker.h"

class TRBasicOutput;

class TRAttributeWildcardOutput final : public TRXSDSchemaWalker {
public:
    explicit TRAttributeWildcardOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    TRVoidValue visitWildcardAttribute(const TRWildcardAttribute& wildcardAttribute) override;

private:
    TRBasicOutput& m_basicOutput;  // owns this writer
};
