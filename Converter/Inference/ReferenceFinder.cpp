/*
 * Walks particle trees and separates element names met once from those met again; the set of names
 * met survives between visit() calls, so a name used once in each of two trees counts as multiply
 * referenced.
 */
#include "Converter/Inference/ReferenceFinder.h"

#include "Converter/Inference/TRParticles.h"

void ReferenceFinder::visit(const TRParticle& root)
{
    std::vector<const TRParticle*> pending{&root};
    while (!pending.empty()) {
        const TRParticle* particle = pending.back();
        pending.pop_back();
        if (const auto* element = dynamic_cast<const TRElementParticle*>(particle)) {
            if (!m_referencedElementNames.insert(element->name()))
                m_multiplyReferenced.insert(element->name());
        } else if (const auto* binary = dynamic_cast<const TRBinaryParticle*>(particle)) {
            // Pushed in reverse, as the last one pushed is popped first.
            pending.push_back(binary->child2().get());
            pending.push_back(binary->child1().get());
        } else if (const auto* repeat = dynamic_cast<const TROneOrMoreParticle*>(particle)) {
            pending.push_back(repeat->child().get());
        }
    }
}
