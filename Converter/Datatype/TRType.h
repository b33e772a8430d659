// A candidate datatype of datatype inference: the datatype, its local name and its place in
// the repertoire (the number of its bit in an inferrer's typical mask, below 31).
//
// A value is valid for the candidate when the datatype accepts it; it is typical when the
// candidate's own rule says it looks like that type (here: fewer than 32 UTF-16 code units,
// on the value as given). Immutable; shared by every inferrer of a run.
#pragma once

#include "Converter/Datatype/TRDatatype.h"

#include <QString>

#include <memory>

class TRType {
public:
    // The class the name selects: "anyURI" TRURIType, "boolean" TRBooleanType,
    // "base64Binary" and "hexBinary" TRBinaryType, any other TRType.
    static std::shared_ptr<const TRType> typeWithNameDatatypeIndex(const QString& name,
                                                                   std::shared_ptr<const TRDatatype> datatype,
                                                                   quint64 index);
    TRType(std::shared_ptr<const TRDatatype> datatype, const QString& name, quint64 index)
        : m_datatype(std::move(datatype)), m_name(name), m_index(index) {}
    virtual ~TRType() = default;

    // The datatype's validity test, without validation context.
    bool matches(const QString& value) const { return m_datatype->isValidInValidationContext(value, nullptr); }
    virtual bool isTypical(const QString& value) const { return value.size() < 32; }

    const QString& name() const { return m_name; }
    quint64 index() const { return m_index; }

private:
    const std::shared_ptr<const TRDatatype> m_datatype;
    const QString m_name;
    const quint64 m_index;
};
