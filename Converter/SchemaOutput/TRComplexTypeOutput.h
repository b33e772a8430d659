// Writes the type of one element declaration (global or local), whose start tag is open:
// complex and simple content through the complex-type selector's extension and the layout
// of TRBasicOutput; content that is not allowed as an xs:complexType holding an empty
// xs:choice.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/XSD/TRComplexTypeVisitor.h"

class TRBasicOutput;
class TRXSDAnnotated;

class TRComplexTypeOutput final : public TRComplexTypeVisitor<TRVoidValue> {
public:
    explicit TRComplexTypeOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    // The declaration whose annotation goes with the type; every user sets it before handing
    // over a type. Not owned: the caller keeps it alive while the type is written.
    const TRXSDAnnotated* parent() const { return m_parent; }
    void setParent(const TRXSDAnnotated* parent) { m_parent = parent; }

    TRVoidValue visitComplexContent(const TRComplexTypeComplexContent& content) override;
    TRVoidValue visitSimpleContent(const TRComplexTypeSimpleContent& content) override;
    TRVoidValue visitNotAllowed(const TRComplexTypeNotAllowedContent&) override;

private:
    TRBasicOutput& m_basicOutput;  // owns this writer
    const TRXSDAnnotated* m_parent = nullptr;
};
