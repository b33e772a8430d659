// The default visitor over patterns, grammar components, name classes and annotations,
// for visitors that care about a few node kinds only. Every visit answers TRVoidValue
// unless a subclass overrides it; nothing here reports or stops.
//
//   visitDefine, visitDiv, visitInclude                      -> visitComponent
//   visitChoice (both kinds), visitAnyName, visitName,
//   visitNamespaceName                                       -> visitNameClass
//   visitTextAnnotation, visitComment, visitElementAnnotation -> visitAnnotationChild
//   other pattern visits: the chain of TRAbstractPatternVisitor, ending in visitPattern
//   visitComponent, visitNameClass, visitAnnotationChild,
//   visitAttributeAnnotation, visitPattern                   -> TRVoidValueSingleton
//
// Mind the choice: a choice *pattern* goes to visitNameClass, not to visitComposite, since
// the one visitChoice name serves choice patterns and choice name classes alike. That is
// why visitNameClass takes any annotated object. A subclass that treats choice patterns as
// composites overrides visitChoice(TRChoicePattern&); override both visitChoice overloads
// together (or bring the other in with `using`), or C++ name hiding will surprise you.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/Pattern/TRAbstractPatternVisitor.h"
#include "Converter/Pattern/TRAnnotationChildVisitor.h"
#include "Converter/Pattern/TRAttributeAnnotationVisitor.h"
#include "Converter/Pattern/TRComponentVisitor.h"
#include "Converter/Pattern/TRNameClassVisitor.h"

class TRAbstractVisitor : public TRAbstractPatternVisitor<TRVoidValue>,
                          public TRComponentVisitor<TRVoidValue>,
                          public TRNameClassVisitor<TRVoidValue>,
                          public TRAnnotationChildVisitor<TRVoidValue>,
                          public TRAttributeAnnotationVisitor<TRVoidValue> {
public:
    virtual TRVoidValue visitComponent(TRComponent& component);
    // A name class, or a choice pattern (see above).
    virtual TRVoidValue visitNameClass(TRAnnotated& nameClassOrChoice);
    virtual TRVoidValue visitAnnotationChild(TRAnnotationChild& child);
    TRVoidValue visitAttributeAnnotation(TRAttributeAnnotation& annotation) override;
    TRVoidValue visitPattern(TRPattern& pattern) override;

    TRVoidValue visitDefine(TRDefineComponent& component) override;
    TRVoidValue visitDiv(TRDivComponent& component) override;
    TRVoidValue visitInclude(TRIncludeComponent& component) override;

    TRVoidValue visitChoice(TRChoicePattern& pattern) override;
    TRVoidValue visitChoice(TRChoiceNameClass& nameClass) override;
    TRVoidValue visitAnyName(TRAnyNameNameClass& nameClass) override;
    TRVoidValue visitNamespaceName(TRNamespaceNameNameClass& nameClass) override;
    TRVoidValue visitName(TRNameNameClass& nameClass) override;

    TRVoidValue visitTextAnnotation(TRTextAnnotation& annotation) override;
    TRVoidValue visitComment(TRComment& comment) override;
    TRVoidValue visitElementAnnotation(TRElementAnnotation& annotation) override;
};
