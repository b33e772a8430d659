// anyURI: typical when absolute, without white space between other characters, and without
// any of the nine characters < > " { } | \ ^ ` (leading and trailing white space do not
// count).
#pragma once

#include "Converter/Datatype/TRType.h"

#include <QStringView>

class TRURIType : public TRType {
public:
    using TRType::TRType;

    // A ":" with none of "/", "?" and "#" before the first one.
    static bool URIIsAbsolute(QStringView value);
    bool containsExcluded(QStringView value) const;
    bool containsEmbeddedWhitespace(QStringView value) const;
    bool isTypical(const QString& value) const override;
};
