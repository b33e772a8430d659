// A pattern with an ordered list of children: choice, group (sequence) and interleave.
// The list is made empty with the pattern and filled in place by whoever builds the tree;
// a copy shares it.
#pragma once

#include "Converter/Base/TRListWalk.h"
#include "Converter/Pattern/TRPattern.h"

class TRCompositePattern : public TRPattern {
public:
    TRPatternList& children() { return *m_children; }
    const TRPatternList& children() const { return *m_children; }

    // Sends accept(visitor) to each child in list order and drops the answers. The list
    // must not change meanwhile (see TRWalkList).
    template <typename R>
    void childrenAccept(TRPatternVisitor<R>& visitor)
    {
        TRWalkList(m_children, [&](TRPattern& child) { child.accept(visitor); }, "TRCompositePattern::childrenAccept");
    }

    // The annotated part, then "; children: %@".
    QString memberDescription() const override;

protected:
    TRCompositePattern() : m_children(std::make_shared<TRPatternList>()) {}
    TRCompositePattern(const TRCompositePattern& other) = default;

private:
    std::shared_ptr<TRPatternList> m_children;
};
