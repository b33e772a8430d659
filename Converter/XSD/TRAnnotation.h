// The documentation of a model component, taken from a documentation element of the input
// grammar. An immutable value: equal when the texts are equal (two absent texts included).
#pragma once

#include "Converter/XSD/TRXSDForward.h"

#include <QString>

class TRAnnotation {
public:
    // `documentation` may be null (absent).
    explicit TRAnnotation(const QString& documentation);
    static TRAnnotationPtr annotationWithDocumentation(const QString& documentation);

    const QString& documentation() const { return m_documentation; }

    bool isEqual(const TRAnnotation& other) const;
    quint64 hash() const { return m_hash; }

private:
    QString m_documentation;
    quint64 m_hash;
};
