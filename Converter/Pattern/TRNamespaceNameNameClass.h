// Any name of one namespace, minus the exception's names.
#pragma once

#include "Converter/Pattern/TROpenNameClass.h"

#include <QString>

class TRNamespaceNameNameClass : public TROpenNameClass {
public:
    TRNamespaceNameNameClass(const QString& ns, TRNameClassPtr except = nullptr)
        : TROpenNameClass(std::move(except)), m_ns(ns) {}

    // The namespace URI whose names are admitted (the field is "ns": "namespace" is a C++
    // keyword). May be the TRInheritNamespace marker.
    const QString& ns() const { return m_ns; }
    void setNs(const QString& ns) { m_ns = ns; }

protected:
    void acceptVisitSite(TRNameClassVisitSite& site) override { site.visit(*this); }

private:
    QString m_ns;
};
