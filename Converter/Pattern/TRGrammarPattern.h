// A grammar: an ordered list of components (defines, divs, includes). An inferred grammar
// holds defines only, "#start" (TRStartDefineName) first; see TRSchemaCollection.
#pragma once

#include "Converter/Base/TRListWalk.h"
#include "Converter/Pattern/TRComponent.h"
#include "Converter/Pattern/TRPattern.h"

class TRGrammarPattern : public TRPattern {
public:
    TRGrammarPattern() : m_components(std::make_shared<TRComponentList>()) {}
    // A new grammar with no components, owned by the caller.
    static std::shared_ptr<TRGrammarPattern> grammarPattern() { return std::make_shared<TRGrammarPattern>(); }

    // Made empty with the grammar and filled in place; a copy shares it.
    TRComponentList& components() { return *m_components; }
    const TRComponentList& components() const { return *m_components; }

    // Sends accept(visitor) to each component in list order and drops the answers; what
    // one component's visit made is released before the next one is visited. The list must
    // not change meanwhile (see TRWalkList).
    template <typename R>
    void componentsAccept(TRComponentVisitor<R>& visitor)
    {
        TRWalkList(m_components, [&](TRComponent& component) { component.accept(visitor); },
                   "TRGrammarPattern::componentsAccept");
    }

    TRPatternPtr copy() const override { return std::make_shared<TRGrammarPattern>(*this); }

    // The annotated part, then "; components: %@".
    QString memberDescription() const override;

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }

private:
    std::shared_ptr<TRComponentList> m_components;
};

