/*
 * Supplies the default answers of a visitor in two layers: specific visits forward to a general
 * one for their kind, and the general ones return the shared void value. The forwarding calls are
 * virtual, so overriding one general visit catches every specific visit that still leads to it. No
 * default descends into children; a subclass that wants a whole tree must walk it itself.
 */
#include "Converter/Pattern/TRAbstractVisitor.h"

#include "Converter/Pattern/TRAnnotations.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRNameClasses.h"

TRVoidValue TRAbstractVisitor::visitComponent(TRComponent&) { return TRVoidValueSingleton; }
TRVoidValue TRAbstractVisitor::visitNameClass(TRAnnotated&) { return TRVoidValueSingleton; }
TRVoidValue TRAbstractVisitor::visitAnnotationChild(TRAnnotationChild&) { return TRVoidValueSingleton; }
TRVoidValue TRAbstractVisitor::visitAttributeAnnotation(TRAttributeAnnotation&) { return TRVoidValueSingleton; }
TRVoidValue TRAbstractVisitor::visitPattern(TRPattern&) { return TRVoidValueSingleton; }

TRVoidValue TRAbstractVisitor::visitDefine(TRDefineComponent& c) { return visitComponent(c); }
TRVoidValue TRAbstractVisitor::visitDiv(TRDivComponent& c) { return visitComponent(c); }
TRVoidValue TRAbstractVisitor::visitInclude(TRIncludeComponent& c) { return visitComponent(c); }

// The pattern arrives as a plain annotated object, so an override of visitNameClass must not
// assume that its argument is a name class.
TRVoidValue TRAbstractVisitor::visitChoice(TRChoicePattern& p) { return visitNameClass(p); }
TRVoidValue TRAbstractVisitor::visitChoice(TRChoiceNameClass& n) { return visitNameClass(n); }
TRVoidValue TRAbstractVisitor::visitAnyName(TRAnyNameNameClass& n) { return visitNameClass(n); }
TRVoidValue TRAbstractVisitor::visitNamespaceName(TRNamespaceNameNameClass& n) { return visitNameClass(n); }
TRVoidValue TRAbstractVisitor::visitName(TRNameNameClass& n) { return visitNameClass(n); }

TRVoidValue TRAbstractVisitor::visitTextAnnotation(TRTextAnnotation& a) { return visitAnnotationChild(a); }
TRVoidValue TRAbstractVisitor::visitComment(TRComment& c) { return visitAnnotationChild(c); }
TRVoidValue TRAbstractVisitor::visitElementAnnotation(TRElementAnnotation& a) { return visitAnnotationChild(a); }
