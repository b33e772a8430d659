// The visitor of inferred particles, and the double-dispatch step behind
// TRParticle::accept. R is the result type of a visit: a string for the printer, a pattern
// for grammar construction, TRVoidValue for walkers.
#pragma once

#include <optional>
#include <utility>

class TRParticle;
class TRElementParticle;
class TRChoiceParticle;
class TRSequenceParticle;
class TREmptyParticle;
class TRTextParticle;
class TROneOrMoreParticle;

template <typename R>
class TRParticleVisitor {
public:
    virtual ~TRParticleVisitor() = default;
    virtual R visitElement(const TRElementParticle& particle) = 0;
    virtual R visitChoice(const TRChoiceParticle& particle) = 0;
    virtual R visitSequence(const TRSequenceParticle& particle) = 0;
    virtual R visitEmpty(const TREmptyParticle& particle) = 0;
    virtual R visitText(const TRTextParticle& particle) = 0;
    virtual R visitOneOrMore(const TROneOrMoreParticle& particle) = 0;
};

// Each concrete particle calls the overload of its own class.
class TRParticleVisitSite {
public:
    virtual void visit(const TRElementParticle& particle) = 0;
    virtual void visit(const TRChoiceParticle& particle) = 0;
    virtual void visit(const TRSequenceParticle& particle) = 0;
    virtual void visit(const TREmptyParticle& particle) = 0;
    virtual void visit(const TRTextParticle& particle) = 0;
    virtual void visit(const TROneOrMoreParticle& particle) = 0;

protected:
    ~TRParticleVisitSite() = default;
};

// Turns the site's call into the visitor's visit and keeps its answer.
template <typename R>
class TRParticleVisitAdapter final : public TRParticleVisitSite {
public:
    explicit TRParticleVisitAdapter(TRParticleVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(const TRElementParticle& p) override { m_result.emplace(m_visitor.visitElement(p)); }
    void visit(const TRChoiceParticle& p) override { m_result.emplace(m_visitor.visitChoice(p)); }
    void visit(const TRSequenceParticle& p) override { m_result.emplace(m_visitor.visitSequence(p)); }
    void visit(const TREmptyParticle& p) override { m_result.emplace(m_visitor.visitEmpty(p)); }
    void visit(const TRTextParticle& p) override { m_result.emplace(m_visitor.visitText(p)); }
    void visit(const TROneOrMoreParticle& p) override { m_result.emplace(m_visitor.visitOneOrMore(p)); }
    R takeResult() { return std::move(*m_result); }

private:
    TRParticleVisitor<R>& m_visitor;
    std::optional<R> m_result;
};
