// Writes content models as XML Schema particles: xs:sequence, xs:choice, xs:all, xs:element
// (a reference or a local declaration), xs:any and xs:group references, with minOccurs and
// maxOccurs.
//
// Two pieces of state shape it. `occurs` is the range the next written particle takes: the
// product of the repeats above it; it returns to one-to-one once written. `context` is where
// the next particle stands: 0 inside a model group (no wrapper), 1 the content of an
// xs:complexType (an element or wildcard needs an xs:sequence around it), 2 the body of an
// xs:group definition (only a one-to-one model group stands bare). A caller that sets 1 or 2
// hands over exactly one particle; its first wrapper decision sets the context back to 0.
// Threads: one conversion, one thread (the state makes it unusable from two at once).
#pragma once

#include "Converter/Base/TRVoidValue.h"
#include "Converter/XSD/TROccurs.h"
#include "Converter/XSD/TRXSDForward.h"
#include "Converter/XSD/TRXSDParticleVisitor.h"

#include <QString>

class TRBasicOutput;

class TRXSDParticleOutput final : public TRXSDParticleVisitor<TRVoidValue> {
public:
    enum Context : qint32 { InModelGroup = 0, InComplexType = 1, InGroupDefinition = 2 };

    explicit TRXSDParticleOutput(TRBasicOutput& basicOutput) : m_basicOutput(basicOutput) {}

    const TROccurs& occurs() const { return m_occurs; }
    void setOccurs(const TROccurs& occurs) { m_occurs = occurs; }
    qint32 context() const { return m_context; }
    void setContext(qint32 context) { m_context = context; }

    TRVoidValue visitElement(const TRElement& element) override;
    TRVoidValue visitWildcardElement(const TRWildcardElement& wildcardElement) override;
    TRVoidValue visitRepeat(const TRXSDParticleRepeat& repeat) override;
    TRVoidValue visitSequence(const TRXSDParticleSequence& sequence) override;
    TRVoidValue visitChoice(const TRXSDParticleChoice& choice) override;
    TRVoidValue visitAll(const TRXSDParticleAll& all) override;
    TRVoidValue visitGroupRef(const TRGroupRef& groupRef) override;

    // Each opens the wrapper xs:sequence when needed, then the particle's own element with
    // its occurrence attributes; answers whether a wrapper was opened.
    bool startWrapperForElement();
    bool startWrapperForAny();
    bool startWrapperForGroupRef();
    bool startWrapperForGroup(const QString& localName);
    void endWrapper(bool wrapped);
    void outputOccurAttributes();
    void outputParticles(const TRXSDParticleList& particles);

private:
    bool startWrapperAndElement(bool needsWrapper, const QString& localName);
    TRVoidValue visitModelGroup(const TRXSDParticleGroup& group, const QString& localName);

    TRBasicOutput& m_basicOutput;  // owns this writer
    TROccurs m_occurs = TROccursOne;
    qint32 m_context = InModelGroup;
};
