// Any name that one of the alternatives admits. No stage of the converter makes one; the
// list is made empty and whoever builds a grammar by hand fills it in place.
#pragma once

#include "Converter/Base/TRListWalk.h"
#include "Converter/Pattern/TRNameClass.h"

class TRChoiceNameClass : public TRNameClass {
public:
    TRChoiceNameClass() : m_children(std::make_shared<TRNameClassList>()) {}

    TRNameClassList& children() { return *m_children; }
    const TRNameClassList& children() const { return *m_children; }

    // Sends accept(visitor) to each alternative in list order and drops the answers.
    template <typename R>
    void childrenAccept(TRNameClassVisitor<R>& visitor)
    {
        TRWalkList(m_children, [&](TRNameClass& child) { child.accept(visitor); }, "TRChoiceNameClass::childrenAccept");
    }

protected:
    void acceptVisitSite(TRNameClassVisitSite& site) override { site.visit(*this); }

private:
    std::shared_ptr<TRNameClassList> m_children;
};
