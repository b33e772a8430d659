// The visitor of annotation children (comments, foreign elements, their text), and the
// double-dispatch step behind TRAnnotationChild::accept. R is the result type of a visit;
// visitors with nothing to return use TRVoidValue.
#pragma once

#include "Converter/Pattern/TRPatternForward.h"

#include <optional>
#include <utility>

template <typename R>
class TRAnnotationChildVisitor {
public:
    virtual ~TRAnnotationChildVisitor() = default;
    virtual R visitComment(TRComment& comment) = 0;
    virtual R visitElementAnnotation(TRElementAnnotation& annotation) = 0;
    virtual R visitTextAnnotation(TRTextAnnotation& annotation) = 0;
};

// Each concrete annotation child calls the overload of its own class.
class TRAnnotationChildVisitSite {
public:
    virtual void visit(TRComment& comment) = 0;
    virtual void visit(TRElementAnnotation& annotation) = 0;
    virtual void visit(TRTextAnnotation& annotation) = 0;

protected:
    ~TRAnnotationChildVisitSite() = default;
};

// Turns the site's call into the visitor's visit and keeps its answer.
template <typename R>
class TRAnnotationChildVisitAdapter final : public TRAnnotationChildVisitSite {
public:
    explicit TRAnnotationChildVisitAdapter(TRAnnotationChildVisitor<R>& visitor) : m_visitor(visitor) {}
    void visit(TRComment& comment) override { m_result.emplace(m_visitor.visitComment(comment)); }
    void visit(TRElementAnnotation& annotation) override
    {
        m_result.emplace(m_visitor.visitElementAnnotation(annotation));
    }
    void visit(TRTextAnnotation& annotation) override { m_result.emplace(m_visitor.visitTextAnnotation(annotation)); }
    R takeResult() { return std::move(*m_result); }

private:
    TRAnnotationChildVisitor<R>& m_visitor;
    std::optional<R> m_result;
};
