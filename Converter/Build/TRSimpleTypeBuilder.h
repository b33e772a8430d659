// Turns a data-bearing pattern into a simple type of the XML Schema model: restrictions of
// built-in types with facets, unions, lists and references to simple-type definitions.
// Datatype libraries other than the XML Schema datatypes (or the empty library) become
// "string" with a warning. A kind that can hold no data is an internal error: reported, and
// TRConverterInternalError ends the conversion. Owned by its TRBasicBuilder.
#pragma once

#include "Converter/Pattern/TRAbstractPatternVisitor.h"
#include "Converter/XSD/TRXSDForward.h"

#include <QString>

class TRBasicBuilder;

class TRSimpleTypeBuilder final : public TRAbstractPatternVisitor<TRSimpleTypePtr> {
public:
    explicit TRSimpleTypeBuilder(TRBasicBuilder& builder) : m_builder(builder) {}

    TRSimpleTypePtr visitData(TRDataPattern& pattern) override;
    TRSimpleTypePtr visitValue(TRValuePattern& pattern) override;
    TRSimpleTypePtr visitComposite(TRCompositePattern& pattern) override;
    TRSimpleTypePtr visitUnary(TRUnaryPattern& pattern) override;
    TRSimpleTypePtr visitList(TRListPattern& pattern) override;
    TRSimpleTypePtr visitRef(TRRefPattern& pattern) override;
    TRSimpleTypePtr visitPattern(TRPattern& pattern) override;

private:
    // Warns and answers false for a library that is neither empty nor the XML Schema datatypes.
    bool supportsLibrary(const QString& library, const TRSourceLocationPtr& location);

    TRBasicBuilder& m_builder;  // owns this visitor
};
