// Computes the child type of a grammar pattern (see TRChildType): an element is Element
// whatever its content; an attribute is Attribute+Empty unless its value's child type is the
// shared not-allowed instance; text is Text+Empty; data and values are Data; a list is Data
// unless its item is the shared not-allowed instance. Results of parts come from the
// analysis (TRXSDSchemaInfo::childTypeForPattern), which keeps one per pattern object and
// guards against reference cycles.
#pragma once

#include "Converter/XSD/TRChildType.h"
#include "Converter/XSD/TRPatternAnalysisVisitor.h"

class TRChildTypeVisitor final : public TRPatternAnalysisVisitor<TRChildTypePtr> {
public:
    using TRPatternAnalysisVisitor::TRPatternAnalysisVisitor;

    TRChildTypePtr get(TRPattern& pattern) override;
    TRChildTypePtr choiceAnd(const TRChildTypePtr& a, const TRChildTypePtr& b) override
    {
        return TRChildType::choiceAnd(*a, *b);
    }
    TRChildTypePtr groupAnd(const TRChildTypePtr& a, const TRChildTypePtr& b) override
    {
        return TRChildType::groupAnd(*a, *b);
    }
    TRChildTypePtr empty() override { return TRChildTypeEmpty(); }
    TRChildTypePtr text() override { return TRChildType::choiceAnd(*TRChildTypeText(), *TRChildTypeEmpty()); }
    TRChildTypePtr data() override { return TRChildTypeData(); }
    TRChildTypePtr notAllowed() override { return TRChildTypeNotAllowed(); }
    TRChildTypePtr list(const TRChildTypePtr& item) override
    {
        return item == TRChildTypeNotAllowed() ? item : TRChildTypeData();
    }

    TRChildTypePtr visitElement(TRElementPattern&) override { return TRChildTypeElement(); }
    TRChildTypePtr visitAttribute(TRAttributePattern& attribute) override;
};
