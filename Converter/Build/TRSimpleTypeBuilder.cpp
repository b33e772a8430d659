/*
 * Builds simple types by walking the data-bearing part of a pattern. Single data and value
 * patterns become restrictions, compound patterns become unions of their data children, and lists
 * combine an item type with a count from the occurrence calculator. Callers are expected to check
 * the child type for data first, since a kind without a visit here ends in visitPattern, which
 * throws. The empty alternative is not represented in the result; the attribute and element
 * builders add it afterwards as a union.
 */
#include "Converter/Build/TRSimpleTypeBuilder.h"

#include "Converter/Build/TRBasicBuilder.h"
#include "Converter/Build/TROccursCalculator.h"
#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRConverterInternalError.h"
#include "Converter/XSD/TRXSDModel.h"
#include "QVServices/QVErrorRecoveryAttempter.h"

#include <typeinfo>

namespace {

const QString TRSimpleTypeXSDDatatypesURI = QStringLiteral("http://www.w3.org/2001/XMLSchema-datatypes");

// XML Schema does not let NOTATION be used directly without an enumeration, while QName has the
// same written form and no such limit. Other names pass unchanged.
QString TRSimpleTypeBaseName(const QString& type)
{
    return type == "NOTATION" ? QStringLiteral("QName") : type;
}

// Tells the types whose values carry a namespace prefix, which visitValue must resolve from the
// value itself.
bool TRSimpleTypeIsQualifiedName(const QString& type)
{
    return type == "QName" || type == "NOTATION";
}

} // namespace

bool TRSimpleTypeBuilder::supportsLibrary(const QString& library, const TRSourceLocationPtr& location)
{
    if (library.isEmpty() || library == TRSimpleTypeXSDDatatypesURI)
        return true;
    m_builder.errorReporter()->warningWithKeyArgSourceLocation("unsupported_datatype_library", library, location);
    return false;
}

TRSimpleTypePtr TRSimpleTypeBuilder::visitData(TRDataPattern& pattern)
{
    const TRSourceLocationPtr& location = pattern.sourceLocation();
    const TRAnnotationPtr annotation = TRBasicBuilder::annotationWithAnnotated(pattern);
    // The parameters are dropped together with the unknown type, since their meaning depends on
    // its library; the pattern's annotation is kept.
    if (!supportsLibrary(pattern.datatypeLibrary(), location))
        return TRSimpleTypeRestriction::simpleTypeRestrictionWithLocationAnnotationNameFacets(location, annotation,
                                                                                              "string", {});
    TRFacetList facets;
    for (const auto& param : pattern.params())
        facets.push_back(TRFacet::facetWithSourceLocationAnnotationNameValue(
            param->sourceLocation(), TRBasicBuilder::annotationWithAnnotated(*param), param->name(), param->value()));
    return TRSimpleTypeRestriction::simpleTypeRestrictionWithLocationAnnotationNameFacets(
        location, annotation, TRSimpleTypeBaseName(pattern.type()), std::move(facets));
}

TRSimpleTypePtr TRSimpleTypeBuilder::visitValue(TRValuePattern& pattern)
{
    const TRSourceLocationPtr& location = pattern.sourceLocation();
    if (!supportsLibrary(pattern.datatypeLibrary(), location))
        return TRBasicBuilder::stringTypeWithLocation(location);
    // A qualified name's own prefix names its namespace; other values keep the first binding.
    QString prefix;
    QString ns;
    const TRPrefixMap& bindings = pattern.prefixMap();
    if (TRSimpleTypeIsQualifiedName(pattern.type())) {
        // For "p:item" the colon is at 1 and the prefix looked up is "p". Without a colon the
        // lookup uses the empty prefix, that is the default namespace. If the prefix has no
        // binding, prefix and namespace both stay unset.
        const qsizetype colon = pattern.value().indexOf(':');
        const QString own = colon < 0 ? QString("") : pattern.value().left(colon);
        if (const QString* bound = bindings.find(own)) {
            prefix = own;
            ns = m_builder.resolveNamespace(*bound);
        }
    } else if (!bindings.isEmpty()) {
        prefix = bindings.at(0).first;
        ns = m_builder.resolveNamespace(bindings.at(0).second);
    }
    // A fixed value is a restriction with one enumeration facet. The annotation goes on that facet
    // and the restriction gets none, so it is not written twice.
    TRFacetList facets{TRFacet::facetWithSourceLocationAnnotationNameValuePrefixNamespace(
        location, TRBasicBuilder::annotationWithAnnotated(pattern), "enumeration", pattern.value(), prefix, ns)};
    return TRSimpleTypeRestriction::simpleTypeRestrictionWithLocationAnnotationNameFacets(
        location, nullptr, TRSimpleTypeBaseName(pattern.type()), std::move(facets));
}

