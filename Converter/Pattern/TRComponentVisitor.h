// The visitor of grammar components (defines, divs, includes), and the double-dispatch
// step behind TRComponent::accept. R is the result type of a visit; visitors with nothing
// to return use TRVoidValue.
#pragma once

#include "Converter/Pattern/TRPatternForward.h"

#include <optional>
#include <utility>

template <typename R>
class TRComponentVisitor {
public:
    virtual ~TRComponentVisitor() = default;
    virtual R visitDiv(TRDivComponent& component) = 0;
    virtual R visitInclude(TRIncludeComponent& component) = 0;
    virtual R visitDefine(TRDefineComponent& component) = 0;
};

// Each concrete component calls the overload of its own class.
class TRComponentVisitSite {
public:
    virtual void visit(TRDivComponent& component) = 0;
    virtual void visit(TRIncludeComponent& component) = 0;
    virtual void visit(TRDefineComponent& component) = 0;

protected:
    ~TRComponentVisitSite() = default;
};

// Turns the site's call into the visitor's visit and keeps its answer.
template <typename R>
class TRComponentVisitAdapter final : public TRComponentVisitSite {
public:
    explicit TRComponentVisitAdapter(TRComponentVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(TRDivComponent& component) override { m_result.emplace(m_visitor.visitDiv(component)); }
    void visit(TRIncludeComponent& component) override { m_result.emplace(m_visitor.visitInclude(component)); }
    void visit(TRDefineComponent& component) override { m_result.emplace(m_visitor.visitDefine(component)); }
    R takeResult() { return std::move(*m_result); }

private:
    TRComponentVisitor<R>& m_visitor;
    std::optional<R> m_result;
};
