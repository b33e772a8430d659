// A datatype derived from a base datatype by a restriction. Everything the restriction does
// not change is answered by the base.
#pragma once

#include "Converter/Datatype/TRDatatypeBase.h"

#include <memory>

// Each call forwarded here runs down a chain of restrictions until it meets a class that overrides
// it, so a subclass overrides only what its restriction changes. The base is used without a null
// test, so it must not be null.
class TRRestrictDatatype : public TRDatatypeBase {
public:
    const std::shared_ptr<const TRDatatypeBase>& base() const { return m_base; }

    bool lexicallyAllowsValue(const QString& value) const override { return m_base->lexicallyAllowsValue(value); }
    bool allowsValueInValidationContext(const QString& value, const TRValidationContext* context) const override
    {
        return m_base->allowsValueInValidationContext(value, context);
    }
    QString getValueInValidationContext(const QString& value, const TRValidationContext* context) const override
    {
        return m_base->getValueInValidationContext(value, context);
    }
    // The pointer is not owned by the caller. A decimal base answers with itself, and m_base keeps
    // that object alive for as long as this restriction lives.
    const TROrderRelation* orderRelation() const override { return m_base->orderRelation(); }
    const TRDatatypeBase* primitive() const override { return m_base->primitive(); }
    int IDType() const override { return m_base->IDType(); }
    bool valueMatchesValue(const QString& a, const QString& b) const override
    {
        return m_base->valueMatchesValue(a, b);
    }
    std::size_t hashForValue(const QString& value) const override { return m_base->hashForValue(value); }

protected:
    // The base's white-space mode.
    explicit TRRestrictDatatype(std::shared_ptr<const TRDatatypeBase> base)
        : TRRestrictDatatype(base, base->whitespace()) {}
    // For a restriction with its own white-space mode. The constructor above hands over `base` by
    // copy because the same argument list also reads base->whitespace(), and the order of
    // evaluation is not fixed.
    TRRestrictDatatype(std::shared_ptr<const TRDatatypeBase> base, TRWhitespaceMode whitespace)
        : TRDatatypeBase(whitespace), m_base(std::move(base)) {}

private:
    const std::shared_ptr<const TRDatatypeBase> m_base;
};
