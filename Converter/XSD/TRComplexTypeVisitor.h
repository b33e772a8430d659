// The complex-type visitor: one visit per concrete complex-type kind, and the machinery
// behind TRComplexType::accept. An extension is visited as the content it extends
// (visitComplexContent, visitSimpleContent). R as for TRXSDParticleVisitor.
#pragma once

#include "Converter/XSD/TRXSDForward.h"

#include <optional>
#include <utility>

// A visitor returns its answer by value from one of three methods. They are pure virtual, so a new
// kind of complex type added here must be handled by every concrete visitor.
template <typename R>
class TRComplexTypeVisitor {
public:
    virtual ~TRComplexTypeVisitor() = default;
    virtual R visitComplexContent(const TRComplexTypeComplexContent& complexContent) = 0;
    virtual R visitSimpleContent(const TRComplexTypeSimpleContent& simpleContent) = 0;
    virtual R visitNotAllowed(const TRComplexTypeNotAllowedContent& notAllowed) = 0;
};

// The type-independent side of the dispatch: a virtual function cannot be a template, so the
// types' acceptVisitSite takes this interface, and the static type of *this there picks the
// overload.
class TRComplexTypeVisitSite {
public:
    virtual void visit(const TRComplexTypeComplexContent& type) = 0;
    virtual void visit(const TRComplexTypeSimpleContent& type) = 0;
    virtual void visit(const TRComplexTypeNotAllowedContent& type) = 0;

protected:
    // Protected and not virtual, so a site cannot be deleted through this interface.
    ~TRComplexTypeVisitSite() = default;
};

// Carries the visitor's answer past the void visit calls. The optional lets R lack a default
// constructor. The adapter holds only a reference, so the visitor must outlive it.
template <typename R>
class TRComplexTypeVisitAdapter final : public TRComplexTypeVisitSite {
public:
    explicit TRComplexTypeVisitAdapter(TRComplexTypeVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(const TRComplexTypeComplexContent& t) override { m_result.emplace(m_visitor.visitComplexContent(t)); }
    void visit(const TRComplexTypeSimpleContent& t) override { m_result.emplace(m_visitor.visitSimpleContent(t)); }
    void visit(const TRComplexTypeNotAllowedContent& t) override { m_result.emplace(m_visitor.visitNotAllowed(t)); }
    // Needs a completed visit first, since dereferencing an empty optional is undefined. The
    // answer is moved out, so take it once.
    R takeResult() { return std::move(*m_result); }

private:
    TRComplexTypeVisitor<R>& m_visitor;
    std::optional<R> m_result;
};
