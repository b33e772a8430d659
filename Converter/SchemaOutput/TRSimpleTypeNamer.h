// Whether a simple type can be written as a plain qualified type name, and that name: a
// built-in type without facets, or a reference to a named simple type, either without
// annotation. Answers a null string for every other type (it must be written out).
// Threads: one conversion, one thread.
#pragma once

#include "Converter/XSD/TRSimpleTypeVisitor.h"

#include <QString>

class TRBasicOutput;

class TRSimpleTypeNamer final : public TRSimpleTypeVisitor<QString> {
public:
    explicit TRSimpleTypeNamer(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    QString visitRestriction(const TRSimpleTypeRestriction& restriction) override;
    QString visitUnion(const TRSimpleTypeUnion&) override { return QString(); }
    QString visitList(const TRSimpleTypeList&) override { return QString(); }
    QString visitRef(const TRSimpleTypeRef& ref) override;

    // The qualified name of the type a reference names, annotated or not.
    QString qualifiedNameForRef(const TRSimpleTypeRef& ref);

private:
    TRBasicOutput& m_basicOutput;  // owns this writer
};
