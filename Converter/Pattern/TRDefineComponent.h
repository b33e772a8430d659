// A named pattern of a grammar. In an inferred grammar every define has no combine method;
// the first is "#start" (TRStartDefineName), the others belong to one element name each.
#pragma once

#include "Converter/Pattern/TRCombine.h"
#include "Converter/Pattern/TRComponent.h"

#include <QString>

class TRDefineComponent : public TRComponent {
public:
    // No combine method.
    TRDefineComponent(const QString& name, TRPatternPtr body) : m_name(name), m_body(std::move(body)) {}
    static std::shared_ptr<TRDefineComponent> defineComponentWithNameBody(const QString& name, TRPatternPtr body)
    {
        return std::make_shared<TRDefineComponent>(name, std::move(body));
    }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const TRPatternPtr& body() const { return m_body; }
    void setBody(TRPatternPtr body) { m_body = std::move(body); }
    // TRCombineChoice(), TRCombineInterleave() or null (none); compare by identity.
    const TRCombine* combine() const { return m_combine; }
    void setCombine(const TRCombine* combine) { m_combine = combine; }

    // "[TRDefineComponent/<address>: name: %@; body: %@; combine: %@; super: %@]"; an absent
    // combine method prints "(null)".
    QString description() const override;

protected:
    void acceptVisitSite(TRComponentVisitSite& site) override { site.visit(*this); }

private:
    QString m_name;
    TRPatternPtr m_body;
    const TRCombine* m_combine = nullptr;  // shared constant, not owned
};
