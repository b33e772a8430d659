// The visitor of name classes, and the double-dispatch step behind TRNameClass::accept.
// R is the result type of a visit; visitors with nothing to return use TRVoidValue.
//
// visitChoice shares its name with the pattern visitor's visitChoice (for choice patterns):
// a class that implements both visitors (TRAbstractVisitor) has one overload for each.
#pragma once

#include "Converter/Pattern/TRPatternForward.h"

#include <optional>
#include <utility>

template <typename R>
class TRNameClassVisitor {
public:
    virtual ~TRNameClassVisitor() = default;
    virtual R visitAnyName(TRAnyNameNameClass& nameClass) = 0;
    virtual R visitChoice(TRChoiceNameClass& nameClass) = 0;
    virtual R visitName(TRNameNameClass& nameClass) = 0;
    virtual R visitNamespaceName(TRNamespaceNameNameClass& nameClass) = 0;
};

// Each concrete name class calls the overload of its own class.
class TRNameClassVisitSite {
public:
    virtual void visit(TRAnyNameNameClass& nameClass) = 0;
    virtual void visit(TRChoiceNameClass& nameClass) = 0;
    virtual void visit(TRNameNameClass& nameClass) = 0;
    virtual void visit(TRNamespaceNameNameClass& nameClass) = 0;

protected:
    ~TRNameClassVisitSite() = default;
};

// Turns the site's call into the visitor's visit and keeps its answer.
template <typename R>
class TRNameClassVisitAdapter final : public TRNameClassVisitSite {
public:
    explicit TRNameClassVisitAdapter(TRNameClassVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(TRAnyNameNameClass& n) override { m_result.emplace(m_visitor.visitAnyName(n)); }
    void visit(TRChoiceNameClass& n) override { m_result.emplace(m_visitor.visitChoice(n)); }
    void visit(TRNameNameClass& n) override { m_result.emplace(m_visitor.visitName(n)); }
    void visit(TRNamespaceNameNameClass& n) override { m_result.emplace(m_visitor.visitNamespaceName(n)); }
    R takeResult() { return std::move(*m_result); }

private:
    TRNameClassVisitor<R>& m_visitor;
    std::optional<R> m_result;
};
