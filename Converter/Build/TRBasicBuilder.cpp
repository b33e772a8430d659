/*
 * Drives the translation of one grammar into one schema document. The static entry point creates
 * the root document, sets up a builder for the main grammar and runs processGrammar, which places
 * the comments and sends the components through m_schemaBuilder. The visitors get back to the
 * document, the analysis, the guide and the reporter through this object. The static helpers need
 * no builder: they make small simple types and read annotations. The document is filled step by
 * step, so the order of the calls matters.
 */
#include "Converter/Build/TRBasicBuilder.h"

#include "Converter/Build/TRAttributeUseBuilder.h"
#include "Converter/Build/TROccursCalculator.h"
#include "Converter/Build/TRSimpleTypeBuilder.h"
#include "Converter/Build/TRXSDParticleBuilder.h"
#include "Converter/Build/TRXSDSchemaBuilder.h"
#include "Converter/Base/TRConstants.h"
#include "Converter/Pattern/TRAnnotations.h"
#include "Converter/Pattern/TRNameClasses.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRWildcardBuilder.h"
#include "Converter/XSD/TRXSDModel.h"
#include "Converter/XSD/TRXSDSchema.h"

namespace {

const QString TRBuilderXSDDatatypesURI = QStringLiteral("http://www.w3.org/2001/XMLSchema-datatypes");

// Annotation lists mix comments with other items; this gives null for a non-comment and for a null
// item, so callers can filter with one test.
template <typename Item>
const TRComment* TRBuilderAsComment(const std::shared_ptr<Item>& item)
{
    return dynamic_cast<const TRComment*>(item.get());
}

} // namespace

TRXSDSchemaPtr TRBasicBuilder::buildBasicSchemaWithSchemaInfoGuideErrorReporter(TRXSDSchemaInfo& schemaInfo,
                                                                                std::shared_ptr<TRGuide> guide,
                                                                                TRErrorReporterPtr errorReporter)
{
    TRGrammarPattern& grammar = *schemaInfo.grammar();
    const QString& URI = schemaInfo.mainURI();
    TRXSDSchemaPtr root = TRXSDSchema::schemaWithLocationAnnotationURIEncoding(
        grammar.sourceLocation(), annotationWithAnnotated(grammar), URI, schemaInfo.encodingWithURI(URI));
    // Read before the next statement moves guide away; afterwards the pointer is null and could
    // not be dereferenced.
    const bool setting = guide->defaultGroupEnableAbstractElements();
    // The builder lives only for this call. It shares ownership of root, so the finished document
    // outlives it.
    TRBasicBuilder builder(schemaInfo, std::move(guide), std::move(errorReporter), root, QString(""), grammar,
                           setting);
    builder.processGrammar(grammar);
    return root;
}

// The visitors in the initialiser list receive *this while m_guide and m_errorReporter, declared
// last, are still unset, so their constructors must not use either one.
TRBasicBuilder::TRBasicBuilder(TRXSDSchemaInfo& schemaInfo, std::shared_ptr<TRGuide> guide,
                               TRErrorReporterPtr errorReporter, TRXSDSchemaPtr schema,
                               const QString& inheritedNamespace, const TRAnnotated& annotated,
                               bool groupEnableAbstractElements)
    : m_schema(std::move(schema)), m_schemaInfo(schemaInfo), m_inheritedNamespace(inheritedNamespace),
      m_simpleTypeBuilder(std::make_unique<TRSimpleTypeBuilder>(*this)),
      m_attributeUseBuilder(std::make_unique<TRAttributeUseBuilder>(*this)),
      m_optionalAttributeUseBuilder(std::make_unique<TROptionalAttributeUseBuilder>(*this)),
      m_particleBuilder(std::make_unique<TRXSDParticleBuilder>(*this)),
      m_occursCalculator(std::make_unique<TROccursCalculator>(*this)), m_guide(std::move(guide)),
      m_errorReporter(std::move(errorReporter))
{
    // Made in the body, once the guide and the reporter are in place. An annotation on the grammar
    // or include overrides the setting passed in.
    m_schemaBuilder = std::make_unique<TRXSDSchemaBuilder>(
        *this, groupEnableAbstractElementsWithAnnotatedCurrent(annotated, groupEnableAbstractElements));
}