TRSimpleTypePtr TRSimpleTypeBuilder::visitComposite(TRCompositePattern& pattern)
{
    TRSimpleTypeMemberList members;
    // Children without data are left out, as visiting an empty or text pattern here would end the
    // conversion. A choice of one data pattern and empty therefore yields the data type alone,
    // without a union.
    for (const TRPatternPtr& child : pattern.children()) {
        if (m_builder.childType(*child)->containsChildType(*TRChildTypeData()))
            members.push_back(child->accept(*this));
    }
    if (members.size() == 1)
        return members.front();
    return TRSimpleTypeUnion::simpleTypeUnionWithLocationAnnotationChildren(
        pattern.sourceLocation(), TRBasicBuilder::annotationWithAnnotated(pattern), std::move(members));
}

TRSimpleTypePtr TRSimpleTypeBuilder::visitUnary(TRUnaryPattern& pattern)
{
    // Repetition and optionality do not change the type of a single item; inside a list they are
    // counted separately by the occurrence calculator.
    return pattern.child()->accept(*this);
}

TRSimpleTypePtr TRSimpleTypeBuilder::visitList(TRListPattern& pattern)
{
    TRPattern& item = *pattern.child();
    const TRChildTypePtr childType = m_builder.childType(item);
    const TRSourceLocationPtr& location = pattern.sourceLocation();
    // An item that can match nothing leaves only the empty list.
    if (childType->isEqual(*TRChildTypeEmpty()) || childType->flags() == 0)
        return TRBasicBuilder::emptySimpleTypeWithLocation(location);
    bool markup = false;
    const std::pair<const TRChildTypePtr&, const char*> checks[] = {
        {TRChildTypeElement(), "list_contains_element"},
        {TRChildTypeAttribute(), "list_contains_attribute"},
        {TRChildTypeText(), "list_contains_text"},
    };
    // Each kind found gets its own warning before the list falls back to a string: an item with
    // both an element and text records two.
    for (const auto& [kind, key] : checks) {
        if (childType->containsChildType(*kind)) {
            m_builder.errorReporter()->warningWithKeySourceLocation(key, location);
            markup = true;
        }
    }
    if (markup)
        return TRBasicBuilder::stringTypeWithLocation(location);
    // The item is walked twice, once for its count and once for its type. A group of an integer
    // and a token gives the range (2, 2) over a union of both types, so the position of each type
    // is not kept. When no range can be computed, any number of items is allowed.
    const TROccursCalculator::Range occurs = item.accept(m_builder.occursCalculator());
    return TRSimpleTypeList::simpleTypeListWithLocationAnnotationItemTypeOccurs(
        location, TRBasicBuilder::annotationWithAnnotated(pattern), item.accept(*this),
        occurs.value_or(TROccursZeroOrMore));
}

TRSimpleTypePtr TRSimpleTypeBuilder::visitRef(TRRefPattern& pattern)
{
    // Refers to the definition by name without visiting its body, so a definition that refers to
    // itself does not cause endless recursion here.
    return TRSimpleTypeRef::simpleTypeRefWithLocationAnnotationName(
        pattern.sourceLocation(), TRBasicBuilder::annotationWithAnnotated(pattern), pattern.name());
}

TRSimpleTypePtr TRSimpleTypeBuilder::visitPattern(TRPattern& pattern)
{
    // The dynamic type name tells which pattern kind arrived here. The report must come before the
    // throw, because the conversion stages catch this exception without reporting it again.
    const QString operation = QString("TRSimpleTypeBuilder::visitPattern(%1)").arg(typeid(pattern).name());
    QVReportInternalError("%@: this method should not be invoked - there is a bug in Quorvel's schema converter!",
                          operation);
    throw TRConverterInternalError(operation.toStdString());
}
