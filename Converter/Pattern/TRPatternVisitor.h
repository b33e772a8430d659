// The pattern visitor: one visit per concrete pattern class (double dispatch through
// TRPattern::accept), and the machinery behind accept.
//
// R is the visitor's result type: a walker answers TRVoidValue, the child-type analysis a
// child type, the builders XML Schema objects. A visitor that wants the fall-back chain
// (element -> name-classed -> unary -> pattern, ...) derives from TRAbstractPatternVisitor.
#pragma once

#include "Converter/Pattern/TRPatternForward.h"

#include <optional>
#include <utility>

template <typename R>
class TRPatternVisitor {
public:
    virtual ~TRPatternVisitor() = default;
    virtual R visitElement(TRElementPattern& pattern) = 0;
    virtual R visitAttribute(TRAttributePattern& pattern) = 0;
    virtual R visitOneOrMore(TROneOrMorePattern& pattern) = 0;
    virtual R visitZeroOrMore(TRZeroOrMorePattern& pattern) = 0;
    virtual R visitOptional(TROptionalPattern& pattern) = 0;
    virtual R visitInterleave(TRInterleavePattern& pattern) = 0;
    virtual R visitGroup(TRGroupPattern& pattern) = 0;
    virtual R visitChoice(TRChoicePattern& pattern) = 0;
    virtual R visitGrammar(TRGrammarPattern& pattern) = 0;
    virtual R visitExternalRef(TRExternalRefPattern& pattern) = 0;
    virtual R visitRef(TRRefPattern& pattern) = 0;
    virtual R visitParentRef(TRParentRefPattern& pattern) = 0;
    virtual R visitValue(TRValuePattern& pattern) = 0;
    virtual R visitData(TRDataPattern& pattern) = 0;
    virtual R visitMixed(TRMixedPattern& pattern) = 0;
    virtual R visitList(TRListPattern& pattern) = 0;
    virtual R visitText(TRTextPattern& pattern) = 0;
    virtual R visitEmpty(TREmptyPattern& pattern) = 0;
    virtual R visitNotAllowed(TRNotAllowedPattern& pattern) = 0;
};

// Each concrete pattern calls the overload of its own class (TRPattern::acceptVisitSite).
// The site does not depend on the result type, so the pattern classes need no template.
class TRPatternVisitSite {
public:
    virtual void visit(TRElementPattern& pattern) = 0;
    virtual void visit(TRAttributePattern& pattern) = 0;
    virtual void visit(TROneOrMorePattern& pattern) = 0;
    virtual void visit(TRZeroOrMorePattern& pattern) = 0;
    virtual void visit(TROptionalPattern& pattern) = 0;
    virtual void visit(TRInterleavePattern& pattern) = 0;
    virtual void visit(TRGroupPattern& pattern) = 0;
    virtual void visit(TRChoicePattern& pattern) = 0;
    virtual void visit(TRGrammarPattern& pattern) = 0;
    virtual void visit(TRExternalRefPattern& pattern) = 0;
    virtual void visit(TRRefPattern& pattern) = 0;
    virtual void visit(TRParentRefPattern& pattern) = 0;
    virtual void visit(TRValuePattern& pattern) = 0;
    virtual void visit(TRDataPattern& pattern) = 0;
    virtual void visit(TRMixedPattern& pattern) = 0;
    virtual void visit(TRListPattern& pattern) = 0;
    virtual void visit(TRTextPattern& pattern) = 0;
    virtual void visit(TREmptyPattern& pattern) = 0;
    virtual void visit(TRNotAllowedPattern& pattern) = 0;

protected:
    ~TRPatternVisitSite() = default;
};

// Turns the site's call into the visitor's named visit and keeps its answer. One adapter
// per accept call, on the stack, so nested accepts with the same visitor are safe.
template <typename R>
class TRPatternVisitAdapter final : public TRPatternVisitSite {
public:
    explicit TRPatternVisitAdapter(TRPatternVisitor<R>& visitor) : m_visitor(visitor) {}

    void visit(TRElementPattern& p) override { m_result.emplace(m_visitor.visitElement(p)); }
    void visit(TRAttributePattern& p) override { m_result.emplace(m_visitor.visitAttribute(p)); }
    void visit(TROneOrMorePattern& p) override { m_result.emplace(m_visitor.visitOneOrMore(p)); }
    void visit(TRZeroOrMorePattern& p) override { m_result.emplace(m_visitor.visitZeroOrMore(p)); }
    void visit(TROptionalPattern& p) override { m_result.emplace(m_visitor.visitOptional(p)); }
    void visit(TRInterleavePattern& p) override { m_result.emplace(m_visitor.visitInterleave(p)); }
    void visit(TRGroupPattern& p) override { m_result.emplace(m_visitor.visitGroup(p)); }
    void visit(TRChoicePattern& p) override { m_result.emplace(m_visitor.visitChoice(p)); }
    void visit(TRGrammarPattern& p) override { m_result.emplace(m_visitor.visitGrammar(p)); }
    void visit(TRExternalRefPattern& p) override { m_result.emplace(m_visitor.visitExternalRef(p)); }
    void visit(TRRefPattern& p) override { m_result.emplace(m_visitor.visitRef(p)); }
    void visit(TRParentRefPattern& p) override { m_result.emplace(m_visitor.visitParentRef(p)); }
    void visit(TRValuePattern& p) override { m_result.emplace(m_visitor.visitValue(p)); }
    void visit(TRDataPattern& p) override { m_result.emplace(m_visitor.visitData(p)); }
    void visit(TRMixedPattern& p) override { m_result.emplace(m_visitor.visitMixed(p)); }
    void visit(TRListPattern& p) override { m_result.emplace(m_visitor.visitList(p)); }
    void visit(TRTextPattern& p) override { m_result.emplace(m_visitor.visitText(p)); }
    void visit(TREmptyPattern& p) override { m_result.emplace(m_visitor.visitEmpty(p)); }
    void visit(TRNotAllowedPattern& p) override { m_result.emplace(m_visitor.visitNotAllowed(p)); }

    R takeResult() { return std::move(*m_result); }

private:
    TRPatternVisitor<R>& m_visitor;
    std::optional<R> m_result;
};
