// A pattern visitor whose specific visits fall back to more general ones, so that a
// subclass overrides only what it handles. Each step calls the next visit on the same
// visitor with the same pattern and answers its result unchanged:
//
//   visitElement, visitAttribute                                   -> visitNameClassed
//   visitNameClassed                                               -> visitUnary
//   visitOneOrMore, visitZeroOrMore, visitOptional, visitMixed,
//   visitList                                                      -> visitUnary
//   visitUnary                                                     -> visitPattern
//   visitInterleave, visitGroup, visitChoice                       -> visitComposite
//   visitComposite                                                 -> visitPattern
//   visitGrammar, visitExternalRef, visitRef, visitParentRef,
//   visitValue, visitData, visitText, visitEmpty, visitNotAllowed  -> visitPattern
//
// visitPattern is pure virtual: every concrete visitor says what the patterns it does not
// handle answer.
#pragma once

#include "Converter/Pattern/TRPatternVisitor.h"
#include "Converter/Pattern/TRPatterns.h"

template <typename R>
class TRAbstractPatternVisitor : public TRPatternVisitor<R> {
public:
    R visitElement(TRElementPattern& p) override { return visitNameClassed(p); }
    R visitAttribute(TRAttributePattern& p) override { return visitNameClassed(p); }
    R visitOneOrMore(TROneOrMorePattern& p) override { return visitUnary(p); }
    R visitZeroOrMore(TRZeroOrMorePattern& p) override { return visitUnary(p); }
    R visitOptional(TROptionalPattern& p) override { return visitUnary(p); }
    R visitInterleave(TRInterleavePattern& p) override { return visitComposite(p); }
    R visitGroup(TRGroupPattern& p) override { return visitComposite(p); }
    R visitChoice(TRChoicePattern& p) override { return visitComposite(p); }
    R visitGrammar(TRGrammarPattern& p) override { return visitPattern(p); }
    R visitExternalRef(TRExternalRefPattern& p) override { return visitPattern(p); }
    R visitRef(TRRefPattern& p) override { return visitPattern(p); }
    R visitParentRef(TRParentRefPattern& p) override { return visitPattern(p); }
    R visitValue(TRValuePattern& p) override { return visitPattern(p); }
    R visitData(TRDataPattern& p) override { return visitPattern(p); }
    R visitMixed(TRMixedPattern& p) override { return visitUnary(p); }
    R visitList(TRListPattern& p) override { return visitUnary(p); }
    R visitText(TRTextPattern& p) override { return visitPattern(p); }
    R visitEmpty(TREmptyPattern& p) override { return visitPattern(p); }
    R visitNotAllowed(TRNotAllowedPattern& p) override { return visitPattern(p); }

    virtual R visitNameClassed(TRNameClassedPattern& p) { return visitUnary(p); }
    virtual R visitUnary(TRUnaryPattern& p) { return visitPattern(p); }
    virtual R visitComposite(TRCompositePattern& p) { return visitPattern(p); }
    virtual R visitPattern(TRPattern& p) = 0;
};
