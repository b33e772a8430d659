// The component visitor of one grammar: each define, div and include becomes top-level items
// of its builder's schema document (definitions, root declarations, includes, comments).
// Owned by its TRBasicBuilder; the enable-abstract-elements setting is fixed at creation.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/Pattern/TRComponentVisitor.h"
#include "Converter/XSD/TRXSDForward.h"

#include <QString>

class TRBasicBuilder;

class TRXSDSchemaBuilder final : public TRComponentVisitor<TRVoidValue> {
public:
    TRXSDSchemaBuilder(TRBasicBuilder& builder, bool groupEnableAbstractElements)
        : m_builder(builder), m_groupEnableAbstractElements(groupEnableAbstractElements) {}

    TRVoidValue visitDefine(TRDefineComponent& define) override;
    TRVoidValue visitDiv(TRDivComponent& div) override;
    TRVoidValue visitInclude(TRIncludeComponent& include) override;

private:
    void buildStart(TRDefineComponent& define, const TRAnnotationPtr& annotation);
    void buildNamed(TRDefineComponent& define, const TRAnnotationPtr& annotation);
    // Whether the document of `URI` is this builder's own or one that includes it: a grammar
    // that includes itself, directly or not, is built once (its include item stays empty).
    bool isIncludedByItself(const QString& URI) const;

    TRBasicBuilder& m_builder;  // owns this visitor
    bool m_groupEnableAbstractElements;
};
