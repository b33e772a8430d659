// Character data inside a foreign element annotation.
#pragma once

#include "Converter/Pattern/TRAnnotationChild.h"

#include <QString>

// Keeps its text exactly as given, with no trimming or check for empty; acceptVisitSite passes the
// object itself, so the site's overload for this class runs.
class TRTextAnnotation : public TRAnnotationChild {
public:
    explicit TRTextAnnotation(const QString& value) : m_value(value) {}

    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }

protected:
    void acceptVisitSite(TRAnnotationChildVisitSite& site) override { site.visit(*this); }

private:
    QString m_value;
};
