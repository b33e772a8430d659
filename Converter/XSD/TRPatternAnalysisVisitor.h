// The base of visitors that fold a grammar pattern bottom-up into a result of type R (the
// child-type visitor is one): each visit combines the results of the pattern's parts, got
// through get(), with operations the subclass supplies. get() is where a subclass memoises
// (the child-type visitor asks the analysis, which keeps one result per pattern object).
//
// Folds: choice, group and interleave fold their children left to right (a composite
// without children answers notAllowed() for choice and empty() otherwise); zeroOrMore x is
// choice(empty, oneOrMore(x)); optional x is choice(empty, x); mixed x is
// interleave(text, x); a ref is ref() of the result of its define's gathered body (notAllowed()
// when the name has no define). Parent refs, external refs and nested grammars have no
// meaning here: visiting one reports an internal error and ends the conversion
// (TRConverterInternalError).
//
// Holds the analysis without owning it. One conversion, one thread.
#pragma once

#include "Converter/Pattern/TRPatterns.h"
#include "Converter/XSD/TRConverterInternalError.h"
#include "Converter/XSD/TRXSDSchemaInfo.h"
#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVServices/QVSLog.h"
#include "platform/Format.h"

template <typename R>
class TRPatternAnalysisVisitor : public TRPatternVisitor<R> {
public:
    explicit TRPatternAnalysisVisitor(TRXSDSchemaInfo& schemaInfo) : m_schemaInfo(schemaInfo) {}

    virtual R get(TRPattern& pattern) = 0;
    virtual R choiceAnd(const R& a, const R& b) = 0;
    virtual R groupAnd(const R& a, const R& b) = 0;
    virtual R interleaveAnd(const R& a, const R& b) { return groupAnd(a, b); }
    virtual R ref(const R& x) { return x; }
    virtual R oneOrMore(const R& x) { return groupAnd(x, x); }
    virtual R empty() = 0;
    virtual R text() = 0;
    virtual R data() = 0;
    virtual R notAllowed() = 0;
    virtual R list(const R&) { return data(); }

    R visitChoice(TRChoicePattern& p) override { return fold(p, notAllowed(), &TRPatternAnalysisVisitor::choiceAnd); }
    R visitGroup(TRGroupPattern& p) override { return fold(p, empty(), &TRPatternAnalysisVisitor::groupAnd); }
    R visitInterleave(TRInterleavePattern& p) override
    {
        return fold(p, empty(), &TRPatternAnalysisVisitor::interleaveAnd);
    }
    R visitZeroOrMore(TRZeroOrMorePattern& p) override { return choiceAnd(empty(), oneOrMore(get(*p.child()))); }
    R visitOneOrMore(TROneOrMorePattern& p) override { return oneOrMore(get(*p.child())); }
    R visitOptional(TROptionalPattern& p) override { return choiceAnd(empty(), get(*p.child())); }
    R visitEmpty(TREmptyPattern&) override { return empty(); }
    R visitRef(TRRefPattern& p) override
    {
        const TRPatternPtr body = m_schemaInfo.bodyForRefPattern(p);
        return ref(body ? get(*body) : notAllowed());
    }
    R visitMixed(TRMixedPattern& p) override { return interleaveAnd(text(), get(*p.child())); }
    R visitText(TRTextPattern&) override { return text(); }
    R visitData(TRDataPattern&) override { return data(); }
    R visitValue(TRValuePattern&) override { return data(); }
    R visitList(TRListPattern& p) override { return list(get(*p.child())); }
    R visitNotAllowed(TRNotAllowedPattern&) override { return notAllowed(); }
    R visitParentRef(TRParentRefPattern&) override { unsupported("a parent reference"); }
    R visitExternalRef(TRExternalRefPattern&) override { unsupported("an external reference"); }
    R visitGrammar(TRGrammarPattern&) override { unsupported("a nested grammar"); }

protected:
    TRXSDSchemaInfo& schemaInfo() const { return m_schemaInfo; }

private:
    R fold(TRCompositePattern& composite, R none, R (TRPatternAnalysisVisitor::*combine)(const R&, const R&))
    {
        const TRPatternList& children = composite.children();
        if (children.empty())
            return none;
        R result = get(*children.front());
        for (std::size_t i = 1; i < children.size(); ++i)
            result = (this->*combine)(result, get(*children[i]));
        return result;
    }

    [[noreturn]] void unsupported(const char* what)
    {
        QVReportInternalError("%s cannot be analysed here - there is a bug in the schema converter", what);
        throw TRConverterInternalError(what);
    }

    TRXSDSchemaInfo& m_schemaInfo;
};
