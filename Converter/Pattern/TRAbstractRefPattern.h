// A reference to a define by name: TRRefPattern (this grammar) and TRParentRefPattern (the
// enclosing grammar).
#pragma once

#include "Converter/Pattern/TRPattern.h"

#include <QString>

class TRAbstractRefPattern : public TRPattern {
public:
    // The name of the define referred to.
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

protected:
    explicit TRAbstractRefPattern(const QString& name) : m_name(name) {}
    TRAbstractRefPattern(const TRAbstractRefPattern& other) = default;

private:
    QString m_name;
};
