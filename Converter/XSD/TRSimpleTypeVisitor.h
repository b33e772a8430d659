// The simple-type visitor: one visit per simple-type class, and the machinery behind
// TRSimpleType::accept. R as for TRXSDParticleVisitor (a transformer answers
// TRSimpleTypePtr). Facets are not visited: they are reached through their restriction.
#pragma once

#include "Converter/XSD/TRXSDForward.h"

#include <optional>
#include <utility>

// Carries a visitor's result of type R through virtual functions that cannot themselves be
// templates. A simple type passes itself to the site's visit, where its static class picks the
// overload; the adapter forwards to the matching visitor method and stores the answer. R must be a
// type that std::optional can hold, so not void.
template <typename R>
class TRSimpleTypeVisitor {
public:
    virtual ~TRSimpleTypeVisitor() = default;
    virtual R visitRestriction(const TRSimpleTypeRestriction& restriction) = 0;
    virtual R visitUnion(const TRSimpleTypeUnion& simpleTypeUnion) = 0;
    virtual R visitList(const TRSimpleTypeList& list) = 0;
    virtual R visitRef(const TRSimpleTypeRef& ref) = 0;
};

class TRSimpleTypeVisitSite {
public:
    virtual void visit(const TRSimpleTypeRestriction& type) = 0;
    virtual void visit(const TRSimpleTypeUnion& type) = 0;
    virtual void visit(const TRSimpleTypeList& type) = 0;
    virtual void visit(const TRSimpleTypeRef& type) = 0;

protected:
    // Protected and not virtual: a site cannot be deleted through this base.
    ~TRSimpleTypeVisitSite() = default;
};

template <typename R>
class TRSimpleTypeVisitAdapter final : public TRSimpleTypeVisitSite {
public:
    explicit TRSimpleTypeVisitAdapter(TRSimpleTypeVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(const TRSimpleTypeRestriction& t) override { m_result.emplace(m_visitor.visitRestriction(t)); }
    void visit(const TRSimpleTypeUnion& t) override { m_result.emplace(m_visitor.visitUnion(t)); }
    void visit(const TRSimpleTypeList& t) override { m_result.emplace(m_visitor.visitList(t)); }
    void visit(const TRSimpleTypeRef& t) override { m_result.emplace(m_visitor.visitRef(t)); }
    // Needs a visit first, since the optional starts empty. Call it once: the result is moved out.
    R takeResult() { return std::move(*m_result); }

private:
    TRSimpleTypeVisitor<R>& m_visitor;
    std::optional<R> m_result;
};
