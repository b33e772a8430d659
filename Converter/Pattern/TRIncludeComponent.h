// Brings in the grammar of another document, with components that override its defines.
// No stage of the converter makes one; the analysis's rules for it hold for grammars that
// carry one.
#pragma once

#include "Converter/Base/TRListWalk.h"
#include "Converter/Pattern/TRComponent.h"
#include "Converter/Pattern/TRContainer.h"

#include <QString>

class TRIncludeComponent : public TRComponent, public TRContainer {
public:
    // Href, namespace and base URI absent; no overriding components.
    TRIncludeComponent() : m_components(std::make_shared<TRComponentList>()) {}
    explicit TRIncludeComponent(const QString& href) : TRIncludeComponent() { m_href = href; }
    static std::shared_ptr<TRIncludeComponent> includeComponent() { return std::make_shared<TRIncludeComponent>(); }
    static std::shared_ptr<TRIncludeComponent> includeComponentWithHRef(const QString& href)
    {
        return std::make_shared<TRIncludeComponent>(href);
    }

    // The included document's URI.
    const QString& href() const { return m_href; }
    void setHref(const QString& href) { m_href = href; }
    // The namespace given with the include (the field is "ns": "namespace" is a C++ keyword);
    // null when absent. May be the TRInheritNamespace marker.
    const QString& ns() const { return m_ns; }
    void setNs(const QString& ns) { m_ns = ns; }
    // Null when absent.
    const QString& baseURI() const { return m_baseURI; }
    void setBaseURI(const QString& baseURI) { m_baseURI = baseURI; }

    // The overriding components; setComponents replaces the list object itself (null gives
    // a new empty list).
    TRComponentList& components() override { return *m_components; }
    const TRComponentList& components() const { return *m_components; }
    void setComponents(std::shared_ptr<TRComponentList> components)
    {
        m_components = components ? std::move(components) : std::make_shared<TRComponentList>();
    }

    // Sends accept(visitor) to each overriding component in list order; answers dropped.
    template <typename R>
    void componentsAccept(TRComponentVisitor<R>& visitor)
    {
        TRWalkList(m_components, [&](TRComponent& component) { component.accept(visitor); },
                   "TRIncludeComponent::componentsAccept");
    }

protected:
    void acceptVisitSite(TRComponentVisitSite& site) override { site.visit(*this); }

private:
    QString m_href;
    QString m_ns;
    QString m_baseURI;
    std::shared_ptr<TRComponentList> m_components;
};
