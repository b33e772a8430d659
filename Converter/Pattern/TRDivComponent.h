// A group of components, for structure only. No stage of the converter makes one.
#pragma once

#include "Converter/Base/TRListWalk.h"
#include "Converter/Pattern/TRComponent.h"
#include "Converter/Pattern/TRContainer.h"

class TRDivComponent : public TRComponent, public TRContainer {
public:
    TRDivComponent() : m_components(std::make_shared<TRComponentList>()) {}
    static std::shared_ptr<TRDivComponent> divComponent() { return std::make_shared<TRDivComponent>(); }

    // Made empty with the div; filled in place.
    TRComponentList& components() override { return *m_components; }
    const TRComponentList& components() const { return *m_components; }

    // Sends accept(visitor) to each component in list order and drops the answers.
    template <typename R>
    void componentsAccept(TRComponentVisitor<R>& visitor)
    {
        TRWalkList(m_components, [&](TRComponent& component) { component.accept(visitor); },
                   "TRDivComponent::componentsAccept");
    }

protected:
    void acceptVisitSite(TRComponentVisitSite& site) override { site.visit(*this); }

private:
    std::shared_ptr<TRComponentList> m_components;
};
