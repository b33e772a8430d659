// Writes attribute uses: local xs:attribute declarations, xs:attribute references to global
// attributes and xs:attributeGroup references, with use, default and form. Wildcards are
// left to TRAttributeWildcardOutput.
//
// Occurrence: outside an optional use an attribute is written use="required"; inside one,
// with its default value as default="...", or with nothing when it has none.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/XSD/TRXSDSchemaWalker.h"

#include <QString>

class TRBasicOutput;

class TRAttributeUseOutput final : public TRXSDSchemaWalker {
public:
    explicit TRAttributeUseOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    TRVoidValue visitOptionalAttribute(const TROptionalAttribute& optionalAttribute) override;
    TRVoidValue visitAttribute(const TRAttribute& attribute) override;
    TRVoidValue visitAttributeGroupRef(const TRAttributeGroupRef& attributeGroupRef) override;

    // The declaration of a moved attribute inside its proxy attribute group. It is written
    // optional: one proxy serves every use of the attribute, and a use that was optional
    // where it came from must stay so (the schema is never stricter than its documents).
    void outputProxyAttribute(const TRAttribute& attribute);

    bool optional() const { return m_optional; }

private:
    void outputOccurrence();
    void visitAttributeWithOccurrence(const TRAttribute& attribute, bool optional, const QString& defaultValue);

    TRBasicOutput& m_basicOutput;  // owns this writer
    bool m_optional = false;
    QString m_defaultValue;
};