// Defined here because the header only forward-declares the visitors, and unique_ptr needs their
// complete types to delete them.
TRBasicBuilder::~TRBasicBuilder() = default;

TRSimpleTypePtr TRBasicBuilder::emptySimpleTypeWithLocation(const TRSourceLocationPtr& location)
{
    // The base is "token" because its whitespace is collapsed before the length is checked:
    // content of three spaces counts as length 0 and is accepted, while under "string" it would
    // have length 3 and fail.
    TRFacetList facets{TRFacet::facetWithSourceLocationAnnotationNameValue(location, nullptr, "length", "0")};
    return TRSimpleTypeRestriction::simpleTypeRestrictionWithLocationAnnotationNameFacets(location, nullptr, "token",
                                                                                          std::move(facets));
}

TRSimpleTypePtr TRBasicBuilder::unionWithEmptySimpleTypeLocation(TRSimpleTypePtr type,
                                                                 const TRSourceLocationPtr& location)
{
    // Order matters in an XML Schema union: the first member that accepts a value gives it its
    // type, so the given type is tried before the empty one.
    TRSimpleTypeMemberList members{std::move(type), emptySimpleTypeWithLocation(location)};
    return TRSimpleTypeUnion::simpleTypeUnionWithLocationAnnotationChildren(location, nullptr, std::move(members));
}

TRSimpleTypePtr TRBasicBuilder::stringTypeWithLocation(const TRSourceLocationPtr& location)
{
    return TRSimpleTypeRestriction::simpleTypeRestrictionWithLocationAnnotationNameFacets(location, nullptr, "string",
                                                                                          {});
}

QString TRBasicBuilder::resolveNamespaceInheritedNamespace(const QString& ns, const QString& inheritedNamespace)
{
    return TRIsInheritNamespace(ns) ? inheritedNamespace : ns;
}

std::vector<TRWildcardPtr> TRBasicBuilder::splitElementWildcard(const TRWildcardPtr& wildcard)
{
    return TRWildcardBuilder::splitElementWildcard(wildcard);
}

TRAnnotationPtr TRBasicBuilder::annotationWithAnnotated(const TRAnnotated& annotated)
{
    // An element that may contain text keeps its documentation among the annotations that follow
    // it; for others it is among the children.
    const TRAnnotationChildList& list =
        annotated.mayContainText() ? annotated.followingElementAnnotations() : annotated.childElementAnnotations();
    for (const auto& item : list) {
        const auto* element = dynamic_cast<const TRElementAnnotation*>(item.get());
        if (!element || element->namespaceURI() != TRAnnotationsNamespaceURI || element->localName() != "documentation")
            continue;
        const QString text = atomicValueForElementAnnotation(*element);
        // The first documentation element settles the result, even if nested elements make its
        // text null; later ones are not looked at. Empty text still yields an annotation.
        return text.isNull() ? nullptr : TRAnnotation::annotationWithDocumentation(text);
    }
    return nullptr;
}

QString TRBasicBuilder::atomicValueForElementAnnotation(const TRElementAnnotation& annotation)
{
    // Starts as an empty, non-null string, so an annotation without children gives empty text,
    // while null is kept for the case of a nested element. Other children, such as comments, add
    // nothing.
    QString text("");
    for (const auto& child : annotation.children()) {
        if (dynamic_cast<const TRElementAnnotation*>(child.get()))
            return QString();
        if (const auto* textChild = dynamic_cast<const TRTextAnnotation*>(child.get()))
            text += textChild->value();
    }
    return text;
}

bool TRBasicBuilder::groupEnableAbstractElementsWithAnnotatedCurrent(const TRAnnotated& annotated, bool current)
{
    // The innermost valid setting wins: " true " switches the option on, while an absent
    // annotation or a value such as "yes" leaves current as it was.
    const QString value =
        annotated.attributeAnnotationWithNamespaceURILocalName(TRConverterAnnotationNamespaceURI, "enableAbstractElements");
    if (value.isNull())
        return current;
    const QString trimmed = value.trimmed();
    if (trimmed == "true")
        return true;
    if (trimmed == "false")
        return false;
    return current;
}

