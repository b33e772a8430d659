// The place in a schema document's top level where a child schema document is included.
// Made by TRXSDSchema::addIncludeWithURIEncodingLocationAnnotation. The included schema
// belongs to the conversion's TRXSDSchemaContext; the link here is weak (null once the
// model is gone). Nothing compares includes; isEqual is the base rule.
#pragma once

#include "Converter/XSD/TRXSDAnnotated.h"
#include "Converter/XSD/TRXSDSchemaVisitor.h"

class TRInclude : public TRXSDAnnotated, public TRTopLevel {
public:
    TRInclude(TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& includedSchema);
    static std::shared_ptr<TRInclude> includeWithLocationAnnotationIncludedSchema(
        TRSourceLocationPtr location, TRAnnotationPtr annotation, const TRXSDSchemaPtr& includedSchema);

    void accept(TRXSDSchemaVisitor& visitor) override { visitor.visitInclude(*this); }

    TRXSDSchemaPtr includedSchema() const { return m_includedSchema.lock(); }

protected:
    bool hasEqualFields(const TRXSDAnnotated&) const override { return true; }

private:
    std::weak_ptr<TRXSDSchema> m_includedSchema;
};
