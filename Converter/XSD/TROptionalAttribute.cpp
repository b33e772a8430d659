/*
 * Wraps an attribute as a use that may be omitted, with an optional default value. Name and type
 * are forwarded to the wrapped attribute, while hash and equality cover the attribute and the
 * default together.
 */
#include "Converter/XSD/TROptionalAttribute.h"

#include "Converter/Base/TREqual.h"
#include "Converter/XSD/TRAttribute.h"
#include "Converter/XSD/TRXSDHash.h"

namespace {

// name() returns a reference, so the fallback needs an object that outlives the call. It is
// allocated once and never deleted, which keeps the reference valid even while other statics are
// being destroyed.
const TRName& absentAttributeName()
{
    static const TRName* const name = new TRName();
    return *name;
}

// Same arrangement as absentAttributeName(), here holding a null type pointer.
const TRSimpleTypePtr& absentAttributeType()
{
    static const TRSimpleTypePtr* const type = new TRSimpleTypePtr();
    return *type;
}

}  // namespace

TROptionalAttribute::TROptionalAttribute(TRSourceLocationPtr location, TRAnnotationPtr annotation,
                                         TRAttributePtr attribute, const QString& defaultValue)
    : TRSingleAttributeUse(std::move(location), std::move(annotation), TRXSDClassHash("TROptionalAttribute")),
      m_attribute(std::move(attribute)), m_defaultValue(defaultValue)
{
    if (m_attribute)
        combineHash(m_attribute->hash());
    // A null string means no default and leaves the hash untouched; an empty but non-null default
    // is a real value and is mixed in.
    if (!m_defaultValue.isNull())
        combineHash(TRXSDStringHash(m_defaultValue));
}

std::shared_ptr<const TROptionalAttribute> TROptionalAttribute::optionalAttributeWithLocationAnnotationAttributeDefaultValue(
    TRSourceLocationPtr location, TRAnnotationPtr annotation, TRAttributePtr attribute, const QString& defaultValue)
{
    return std::make_shared<const TROptionalAttribute>(std::move(location), std::move(annotation),
                                                       std::move(attribute), defaultValue);
}

const TRName& TROptionalAttribute::name() const
{
    // Without an attribute the answer is a default-constructed name, not a failure.
    return m_attribute ? m_attribute->name() : absentAttributeName();
}

const TRSimpleTypePtr& TROptionalAttribute::type() const
{
    return m_attribute ? m_attribute->type() : absentAttributeType();
}

bool TROptionalAttribute::hasEqualFields(const TRXSDAnnotated& other) const
{
    const auto& optional = static_cast<const TROptionalAttribute&>(other);
    return TREqual::objectIsEqualToObject(m_defaultValue, optional.m_defaultValue) &&
           TRXSDEqual(m_attribute, optional.m_attribute);
}