// Fills the comment lists that stand before and after the schema's content, whereas addComments
// puts comments into the content itself. Both skip items that are not comments.
template <typename List>
void TRBasicBuilder::copyCommentsTo(const List& comments, TRXSDCommentList& target)
{
    for (const auto& item : comments) {
        if (const TRComment* comment = TRBuilderAsComment(item))
            target.push_back(TRXSDComment::commentWithLocationContent(comment->sourceLocation(), comment->value()));
    }
}

template <typename List>
void TRBasicBuilder::addComments(const List& comments)
{
    for (const auto& item : comments) {
        if (const TRComment* comment = TRBuilderAsComment(item))
            m_schema->addCommentWithContentLocation(comment->value(), comment->sourceLocation());
    }
}

bool TRBasicBuilder::patternAllowsAnyString(TRPatternPtr pattern)
{
    // A chain of references that comes back to itself allows nothing more than it names.
    for (std::size_t hops = 0; pattern && dynamic_cast<TRRefPattern*>(pattern.get()); ++hops) {
        // With two entries in the define map, hops 0, 1 and 2 are followed, and a fourth reference
        // in a row answers false.
        if (hops > m_schemaInfo.defineMap().size())
            return false;
        pattern = m_schemaInfo.bodyForRefPattern(static_cast<TRRefPattern&>(*pattern));
    }
    // If a reference led to a null body, this cast and the next both give null and the answer is
    // false.
    if (dynamic_cast<TRTextPattern*>(pattern.get()))
        return true;
    const auto* data = dynamic_cast<TRDataPattern*>(pattern.get());
    // Parameters may narrow the accepted values, so a data pattern with any of them is refused
    // without looking at what they say.
    if (!data || !data->params().empty())
        return false;
    // The built-in RELAX NG library, named by an empty URI, has only "string" and "token", and
    // both accept any text.
    if (data->datatypeLibrary().isEmpty())
        return true;
    if (data->datatypeLibrary() != TRBuilderXSDDatatypesURI)
        return false;
    // These three types differ in how they treat whitespace, not in which text they accept. Their
    // derived types, such as "language", do restrict it and so answer false.
    return data->type() == "string" || data->type() == "token" || data->type() == "normalizedString";
}

// The result depends on this builder: a name class carrying the inherit marker gives different
// names under different inherited namespaces.
TRName TRBasicBuilder::nameWithNameNameClass(const TRNameNameClass& nameClass) const
{
    return TRName(resolveNamespace(nameClass.namespaceURI()), nameClass.localName());
}

QString TRBasicBuilder::resolveNamespace(const QString& ns) const
{
    return resolveNamespaceInheritedNamespace(ns, m_inheritedNamespace);
}

void TRBasicBuilder::addLeadingCommentsForAnnotated(const TRAnnotated& annotated)
{
    addComments(annotated.leadingComments());
}

void TRBasicBuilder::addInitialChildCommentsForAnnotated(const TRAnnotated& annotated)
{
    // This list also holds element annotations, such as documentation; addComments passes over
    // them, and annotationWithAnnotated reads them separately.
    addComments(annotated.childElementAnnotations());
}

void TRBasicBuilder::addTrailingCommentsForAnnotated(const TRAnnotated& annotated)
{
    addComments(annotated.followingElementAnnotations());
}

// The comments inside the grammar must be added before its components are visited, or they would
// come after the definitions they precede in the source. Leading and trailing comments go to lists
// of their own, so they stay outside that sequence.
void TRBasicBuilder::processGrammar(TRGrammarPattern& grammar)
{
    copyCommentsTo(std::as_const(grammar).leadingComments(), m_schema->leadingComments());
    addInitialChildCommentsForAnnotated(grammar);
    grammar.componentsAccept(*m_schemaBuilder);
    copyCommentsTo(std::as_const(grammar).followingElementAnnotations(), m_schema->trailingComments());
}
