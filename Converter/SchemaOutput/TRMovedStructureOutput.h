// Writes, in the root document of a target namespace, the declarations the namespace manager
// moved into it: a local element inside an xs:group named by its proxy name, a local
// attribute inside an xs:attributeGroup likewise, and global ones as global declarations.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/XSD/TRStructure.h"

class TRBasicOutput;

class TRMovedStructureOutput final : public TRStructureVisitor<TRVoidValue> {
public:
    explicit TRMovedStructureOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    TRVoidValue visitElement(const TRElement& element) override;
    TRVoidValue visitAttribute(const TRAttribute& attribute) override;

private:
    TRBasicOutput& m_basicOutput;  // owns this writer
};
