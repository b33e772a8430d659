// Writes simple types: the type of a declaration (an attribute naming it, or an anonymous
// xs:simpleType) and the body of any xs:simpleType (restrictions with their facets, with one
// restriction step per pattern after the first; unions; lists with their length facets;
// references).
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/XSD/TRSimpleTypeVisitor.h"

#include <QString>

class TRBasicOutput;
class TRXSDAnnotated;

class TRSimpleTypeOutput final : public TRSimpleTypeVisitor<TRVoidValue> {
public:
    explicit TRSimpleTypeOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    // The declaration's start tag must be open. A named type becomes the attribute
    // `attributeName`, then the parent's annotation; any other type the parent's annotation,
    // then an anonymous xs:simpleType. `parent` may be null.
    void outputWrapWithSimpleTypeAttributeNameParent(const TRSimpleType& simpleType, const QString& attributeName,
                                                     const TRXSDAnnotated* parent);
    void outputWrapWithSimpleTypeParent(const TRSimpleType& simpleType, const TRXSDAnnotated* parent);

    // Bodies of an xs:simpleType whose start tag the caller wrote.
    TRVoidValue visitRestriction(const TRSimpleTypeRestriction& restriction) override;
    TRVoidValue visitUnion(const TRSimpleTypeUnion& simpleTypeUnion) override;
    TRVoidValue visitList(const TRSimpleTypeList& list) override;
    TRVoidValue visitRef(const TRSimpleTypeRef& ref) override;
    void outputFacet(const TRFacet& facet);

private:
    void outputAnonymousSimpleType(const TRSimpleType& simpleType);
    void outputLengthFacet(const QString& name, qint64 value);

    TRBasicOutput& m_basicOutput;  // owns this writer
};
