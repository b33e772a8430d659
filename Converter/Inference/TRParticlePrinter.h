// The compact text form of a particle, for diagnostics and tests:
//
//   element       <local>       (the namespace is not shown)
//   empty         #empty
//   text          #text
//   one-or-more   child+        (no parentheses added: <a>+, (<a>, <b>)+, <a>++)
//   choice        (m1 | m2 | ...)
//   sequence      (m1, m2, ...)
//
// Nested choices flatten into the members of the enclosing choice, and nested sequences
// into the enclosing sequence, whichever side they nest on; a sequence inside a choice (or
// a choice inside a sequence) keeps its own parentheses:
// ((<a>, <b>) | <c>), (#text | <x> | <y>)+.
#pragma once

#include "Converter/Inference/TRParticleVisitor.h"

#include <QString>
#include <QStringView>

class TRBinaryParticle;

class TRParticlePrinter : public TRParticleVisitor<QString> {
public:
    static QString print(const TRParticle& particle);
    QString convert(const TRParticle& particle);

    QString visitElement(const TRElementParticle& particle) override;
    QString visitChoice(const TRChoiceParticle& particle) override;
    QString visitSequence(const TRSequenceParticle& particle) override;
    QString visitEmpty(const TREmptyParticle& particle) override;
    QString visitText(const TRTextParticle& particle) override;
    QString visitOneOrMore(const TROneOrMoreParticle& particle) override;

private:
    // Appends the members of `particle` separated by `separator`; a child of the same kind
    // contributes its own members. Iterative, so long chains do not deepen the stack.
    template <typename SameKind>
    void appendMembers(const TRBinaryParticle& particle, QStringView separator, QString& description);
};
