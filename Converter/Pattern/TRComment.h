// A comment annotation: before an object, inside it or after it.
#pragma once

#include "Converter/Pattern/TRAnnotationChild.h"

#include <QString>

class TRComment : public TRAnnotationChild {
public:
    explicit TRComment(const QString& value) : m_value(value) {}

    // The text of the comment.
    const QString& value() const { return m_value; }

protected:
    void acceptVisitSite(TRAnnotationChildVisitSite& site) override { site.visit(*this); }

private:
    QString m_value;
};
