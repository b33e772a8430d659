// The particle visitor: one visit per particle class (double dispatch through
// TRXSDParticle::accept), and the machinery behind accept.
//
// R is the visitor's result type: a transformer answers TRXSDParticlePtr (null meaning
// "removed"), a walker TRVoidValue, a detector bool. Visits receive the particle by const
// reference; TRXSDShared(particle) gives an owning pointer to it.
#pragma once

#include "Converter/XSD/TRXSDForward.h"

#include <optional>
#include <utility>

template <typename R>
class TRXSDParticleVisitor {
public:
    virtual ~TRXSDParticleVisitor() = default;
    virtual R visitElement(const TRElement& element) = 0;
    virtual R visitWildcardElement(const TRWildcardElement& wildcardElement) = 0;
    virtual R visitRepeat(const TRXSDParticleRepeat& repeat) = 0;
    virtual R visitSequence(const TRXSDParticleSequence& sequence) = 0;
    virtual R visitChoice(const TRXSDParticleChoice& choice) = 0;
    virtual R visitAll(const TRXSDParticleAll& all) = 0;
    virtual R visitGroupRef(const TRGroupRef& groupRef) = 0;
};

// Each concrete particle calls the overload of its own class; independent of R, so the
// particle classes need no template.
class TRXSDParticleVisitSite {
public:
    virtual void visit(const TRElement& particle) = 0;
    virtual void visit(const TRWildcardElement& particle) = 0;
    virtual void visit(const TRXSDParticleRepeat& particle) = 0;
    virtual void visit(const TRXSDParticleSequence& particle) = 0;
    virtual void visit(const TRXSDParticleChoice& particle) = 0;
    virtual void visit(const TRXSDParticleAll& particle) = 0;
    virtual void visit(const TRGroupRef& particle) = 0;

protected:
    ~TRXSDParticleVisitSite() = default;
};

// One adapter per accept call, on the stack: nested accepts with one visitor are safe.
template <typename R>
class TRXSDParticleVisitAdapter final : public TRXSDParticleVisitSite {
public:
    explicit TRXSDParticleVisitAdapter(TRXSDParticleVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(const TRElement& p) override { m_result.emplace(m_visitor.visitElement(p)); }
    void visit(const TRWildcardElement& p) override { m_result.emplace(m_visitor.visitWildcardElement(p)); }
    void visit(const TRXSDParticleRepeat& p) override { m_result.emplace(m_visitor.visitRepeat(p)); }
    void visit(const TRXSDParticleSequence& p) override { m_result.emplace(m_visitor.visitSequence(p)); }
    void visit(const TRXSDParticleChoice& p) override { m_result.emplace(m_visitor.visitChoice(p)); }
    void visit(const TRXSDParticleAll& p) override { m_result.emplace(m_visitor.visitAll(p)); }
    void visit(const TRGroupRef& p) override { m_result.emplace(m_visitor.visitGroupRef(p)); }
    R takeResult() { return std::move(*m_result); }

private:
    TRXSDParticleVisitor<R>& m_visitor;
    std::optional<R> m_result;
};
