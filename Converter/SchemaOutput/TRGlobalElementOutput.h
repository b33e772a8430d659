// Declares the global elements of the document's target namespace that a particle holds, at
// any depth below repeats, model groups and element content, each once per conversion (the
// first document that meets it). Group references, wildcards and simple content end the walk.
// Threads: one conversion, one thread.
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/XSD/TRComplexTypeVisitor.h"
#include "Converter/XSD/TRXSDForward.h"
#include "Converter/XSD/TRXSDParticleVisitor.h"

class TRBasicOutput;

class TRGlobalElementOutput final : public TRXSDParticleVisitor<TRVoidValue>, public TRComplexTypeVisitor<TRVoidValue> {
public:
    explicit TRGlobalElementOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    TRVoidValue visitElement(const TRElement& element) override;
    TRVoidValue visitWildcardElement(const TRWildcardElement&) override { return TRVoidValueSingleton; }
    TRVoidValue visitRepeat(const TRXSDParticleRepeat& repeat) override;
    TRVoidValue visitSequence(const TRXSDParticleSequence& sequence) override;
    TRVoidValue visitChoice(const TRXSDParticleChoice& choice) override;
    TRVoidValue visitAll(const TRXSDParticleAll& all) override;
    TRVoidValue visitGroupRef(const TRGroupRef&) override { return TRVoidValueSingleton; }
    TRVoidValue visitList(const TRXSDParticleList& particles);

    TRVoidValue visitComplexContent(const TRComplexTypeComplexContent& content) override;
    TRVoidValue visitSimpleContent(const TRComplexTypeSimpleContent&) override { return TRVoidValueSingleton; }
    TRVoidValue visitNotAllowed(const TRComplexTypeNotAllowedContent&) override { return TRVoidValueSingleton; }

private:
    TRBasicOutput& m_basicOutput;  // owns this writer
};
