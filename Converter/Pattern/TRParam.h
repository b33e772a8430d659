// A parameter (facet) of a data pattern. No stage of the converter makes one, so every
// parameter list stays empty in derived grammars.
#pragma once

#include "Converter/Pattern/TRAnnotated.h"

#include <QString>

class TRParam : public TRAnnotated {
public:
    // Name and value absent (null).
    TRParam() = default;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }

    // A parameter's element holds text, so its documentation follows it.
    bool mayContainText() const override { return true; }

private:
    QString m_name;
    QString m_value;
};
