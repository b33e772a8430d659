// What an element may contain: attribute uses with a content particle (complex content,
// possibly mixed with text), attribute uses with a simple type (simple content), or nothing
// at all (not-allowed content).
//
// Plain immutable values without location or annotation, held as TRComplexTypePtr. Unlike
// the annotated model, equality admits derived classes: an extension equals the plain
// content with the same fields (its base never counts), in both directions. Not-allowed
// content equals only itself. Hashes are computed once, at construction.
#pragma once

#include "Converter/XSD/TRComplexTypeVisitor.h"

#include <QtGlobal>

#include <memory>

class TRComplexType : public std::enable_shared_from_this<TRComplexType> {
public:
    virtual ~TRComplexType() = default;
    TRComplexType(const TRComplexType&) = delete;
    TRComplexType& operator=(const TRComplexType&) = delete;

    // Whether character data may stand between child elements; false unless complex content
    // says so.
    virtual bool mixed() const { return false; }

    // Calls the one visit of `visitor` that matches the type's kind and answers its result
    // (extensions go to the visit of the content they extend).
    template <typename R>
    R accept(TRComplexTypeVisitor<R>& visitor) const
    {
        TRComplexTypeVisitAdapter<R> adapter(visitor);
        acceptVisitSite(adapter);
        return adapter.takeResult();
    }

    virtual bool isEqual(const TRComplexType& other) const = 0;
    quint64 hash() const { return m_hash; }

protected:
    explicit TRComplexType(quint64 hash) : m_hash(hash) {}
    virtual void acceptVisitSite(TRComplexTypeVisitSite& site) const = 0;

private:
    quint64 m_hash;
};
