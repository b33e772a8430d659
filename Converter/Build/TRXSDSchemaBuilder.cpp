/*
 * Turns the components of one grammar into top-level items of the builder's schema document. A
 * define goes down one of two paths, as a root declaration or as named definitions, and the child
 * type of its body decides what is written. The particle, simple type and attribute use visitors
 * of the same builder then make the content. A div adds its components to the same document, while
 * an include opens a child document and runs a new builder over the included grammar.
 */
#include "Converter/Build/TRXSDSchemaBuilder.h"

#include "Converter/Build/TRAttributeUseBuilder.h"
#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Build/TRSimpleTypeBuilder.h"
#include "Converter/Build/TRXSDParticleBuilder.h"
#include "Converter/Base/TRConstants.h"
#include "Converter/Pattern/TRComponents.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"

// Leading comments go in before the definitions and trailing ones after, since items are appended
// in document order. Comments are kept even when the define itself yields nothing.
TRVoidValue TRXSDSchemaBuilder::visitDefine(TRDefineComponent& define)
{
    m_builder.addLeadingCommentsForAnnotated(define);
    const TRAnnotationPtr annotation = TRBasicBuilder::annotationWithAnnotated(define);
    if (define.name() == TRStartDefineName)
        buildStart(define, annotation);
    else
        buildNamed(define, annotation);
    m_builder.addTrailingCommentsForAnnotated(define);
    return TRVoidValueSingleton;
}

void TRXSDSchemaBuilder::buildStart(TRDefineComponent& define, const TRAnnotationPtr& annotation)
{
    const TRPatternPtr& body = define.body();
    if (m_builder.schemaInfo().ignoresDefineComponent(define) || !body)
        return;
    // A start body without elements has no root to declare, and the particle visitor would answer
    // null for it.
    if (!m_builder.childType(*body)->containsChildType(*TRChildTypeElement()))
        return;
    TRXSDParticlePtr particle = body->accept(m_builder.particleBuilder());
    m_builder.schema()->addRootWithParticleLocationAnnotation(std::move(particle), define.sourceLocation(),
                                                              annotation);
}

// One define can yield two definitions under the same name. A body with elements and attributes
// gives a group and an attribute group; one with data and attributes gives a simple type and an
// attribute group. A body with only text gives none.
void TRXSDSchemaBuilder::buildNamed(TRDefineComponent& define, const TRAnnotationPtr& annotation)
{
    const TRPatternPtr body = m_builder.schemaInfo().bodyForDefineComponent(define);
    if (!body)
        return;
    const TRChildTypePtr childType = m_builder.childType(*body);
    const TRXSDSchemaPtr& schema = m_builder.schema();
    if (childType->containsChildType(*TRChildTypeElement())) {
        m_builder.guide()->setGroupEnableAbstractElementWithNameEnable(
            define.name(),
            TRBasicBuilder::groupEnableAbstractElementsWithAnnotatedCurrent(define, m_groupEnableAbstractElements));
        schema->defineGroupWithNameParticleLocationAnnotation(define.name(), body->accept(m_builder.particleBuilder()),
                                                              define.sourceLocation(), annotation);
    } else if (childType->containsChildType(*TRChildTypeData()) && !childType->containsChildType(*TRChildTypeText())) {
        schema->defineSimpleTypeWithNameSimpleTypeLocationAnnotation(
            define.name(), body->accept(m_builder.simpleTypeBuilder()), define.sourceLocation(), annotation);
    }
    if (childType->containsChildType(*TRChildTypeAttribute())) {
        schema->defineAttributeGroupWithNameAttributeUsesLocationAnnotation(
            define.name(), body->accept(m_builder.attributeUseBuilder()), define.sourceLocation(), annotation);
    }
}

TRVoidValue TRXSDSchemaBuilder::visitDiv(TRDivComponent& div)
{
    m_builder.addLeadingCommentsForAnnotated(div);
    m_builder.addInitialChildCommentsForAnnotated(div);
    // The same visitor takes the children, so their definitions land in the current document and
    // the div leaves no item of its own.
    div.componentsAccept(*this);
    m_builder.addTrailingCommentsForAnnotated(div);
    return TRVoidValueSingleton;
}

// The walk starts at the current document and climbs through its parents. If a includes b and b
// includes a, the builder of b checks b, then a, and finds the match.
bool TRXSDSchemaBuilder::isIncludedByItself(const QString& URI) const
{
    for (TRXSDSchemaPtr schema = m_builder.schema(); schema; schema = schema->parent()) {
        if (schema->URI() == URI)
            return true;
    }
    return false;
}

TRVoidValue TRXSDSchemaBuilder::visitInclude(TRIncludeComponent& include)
{
    m_builder.addLeadingCommentsForAnnotated(include);
    m_builder.addInitialChildCommentsForAnnotated(include);
    // Components nested in the include are built into the including document, before the include
    // item is added.
    include.componentsAccept(*this);
    TRXSDSchemaInfo& info = m_builder.schemaInfo();
    TRXSDSchemaPtr child = m_builder.schema()->addIncludeWithURIEncodingLocationAnnotation(
        include.href(), info.encodingWithURI(include.href()), include.sourceLocation(),
        TRBasicBuilder::annotationWithAnnotated(include));
    const TRPatternPtr included = info.schemaWithURI(include.href());
    auto* grammar = dynamic_cast<TRGrammarPattern*>(included.get());
    // The cast gives null for a missing schema or one that is not a grammar; the include item then
    // stays without content. The second test stops endless recursion between documents that
    // include each other.
    if (grammar && !isIncludedByItself(include.href())) {
        TRBasicBuilder builder(info, m_builder.guide(), m_builder.errorReporter(), child,
                               m_builder.resolveNamespace(include.ns()), *grammar, m_groupEnableAbstractElements);
        builder.processGrammar(*grammar);
    }
    m_builder.addTrailingCommentsForAnnotated(include);
    return TRVoidValueSingleton;
}
