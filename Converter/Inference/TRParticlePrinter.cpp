/*
 * Turns a particle tree into text by visiting it: convert sends a particle through accept, which
 * calls the matching visit method, and that method calls convert again for its children. The
 * printer holds no state, so print can use a fresh one per call. Recursion deepens only where the
 * kind of particle changes or repeats under a plus sign.
 */
#include "Converter/Inference/TRParticlePrinter.h"

#include "Converter/Inference/TRParticles.h"

#include <vector>

QString TRParticlePrinter::print(const TRParticle& particle)
{
    TRParticlePrinter printer;
    return printer.convert(particle);
}

QString TRParticlePrinter::convert(const TRParticle& particle)
{
    return particle.accept(*this);
}

QString TRParticlePrinter::visitElement(const TRElementParticle& particle)
{
    return QStringLiteral("<") + particle.name().localName() + QStringLiteral(">");
}

QString TRParticlePrinter::visitChoice(const TRChoiceParticle& particle)
{
    QString description = QStringLiteral("(");
    appendMembers<TRChoiceParticle>(particle, u" | ", description);
    return description + QStringLiteral(")");
}

QString TRParticlePrinter::visitSequence(const TRSequenceParticle& particle)
{
    QString description = QStringLiteral("(");
    appendMembers<TRSequenceParticle>(particle, u", ", description);
    return description + QStringLiteral(")");
}

QString TRParticlePrinter::visitEmpty(const TREmptyParticle&)
{
    return QStringLiteral("#empty");
}

QString TRParticlePrinter::visitText(const TRTextParticle&)
{
    return QStringLiteral("#text");
}

QString TRParticlePrinter::visitOneOrMore(const TROneOrMoreParticle& particle)
{
    return convert(*particle.child()) + QStringLiteral("+");
}

template <typename SameKind>
void TRParticlePrinter::appendMembers(const TRBinaryParticle& particle, QStringView separator, QString& description)
{
    // Members still to print, the next one last.
    std::vector<const TRParticle*> pending{particle.child2().get(), particle.child1().get()};
    bool first = true;
    while (!pending.empty()) {
        const TRParticle* member = pending.back();
        pending.pop_back();
        // The second child goes on first, so the first is popped first. For ((<a> | <b>) | <c>)
        // the stack goes from c, (a | b) to c, b, a, and the text reads (<a> | <b> | <c>).
        if (const auto* same = dynamic_cast<const SameKind*>(member)) {
            pending.push_back(same->child2().get());
            pending.push_back(same->child1().get());
            continue;
        }
        // Separators go before later members, so none trails.
        if (!first)
            description += separator;
        first = false;
        description += convert(*member);
    }
}
